#pragma once

#include "platform/file_error.h"
#include "platform/set_lock.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace platform {

// One file of a set that is written together.
struct Set_File {
    QString name; // inside the set's folder
    QByteArray bytes;
    bool owner_only = false; // readable by its owner alone (it holds keys)
};

// Writes `files` into `folder` (made when missing; a link followed) as one set, in their
// order, replacing the files of those names and nothing else: after a failure, or a kill
// at any moment, the folder holds the whole old set or, once the next write has completed
// it, the whole new one. Under the set's lock (Set_Lock; a write that finds it held refuses
// at once), each file is written whole under a hidden temporary name beside it, with the
// permissions of the file it replaces (or for its owner alone); a failure there removes
// them and names the file and the cause. Then a record naming each temporary and the file
// it becomes is put in place, the temporaries are renamed over their files, and the record
// is removed. A file that check_replaceable refuses, or one that is a link (the set is
// renamed into place in its own folder only), stops the write before anything is written;
// a temporary that went away before its rename fails the write. A file of the set under a name in
// another letter case goes once the new one is in place, and a folder found under such a name
// (find_project_file) takes the set and then the name `folder` gives.
std::optional<File_Error> save_file_set(const QString& folder, const std::vector<Set_File>& files);
// The same under the set's lock `held`, which the caller took (Set_Lock::take(folder)) and
// holds beyond the write.
std::optional<File_Error> save_file_set(const QString& folder, const std::vector<Set_File>& files,
                                        const Set_Lock& held);

// What every write does first: completes the renames of a record that a write ended after
// its commit left in `folder`, and removes the temporaries of the files `names` that a
// write ended before it left. A record that names a file other than `names` (for a write:
// the files it writes) is refused, and nothing is changed. Nothing is done, and no lock taken, when
// there is nothing of the kind.
std::optional<File_Error> finish_file_set(const QString& folder, const QStringList& names);
std::optional<File_Error> finish_file_set(const QString& folder, const QStringList& names,
                                          const Set_Lock& held);

namespace file_set_testing {
// Called with the name of each step a write of a set has just done, so that a test can
// end the process there.
inline void (*step_done)(const char* step) = nullptr;
} // namespace file_set_testing

} // namespace platform
