/*
 * Finds, saves and sets aside project files whose names on disk may differ from the wanted ones in
 * the case of A to Z. The lookup prefers the exact name, then a single variant, and gives an error
 * when several variants compete. Saving and setting aside both start from it and stop on its
 * error, so neither picks between rival copies.
 */
#include "file_case.h"

#include "platform/file_access.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

char16_t ascii_lower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

// Compares device and inode after following links; false when stat fails on either path.
bool same_file(const QString& a, const QString& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// "A and B and C".
Message names_joined(const QStringList& names) {
    // front() needs a list that is not empty; the caller passes two or more names.
    Message joined = Message::verbatim(names.front());
    for (qsizetype i = 1; i < names.size(); ++i)
        joined = Message(u"%1 and %2", joined, names[i]);
    return joined;
}

} // namespace

bool same_ignoring_ascii_case(QStringView a, QStringView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i].unicode()) != ascii_lower(b[i].unicode()))
            return false;
    }
    return true;
}

Found_File find_project_file(const QString& path) {
    const QFileInfo exact(path);
    if (exact.exists())
        return {.path = path, .exists = true};
    const QString name = exact.fileName();
    QStringList others;
    const QStringList entries = exact.dir().entryList(QDir::AllEntries | QDir::Hidden |
                                                      QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry != name && same_ignoring_ascii_case(entry, name))
            others.append(entry);
    }
    if (others.isEmpty())
        return {.path = path};
    if (others.size() == 1)
        return {.path = exact.dir().filePath(others.front()), .exists = true};
    // A fixed order keeps the message the same however the folder lists its entries: M_BUS.XML
    // comes before m_bus.xml.
    others.sort();
    return {.path = path,
            .error = File_Error{.file = path,
                                .message = Message(u"the project holds %1, whose names differ from "
                                                   u"it only in letter case; keep one of them",
                                                   names_joined(others))}};
}

std::optional<File_Error>
save_project_file(const QString& path, const std::function<std::optional<File_Error>()>& save) {
    const Found_File found = find_project_file(path);
    if (found.error)
        return found.error;
    const bool other_case = found.exists && found.path != path;
    // The variant is to be deleted after the save, so whether it may be replaced is checked here,
    // while nothing has changed yet.
    if (other_case) {
        std::optional<struct stat> old;
        if (auto error = check_replaceable(found.path, old))
            return error;
    }
    // A failed save returns before the unlink, so the variant is not removed without a new file.
    if (auto error = save())
        return error;
    // Where the file system ignores case the two names are one file, which stays.
    if (other_case && !same_file(found.path, path) &&
        ::unlink(QFile::encodeName(found.path).constData()) != 0)
        return system_file_error(found.path, errno);
    return std::nullopt;
}

std::optional<File_Error> set_aside_project_file(const QString& path) {
    const Found_File found = find_project_file(path);
    if (found.error)
        return found.error;
    // When nothing was found this is the exact name, and set_aside_file accepts a missing file.
    return set_aside_file(found.path);
}

} // namespace platform
