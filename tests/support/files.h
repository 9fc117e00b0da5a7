#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace test_support {

// Writes the whole file; true when every byte reached it.
inline bool write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

// A file that is to be run: readable and writable by its owner and, when `executable`,
// runnable by it.
inline bool write_program_file(const QString& path, const QByteArray& bytes, bool executable) {
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    return write_file(path, bytes) && QFile::setPermissions(path, permissions);
}

// The file's bytes; empty when it cannot be read.
inline QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a folder holds: each file and link by its path inside, with its bytes (a link: its
// target), and each folder.
using Folder_Snapshot = std::map<QString, QByteArray>;

inline QByteArray link_text(const QString& path) {
    char target[4096];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
    return length < 0 ? QByteArray("unreadable") : QByteArray(target, length);
}

inline Folder_Snapshot snapshot(const QString& folder) {
    Folder_Snapshot files;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString name = QDir(folder).relativeFilePath(info.filePath());
        struct stat status {};
        if (info.isSymLink())
            files[name] = "link to " + link_text(info.filePath());
        else if (info.isDir())
            files[name] = "folder";
        else if (::lstat(QFile::encodeName(info.filePath()).constData(), &status) == 0 &&
                 !S_ISREG(status.st_mode))
            files[name] = "neither a file, a folder nor a link"; // never opened: it may block
        else
            files[name] = read_file(info.filePath());
    }
    return files;
}

// The names in a folder, hidden ones too.
inline QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                  QDir::System);
}

} // namespace test_support
