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
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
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

// A process that holds a lock file: its number and its start, in clock ticks since the boot.
struct Process {
    qint64 pid = 0;
    QByteArray started;
};

// Who holds a lock file where the file system gives no flock: processes of one host, boot
// and namespace, the lock being held while any of them runs.
struct Holder {
    QByteArray host;          // the host's name, a byte outside '!' to '~' or '%' as %XX
    QByteArray boot;          // the boot id of the host
    QByteArray pid_namespace; // the process namespace, as /proc names it
    std::vector<Process> processes;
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

// The fields of the process `pid`'s stat after its name, from field 3 (its state) on.
QList<QByteArray> stat_of(qint64 pid) {
    const QByteArray stat = read_proc(("/proc/" + QByteArray::number(pid) + "/stat").constData());
    const qsizetype name_end = stat.lastIndexOf(')');
    if (name_end < 0)
        return {};
    return stat.mid(name_end + 2).split(' ');
}

// The start of the process `pid` (field 22 of its stat), empty when it cannot be read.
QByteArray start_of(qint64 pid) {
    const QList<QByteArray> fields = stat_of(pid);
    constexpr qsizetype start_field = 22 - 3;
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
                  .processes = {Process{.pid = pid, .started = start_of(pid)}}};
}

QByteArray text_of(const Holder& holder) {
    QByteArray text = "host " + holder.host + "\nboot " + holder.boot + "\npid-namespace " +
                      holder.pid_namespace + '\n';
    for (const Process& process : holder.processes)
        text += "process " + QByteArray::number(process.pid) + ' ' + process.started + '\n';
    return text;
}

bool is_number(const QByteArray& digits) {
    return !digits.isEmpty() && digits.size() <= 20 &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The holder a lock file names, read as text_of writes it; nothing for anything else.
std::optional<Holder> holder_of(const QByteArray& text) {
    const QList<QByteArray> lines = text.split('\n');
    const char* const keys[] = {"host ", "boot ", "pid-namespace "};
    if (lines.size() < 5 || !lines.back().isEmpty())
        return std::nullopt;
    QByteArray values[3];
    for (int i = 0; i < 3; ++i) {
        if (!lines[i].startsWith(keys[i]))
            return std::nullopt;
        values[i] = lines[i].mid(qstrlen(keys[i]));
    }
    if (values[0].isEmpty() || values[0].contains(' '))
        return std::nullopt;
    Holder holder{
        .host = values[0], .boot = values[1], .pid_namespace = values[2], .processes = {}};
    for (qsizetype i = 3; i < lines.size() - 1; ++i) {
        if (!lines[i].startsWith("process "))
            return std::nullopt;
        const QList<QByteArray> process = lines[i].mid(8).split(' ');
        if (process.size() != 2 || !is_number(process[0]) || !is_number(process[1]) ||
            process[0].toLongLong() <= 0 || process[0].toLongLong() > INT_MAX)
            return std::nullopt;
        holder.processes.push_back(Process{.pid = process[0].toLongLong(), .started = process[1]});
    }
    return holder;
}

// Whether the process, one of this host, boot and namespace, has ended for certain: no such
// process runs, or the one of that number started at another moment.
bool has_ended(const Process& process) {
    if (::kill(static_cast<pid_t>(process.pid), 0) != 0 && errno == ESRCH)
        return true;
    const QList<QByteArray> fields = stat_of(process.pid);
    constexpr qsizetype start_field = 22 - 3;
    if (fields.size() <= start_field)
        return false;
    // An ended process that no one has reaped yet holds nothing any more.
    return fields[start_field] != process.started || fields[0] == "Z" || fields[0] == "X";
}

bool all_ended(const Holder& holder) {
    return std::all_of(holder.processes.begin(), holder.processes.end(),
                       [](const Process& p) { return has_ended(p); });
}

// Whether the holder is of this host, boot and namespace, where its processes can be seen.
bool is_seen(const Holder& holder, const Holder& self) {
    return !self.boot.isEmpty() && !self.pid_namespace.isEmpty() && holder.host == self.host &&
           holder.boot == self.boot && holder.pid_namespace == self.pid_namespace;
}

// The holder as the user is told of it, where it cannot be seen from this process.
Message unseen_holder(const Holder& holder, const Holder& self) {
    const qint64 pid = holder.processes.front().pid;
    if (holder.host != self.host)
        return Message(u"process %1 on %2", pid, QString::fromLatin1(holder.host));
    if (holder.boot != self.boot)
        return Message(u"process %1 of an earlier start of this computer", pid);
    return Message(u"process %1 of another process namespace (a container) on this computer", pid);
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

// A lock file, or a file ending one, is written under this name followed by 16 lowercase
// hexadecimal digits, and then linked in under its own.
constexpr char temporary_mark[] = ".new-";
// The file that ends a lock file is named after the lock file, its inode and this.
constexpr char end_mark[] = ".end";

QByteArray temporary_of(const QByteArray& name) {
    return name + temporary_mark +
           QByteArray::number(QRandomGenerator::global()->generate64(), 16).rightJustified(16, '0');
}

// A temporary of the lock file `name` or of a file ending it.
bool is_temporary_of(const QByteArray& entry, const QByteArray& name) {
    const qsizetype tail = qstrlen(temporary_mark) + 16;
    if (!entry.startsWith(name + '.') || entry.size() < name.size() + tail ||
        entry.mid(entry.size() - tail, qstrlen(temporary_mark)) != temporary_mark)
        return false;
    const QByteArray digits = entry.right(16);
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool is_end_of(const QByteArray& entry, const QByteArray& name) {
    const QByteArray start = name + '.';
    return entry.startsWith(start) && entry.endsWith(end_mark) &&
           is_number(entry.mid(start.size(), entry.size() - start.size() - qstrlen(end_mark)));
}

// Refusals where an entry of the folder cannot be made or removed for want of a right.
bool is_refused_right(int cause) {
    return cause == EACCES || cause == EPERM || cause == EROFS;
}

// make_whole's answer when its temporary went away before it was linked in: another
// holder cleaned up meanwhile, and it is tried again.
constexpr int temporary_gone = -1;

} // namespace

Set_Lock::~Set_Lock() {
    // A program the lock was shared with and that still runs holds it alone from now on.
    if (shared_still_running())
        name_holders(false);
    if (fd_ >= 0) {
        // The lock file that this lock holds (it made it, or holds its flock), while the name
        // still holds it; never while a program it was shared with runs.
        struct stat info {};
        if (!shared_still_running() && ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) &&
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

File_Error Set_Lock::busy() const {
    return File_Error{.file = folder_, .message = busy_};
}

// Writes `text` whole under a temporary name and links it in as `name`; 0 with `fd` open on
// it, or the errno (EEXIST: `name` is taken; temporary_gone).
int Set_Lock::make_whole(const QByteArray& name, const QByteArray& text, int& fd) const {
    const QByteArray temporary = temporary_of(name);
    fd = ::openat(parent_, temporary.constData(), O_RDWR | O_CREAT | O_EXCL | open_flags, 0666);
    if (fd < 0)
        return errno;
    int cause = 0;
    errno = 0;
    if (!write_all_at_start(fd, text) || (::fdatasync(fd) != 0 && errno != EINVAL))
        cause = errno != 0 ? errno : EIO;
    // No room for the holder (a full disk, a file-size limit): an empty lock file will do
    // where flock holds the lock; without flock the holder gives it up again (take).
    if ((cause == ENOSPC || cause == EDQUOT || cause == EFBIG) && ::ftruncate(fd, 0) == 0) {
        unwritten_ = cause;
        cause = 0;
    }
    if (cause == 0 && ::linkat(parent_, temporary.constData(), parent_, name.constData(), 0) != 0) {
        cause = errno;
        // File systems without hard links: a rename that replaces nothing does the same.
        if (cause == EPERM || cause == EOPNOTSUPP || cause == ENOSYS || cause == EMLINK)
            cause = ::renameat2(parent_, temporary.constData(), parent_, name.constData(),
                                RENAME_NOREPLACE) == 0
                        ? 0
                        : errno;
    }
    if (cause == ENOENT)
        cause = temporary_gone;
    ::unlinkat(parent_, temporary.constData(), 0);
    if (cause != 0) {
        ::close(fd);
        fd = -1;
    }
    return cause;
}

// Opens the lock file, made whole when missing (`created`); fd -1 when it went away
// meanwhile.
std::optional<File_Error> Set_Lock::open_file(int& fd, bool& created) const {
    const int made = make_whole(name_, holder_text_, fd);
    created = made == 0;
    if (created || made == temporary_gone)
        return std::nullopt;
    struct stat info {};
    if (::fstatat(parent_, name_.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        const int looked = errno;
        const QString project = QFileInfo(shown_).absolutePath();
        if (looked == ENOENT && made == EEXIST)
            return std::nullopt;
        if (looked == ENOENT && made == EROFS)
            return system_file_error(folder_, made);
        if (looked == ENOENT && is_refused_right(made))
            return refusal(Message(u"the project folder %1 does not let this update make the lock "
                                   u"file there (%2); every update of %3 holds this file while "
                                   u"it runs: allow yourself to write in %1, and try again",
                                   project, system_cause(made), folder_));
        if (looked == EACCES)
            return refusal(Message(u"the project folder %1 cannot be looked into (%2), so no "
                                   u"update of %3 can take its lock file there: give yourself "
                                   u"the right to open %1, and try again",
                                   project, system_cause(looked), folder_));
        return system_file_error(shown_, looked == ENOENT ? made : looked);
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
    int cause = 0;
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

std::optional<File_Error> Set_Lock::take(const QString& folder, const Message& busy) {
    const QFileInfo where(folder);
    folder_ = folder;
    busy_ = busy.isEmpty() ? Message(u"another update of this project is running; try again "
                                     u"when it has ended")
                           : busy;
    name_ = '.' + QFile::encodeName(where.fileName().toLower()) + ".lock";
    shown_ = join_path({where.absolutePath(), from_utf8(name_)});
    holder_text_ = text_of(this_process());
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
                // The holder before has ended and removed it.
                ::close(fd);
                continue;
            }
            fd_ = fd;
            step("lock taken");
            remove_leftovers();
            return std::nullopt;
        }
        const int cause = errno;
        if (cause != ENOLCK && cause != EOPNOTSUPP) {
            ::close(fd);
            if (cause == EWOULDBLOCK || cause == EINTR)
                return this->busy();
            return system_file_error(shown_, cause);
        }
        no_flock_ = true;
        if (created && !holder_of(read_start(fd))) {
            // Made without its holder, for want of room: without flock it would hold nothing.
            const int cause = unwritten_ != 0 ? unwritten_ : EIO;
            if (still_named(parent_, name_.constData(), fd))
                ::unlinkat(parent_, name_.constData(), 0);
            ::close(fd);
            return system_file_error(shown_, cause);
        }
        if (created) {
            fd_ = fd;
            step("lock taken");
            remove_leftovers();
            return std::nullopt;
        }
        std::optional<File_Error> error;
        if (take_over(fd, error) == Over::Refused)
            return error;
    }
    return refusal(Message(u"the file was made and removed %1 times while this update tried to "
                           u"take it; another program keeps changing it: try again once no "
                           u"update of this project runs",
                           max_attempts));
}

// Where the file system gives no flock, the lock file itself is the lock: the one that linked
// it in holds it. A file whose processes, of this host, boot and namespace, have all ended is
// removed (Over::Taken), so that the next attempt makes it anew.
Set_Lock::Over Set_Lock::take_over(int fd, std::optional<File_Error>& error) {
    const Holder self = this_process();
    const std::optional<Holder> holder = holder_of(read_start(fd));
    Over over = Over::Refused;
    if (!holder)
        error = refusal(Message(u"the file system gives no locks, so every update of %1 holds "
                                u"this file while it runs; this one names no update of this "
                                u"program: remove it once no update of this project runs",
                                folder_));
    else if (!is_seen(*holder, self))
        error = refusal(Message(u"the file system gives no locks, so every update of %1 holds "
                                u"this file while it runs; it names %2, which cannot be seen "
                                u"from here: remove it once no update of this project runs",
                                folder_, unseen_holder(*holder, self)));
    else if (!all_ended(*holder))
        error = busy();
    else {
        step("lock looked at");
        over = end_ended(fd, name_, 0, error);
    }
    ::close(fd);
    return over;
}

// Removes the file `name`, open as `fd`, whose processes have all ended, holding the file
// that ends it while it does: of those that found it ended, only the one that made that
// file removes it, and only while `name` still holds it. A file ending it left by one that
// ended is ended the same way first (`depth` deep).
Set_Lock::Over Set_Lock::end_ended(int fd, const QByteArray& name, int depth,
                                   std::optional<File_Error>& error) {
    constexpr int max_depth = 8;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = system_file_error(shown_, errno);
        return Over::Refused;
    }
    const QByteArray end = name_ + '.' + QByteArray::number(info.st_ino) + end_mark;
    const QString end_shown = join_path({QFileInfo(shown_).absolutePath(), from_utf8(end)});
    const QString shown = join_path({QFileInfo(shown_).absolutePath(), from_utf8(name)});
    int end_fd = -1;
    const int made = make_whole(end, holder_text_, end_fd);
    if (made == temporary_gone)
        return Over::Again;
    if (made == EEXIST) {
        const Owned_Descriptor other(::openat(parent_, end.constData(), O_RDONLY | open_flags));
        struct stat other_info {};
        if (!other.valid() && errno == ENOENT)
            return Over::Again;
        if (!other.valid() || ::fstat(other.get(), &other_info) != 0 ||
            !S_ISREG(other_info.st_mode)) {
            error = system_file_error(end_shown, other.valid() ? EEXIST : errno);
            return Over::Refused;
        }
        const std::optional<Holder> holder = holder_of(read_start(other.get()));
        if (!holder || !is_seen(*holder, this_process())) {
            error = File_Error{.file = end_shown,
                               .message = Message(u"the file system gives no locks, so every "
                                                  u"update of %1 holds this file while it runs; "
                                                  u"this one names no update of this program: "
                                                  u"remove it once no update of this project "
                                                  u"runs",
                                                  folder_)};
            return Over::Refused;
        }
        // Another update is taking the lock over at this moment.
        if (!all_ended(*holder) || depth >= max_depth) {
            error = busy();
            return Over::Refused;
        }
        const Over over = end_ended(other.get(), end, depth + 1, error);
        return over == Over::Refused ? over : Over::Again;
    }
    if (made != 0) {
        error = is_refused_right(made)
                    ? File_Error{.file = shown,
                                 .message = Message(u"the update that held this file has ended, "
                                                    u"but this update may not remove it (%1): "
                                                    u"have its owner or an administrator remove "
                                                    u"it, and try again",
                                                    system_cause(made))}
                    : system_file_error(end_shown, made);
        return Over::Refused;
    }
    step("end made");
    Over over = depth == 0 ? Over::Taken : Over::Again;
    if (still_named(parent_, name.constData(), fd) &&
        ::unlinkat(parent_, name.constData(), 0) != 0 && errno != ENOENT) {
        error = File_Error{.file = shown,
                           .message = Message(u"the update that held this file has ended, but "
                                              u"this update may not remove it (%1): have its "
                                              u"owner or an administrator remove it, and try "
                                              u"again",
                                              system_cause(errno))};
        over = Over::Refused;
    }
    if (over != Over::Refused)
        step(depth == 0 ? "lock taken over" : "end taken over");
    if (still_named(parent_, end.constData(), end_fd))
        ::unlinkat(parent_, end.constData(), 0);
    ::close(end_fd);
    return over;
}

// What killed takers of the lock left beside it: their temporaries, and the files that end a
// lock file made by one that has ended. A taker alive whose temporary goes tries again.
void Set_Lock::remove_leftovers() const {
    std::vector<QByteArray> entries;
    if (list_entries(parent_, entries) != 0)
        return;
    const Holder self = this_process();
    for (const QByteArray& entry : entries) {
        const bool temporary = is_temporary_of(entry, name_);
        if (!temporary && !is_end_of(entry, name_))
            continue;
        const Owned_Descriptor fd(::openat(parent_, entry.constData(), O_RDONLY | open_flags));
        struct stat info {};
        if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (!temporary) {
            const std::optional<Holder> holder = holder_of(read_start(fd.get()));
            if (!holder || !is_seen(*holder, self) || !all_ended(*holder))
                continue;
        }
        if (still_named(parent_, entry.constData(), fd.get()))
            ::unlinkat(parent_, entry.constData(), 0);
    }
}

void Set_Lock::share_with(qint64 pid) {
    sharers_.push_back(Sharer{.pid = pid, .started = start_of(pid)});
    name_holders(true);
}

// Writes who holds the lock into its file: this process (`with_self`) and the programs it was
// shared with that still run. Without flock the file is the lock: it is written whole and put
// in place of the one that named the holders before. With flock, what it names only tells
// others who holds it, and it is written in place, keeping the locked file.
void Set_Lock::name_holders(bool with_self) {
    if (fd_ < 0 || !still_named(parent_, name_.constData(), fd_))
        return;
    Holder holder = this_process();
    if (!with_self)
        holder.processes.clear();
    for (const Sharer& sharer : sharers_) {
        const Process process{.pid = sharer.pid, .started = sharer.started};
        if (!has_ended(process))
            holder.processes.push_back(process);
    }
    const QByteArray text = text_of(holder);
    if (!no_flock_) {
        // The flock holds whatever this gives.
        const bool named = write_all_at_start(fd_, text) && ::ftruncate(fd_, text.size()) == 0;
        Q_UNUSED(named);
        return;
    }
    const QByteArray temporary = temporary_of(name_);
    const int fd =
        ::openat(parent_, temporary.constData(), O_RDWR | O_CREAT | O_EXCL | open_flags, 0666);
    if (fd < 0)
        return;
    if (write_all_at_start(fd, text) && (::fdatasync(fd) == 0 || errno == EINVAL) &&
        ::renameat(parent_, temporary.constData(), parent_, name_.constData()) == 0) {
        ::close(fd_);
        fd_ = fd;
        return;
    }
    ::unlinkat(parent_, temporary.constData(), 0);
    ::close(fd);
}

bool Set_Lock::shared_still_running() const {
    return std::any_of(sharers_.begin(), sharers_.end(), [](const Sharer& sharer) {
        return !has_ended(Process{.pid = sharer.pid, .started = sharer.started});
    });
}

} // namespace platform
