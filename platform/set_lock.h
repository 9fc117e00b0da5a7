#pragma once

#include "platform/file_error.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

// Lets one write of a set run at a time: the lock file beside the set's folder (".bin.lock"
// for bin, whatever the case of its letters), opened without following a link and without
// waiting, and taken only when it is a regular file. It is locked with flock; where the
// file system gives no flock (ENOLCK, EOPNOTSUPP), the lock is the file itself, made with
// O_CREAT|O_EXCL and holding the host, the boot, the process namespace and the process of
// its holder; such a file is taken over only when that process has ended for certain (same
// host, boot and namespace, and no such process). Every write removes the file while it
// still holds it, so that none is left over.
class Set_Lock {
public:
    Set_Lock() = default;
    ~Set_Lock();
    Set_Lock(const Set_Lock&) = delete;
    Set_Lock& operator=(const Set_Lock&) = delete;

    // Takes the lock of the set's folder `folder`, or refuses at once: another write holds
    // it, or what stands under the lock file's name cannot be one (named, with what to do).
    std::optional<File_Error> take(const QString& folder);

private:
    std::optional<File_Error> open_file(int& fd, bool& created) const;
    std::optional<File_Error> take_without_flock(int fd, bool created, bool& taken_over);
    File_Error refusal(const Message& what) const;

    int parent_ = -1; // the folder of the lock file
    QByteArray name_;
    QString shown_;  // the lock file, as the user is told of it
    QString folder_; // the set's folder, as the user is told of it
    int fd_ = -1;
    bool own_file_ = false; // the lock is the file itself (no flock)
};

} // namespace platform
