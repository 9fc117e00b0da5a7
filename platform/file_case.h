#pragma once

#include "platform/file_error.h"

#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

namespace platform {

// Whether two names differ at most in the case of the letters A to Z.
bool same_ignoring_ascii_case(QStringView a, QStringView b);

// A project file as its readers find it.
struct Found_File {
    QString path;                    // the file to read; the exact name when there is none
    bool exists = false;             // a file is there to read
    std::optional<File_Error> error; // two names that differ only in letter case
};

// Finds the project file `path`: a project copied from a file system that ignores letter
// case may hold M_BUS.XML where M_Bus.xml is looked for. The exact name when it is there;
// otherwise the one name of its folder that differs from it only in letter case; two or
// more such names are an error that names them, since neither can be told to be the one.
Found_File find_project_file(const QString& path);

// Saves the project file `path` by `save`, which writes the exact name, and then removes
// the file of another case that find_project_file reads in its place, so that no second
// copy remains. Refused before `save` runs: two such files, or one that
// check_replaceable refuses.
std::optional<File_Error> save_project_file(const QString& path,
                                            const std::function<std::optional<File_Error>()>& save);

// Sets the project file `path`, as find_project_file finds it, aside (set_aside_file).
std::optional<File_Error> set_aside_project_file(const QString& path);

} // namespace platform
