#include "set_lock.h"

#include "platform/descriptor.h"
#include "platform/file_access.h"
#include "platform/file_set.h"
#include "platform/paths.h"
#include "platform/system_cause.h"
#include "platform/text_codec.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Writes that end one after the other between an open and a lock, or lock files taken over.
constexpr int max_attempts = 100;

// The most that is read of a lock file: far more than a holder writes into it.
constexpr qsizetype max_holder_bytes = 4096;

constexpr int open_flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

void step(const char* name) {
    if (file_set_testing::step_done)
        file_set_testing::step_done(name);
}

// Who holds a lock file where the file system gives no flock.
struct Holder {
    QByteArray host;          // the host's name, a byte outside '!' to '~' or '%' as %XX
    QByteArray boot;          // the boot id of the host
    QByteArray pid_namespace; // the process namespace, as /proc names it
    qint64 process = 0;
    QByteArray started; // the process's start, in clock ticks since the boot
};

QByteArray host_name() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    QByteArray written;
    for (const char* c = name; *c; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte > ' ' && byte <= '~' && byte != '%')
            written += *c;
        else
            written += '%' + QByteArray::number(byte, 16).toUpper().rightJustified(2, '0');
    }
    return written;
}

QByteArray read_proc(const char* path) {
    QByteArray bytes;
    if (read_regular_file(QString::fromLatin1(path), max_holder_bytes, bytes))
        return {};
    return bytes.trimmed();
}

// The start of the process `pid` (field 22 of its stat), empty when it cannot be read.
QByteArray start_of(qint64 pid) {
    const QByteArray stat = read_proc(("/proc/" + QByteArray::number(pid) + "/stat").constData());
    const qsizetype name_end = stat.lastIndexOf(')');
    if (name_end < 0)
        return {};
    const QList<QByteArray> fields = stat.mid(name_end + 2).split(' ');
    constexpr qsizetype start_field = 22 - 3; // the fields after the name begin at field 3
    return fields.size() > start_field ? fields[start_field] : QByteArray();
}

QByteArray pid_namespace() {
    char target[256] = {};
    const ssize_t length = ::readlink("/proc/self/ns/pid", target, sizeof target - 1);
    return length > 0 ? QByteArray(target, length) : QByteArray();
}

Holder this_process() {
    const qint64 pid = ::getpid();
    return Holder{.host = host_name(),
                  .boot = read_proc("/proc/sys/kernel/random/boot_id"),
                  .pid_namespace = pid_namespace(),
                  .process = pid,
                  .started = start_of(pid)};
}

QByteArray text_of(const Holder& holder) {
    return "host " + holder.host + "\nboot " + holder.boot + "\npid-namespace " +
           holder.pid_namespace + "\nprocess " + QByteArray::number(holder.process) + ' ' +
           holder.started + '\n';
}

bool is_number(const QByteArray& digits) {
    return !digits.isEmpty() && digits.size() <= 20 &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The holder a lock file names, read as text_of writes it; nothing for anything else.
std::optional<Holder> holder_of(const QByteArray& text) {
    const QList<QByteArray> lines = text.split('\n');
    const char* const keys[] = {"host ", "boot ", "pid-namespace ", "process "};
    if (lines.size() != 5 || !lines[4].isEmpty())
        return std::nullopt;
    QByteArray values[4];
    for (int i = 0; i < 4; ++i) {
        if (!lines[i].startsWith(keys[i]))
            return std::nullopt;
        values[i] = lines[i].mid(qstrlen(keys[i]));
    }
    const QList<QByteArray> process = values[3].split(' ');
    if (values[0].isEmpty() || values[0].contains(' ') || process.size() != 2 ||
        !is_number(process[0]) || !is_number(process[1]) || process[0].toLongLong() <= 0 ||
        process[0].toLongLong() > INT_MAX)
        return std::nullopt;
    return Holder{.host = values[0],
                  .boot = values[1],
                  .pid_namespace = values[2],
                  .process = process[0].toLongLong(),
                  .started = process[1]};
}

// Whether the holder, a process of this host, boot and namespace, has ended for certain: no
// such process runs, or the one of that number started at another moment.
bool has_ended(const Holder& holder) {
    if (::kill(static_cast<pid_t>(holder.process), 0) != 0 && errno == ESRCH)
        return true;
    const QByteArray started = start_of(holder.process);
    return !started.isEmpty() && started != holder.started;
}

// The holder as the user is told of it, where it cannot be seen from this process.
Message unseen_holder(const Holder& holder, const Holder& self) {
    if (holder.host != self.host)
        return Message(u"process %1 on %2", holder.process, QString::fromLatin1(holder.host));
    if (holder.boot != self.boot)
        return Message(u"process %1 of an earlier start of this computer", holder.process);
    return Message(u"process %1 of another process namespace (a container) on this computer",
                   holder.process);
}

bool write_all_at_start(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::pwrite(fd, bytes.constData() + done,
                                         static_cast<std::size_t>(bytes.size() - done), done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

QByteArray read_start(int fd) {
    QByteArray bytes(max_holder_bytes + 1, '\0');
    ssize_t got = -1;
    do {
        got = ::pread(fd, bytes.data(), static_cast<std::size_t>(bytes.size()), 0);
    } while (got < 0 && errno == EINTR);
    bytes.truncate(got < 0 ? 0 : got);
    return bytes;
}

} // namespace

Set_Lock::~Set_Lock() {
    if (fd_ >= 0) {
        // Only the lock file of this write, or an empty one, while the name still holds it.
        struct stat info {};
        if (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) && (own_file_ || info.st_size == 0) &&
            still_named(parent_, name_.constData(), fd_))
            ::unlinkat(parent_, name_.constData(), 0);
        ::close(fd_);
    }
    if (parent_ >= 0)
        ::close(parent_);
}

File_Error Set_Lock::refusal(const Message& what) const {
    return File_Error{.file = shown_, .message = what};
}

// Opens the lock file, made when missing (`created`); fd -1 when it went away meanwhile.
std::optional<File_Error> Set_Lock::open_file(int& fd, bool& created) const {
    fd = ::openat(parent_, name_.constData(), O_RDWR | O_CREAT | O_EXCL | open_flags, 0666);
    created = fd >= 0;
    if (created)
        return std::nullopt;
    int cause = errno;
    struct stat info {};
    if (::fstatat(parent_, name_.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        // No lock file, and the folder refuses to take one: it refuses the set as well.
        if (errno == ENOENT && cause != EEXIST)
            return system_file_error(folder_, cause);
        return std::nullopt;
    }
    // Nothing but a regular file is opened: a pipe or device could block or answer.
    if (S_ISLNK(info.st_mode) || !S_ISREG(info.st_mode)) {
        const Message kind = S_ISLNK(info.st_mode)   ? Message(u"a link")
                             : S_ISDIR(info.st_mode) ? Message(u"a folder")
                                                     : Message(u"not a regular file");
        return refusal(Message(
            u"%1; every update of %2 locks a regular file of this name: remove it, or rename it",
            kind, folder_));
    }
    fd = ::openat(parent_, name_.constData(), O_RDWR | open_flags);
    if (fd < 0) {
        cause = errno;
        // Another user's lock file is locked through a descriptor for reading.
        if (cause == EACCES || cause == EROFS) {
            fd = ::openat(parent_, name_.constData(), O_RDONLY | open_flags);
            if (fd < 0 && errno != EACCES)
                cause = errno;
        }
    }
    if (fd >= 0) {
        struct stat opened {};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode))
            return std::nullopt;
        // Replaced since it was looked at: looked at again.
        ::close(fd);
        fd = -1;
        return std::nullopt;
    }
    if (cause == ENOENT)
        return std::nullopt;
    return refusal(Message(u"%1; every update of %2 locks this file: when no update of this "
                           u"project runs, remove it, or make it readable for you",
                           system_cause(cause), folder_));
}

std::optional<File_Error> Set_Lock::take(const QString& folder) {
    const QFileInfo where(folder);
    folder_ = folder;
    name_ = '.' + QFile::encodeName(where.fileName().toLower()) + ".lock";
    shown_ = join_path({where.absolutePath(), from_utf8(name_)});
    parent_ = ::open(QFile::encodeName(where.absolutePath()).constData(),
                     O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (parent_ < 0)
        return system_file_error(folder, errno);
    for (int attempt = 0; attempt < max_attempts; ++attempt) {
        int fd = -1;
        bool created = false;
        if (auto error = open_file(fd, created))
            return error;
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (!still_named(parent_, name_.constData(), fd)) {
                // The write that held it has ended and removed it.
                ::close(fd);
                continue;
            }
            fd_ = fd;
            step("lock taken");
            return std::nullopt;
        }
        const int cause = errno;
        if (cause != ENOLCK && cause != EOPNOTSUPP) {
            ::close(fd);
            if (cause == EWOULDBLOCK || cause == EINTR)
                return File_Error{.file = folder_,
                                  .message = Message(u"another update of this project is "
                                                     u"running; try again when it has ended")};
            return system_file_error(shown_, cause);
        }
        bool taken_over = false;
        if (auto error = take_without_flock(fd, created, taken_over))
            return error;
        if (!taken_over) {
            step("lock taken");
            return std::nullopt;
        }
    }
    return File_Error{
        .file = folder_,
        .message =
            Message(u"another update of this project is running; try again when it has ended")};
}

// Where the file system gives no flock, the lock file itself is the lock: the write that
// made it holds it and writes itself into it. A file that a process of this host, boot and
// namespace left when it ended is removed (`taken_over`), so that the next attempt makes it
// anew.
std::optional<File_Error> Set_Lock::take_without_flock(int fd, bool created, bool& taken_over) {
    const Holder self = this_process();
    if (created) {
        if (!write_all_at_start(fd, text_of(self)) || (::fdatasync(fd) != 0 && errno != EINVAL)) {
            const int cause = errno;
            if (still_named(parent_, name_.constData(), fd))
                ::unlinkat(parent_, name_.constData(), 0);
            ::close(fd);
            return system_file_error(shown_, cause);
        }
        fd_ = fd;
        own_file_ = true;
        return std::nullopt;
    }
    const std::optional<Holder> holder = holder_of(read_start(fd));
    const bool seen = holder && !self.boot.isEmpty() && !self.pid_namespace.isEmpty() &&
                      holder->host == self.host && holder->boot == self.boot &&
                      holder->pid_namespace == self.pid_namespace;
    if (seen && has_ended(*holder)) {
        // Only the file that was read: a write that took it over first has made its own.
        // Without flock nothing makes the look and the removal one step: two writes that take
        // over the same file at the same moment could, in the time of one system call, both
        // go on.
        if (still_named(parent_, name_.constData(), fd))
            ::unlinkat(parent_, name_.constData(), 0);
        ::close(fd);
        taken_over = true;
        step("lock taken over");
        return std::nullopt;
    }
    ::close(fd);
    if (seen)
        return File_Error{.file = folder_,
                          .message = Message(u"another update of this project is running; try "
                                             u"again when it has ended")};
    if (!holder)
        return refusal(Message(u"the file system gives no locks, so every update of %1 holds "
                               u"this file while it runs; it names no update (one may be "
                               u"starting just now, or was ended as it started): remove it once "
                               u"no update of this project runs",
                               folder_));
    return refusal(Message(u"the file system gives no locks, so every update of %1 holds this "
                           u"file while it runs; it names %2, which cannot be seen from here: "
                           u"remove it once no update of this project runs",
                           folder_, unseen_holder(*holder, self)));
}

} // namespace platform
