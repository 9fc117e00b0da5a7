#pragma once

#include "platform/file_error.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace platform {

// Lets one holder at a time work with a set of files: the lock file beside the set's folder
// (".bin.lock" for bin, whatever the case of its letters), opened without following a link
// and without waiting, and taken only when it is a regular file. A new lock file is written
// whole, naming its holder (the host, the boot, the process namespace and the process),
// under a temporary name and then linked in under its own, so that no one ever sees one
// without its holder. It is locked with flock; where the file system gives no flock
// (ENOLCK, EOPNOTSUPP), the lock is the file itself, held by the one that linked it in; such
// a file is taken over only when every process it names has ended for certain (same host,
// boot and namespace, and no such process), and only by the one that made the file ending
// it first (".bin.lock.<its inode>.end", taken over the same way when its maker ended), so
// that two never take over the same file. The holder removes the file while it still holds
// it, so that none is left over.
class Set_Lock {
public:
    Set_Lock() = default;
    ~Set_Lock();
    Set_Lock(const Set_Lock&) = delete;
    Set_Lock& operator=(const Set_Lock&) = delete;

    // Takes the lock of the set's folder `folder`, or refuses at once: another holder has it
    // (told with `busy`, or, without it, as another update of the project), or what stands
    // under the lock file's name cannot be one (named, with what to do).
    std::optional<File_Error> take(const QString& folder, const Message& busy = {});

    bool held() const { return fd_ >= 0; }
    // The set's folder of a lock taken.
    const QString& folder() const { return folder_; }
    // The open lock file: a program started with it open holds a flock as long as it runs.
    int descriptor() const { return fd_; }
    // The program `pid`, started with descriptor() open, holds the lock with this process as
    // long as it runs: where the file system gives no flock the lock file names it too. Once
    // this lock is given up, a program that still runs holds it alone.
    void share_with(qint64 pid);
    // Whether a program the lock was shared with still runs.
    bool shared_still_running() const;

private:
    std::optional<File_Error> open_file(int& fd, bool& created) const;
    int make_whole(const QByteArray& name, const QByteArray& text, int& fd) const;
    enum class Over { Taken, Again, Refused };
    Over take_over(int fd, std::optional<File_Error>& error);
    Over end_ended(int fd, const QByteArray& name, int depth, std::optional<File_Error>& error);
    void remove_leftovers() const;
    void name_holders(bool with_self);
    File_Error refusal(const Message& what) const;
    File_Error busy() const;

    int parent_ = -1; // the folder of the lock file
    QByteArray name_;
    QString shown_;  // the lock file, as the user is told of it
    QString folder_; // the set's folder, as the user is told of it
    Message busy_;
    QByteArray holder_text_;    // this process, as a lock file names it
    mutable int unwritten_ = 0; // why the holder could not be written into the lock file
    int fd_ = -1;
    bool no_flock_ = false; // the lock is the file itself
    struct Sharer {
        qint64 pid;
        QByteArray started;
    };
    std::vector<Sharer> sharers_;
};

} // namespace platform
