#include "file_access.h"

#include "platform/descriptor.h"
#include "platform/system_cause.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

// Bounds the search for a free name, so that a folder full of set-aside copies gives an
// error rather than a long loop.
constexpr int max_set_aside_copies = 1000;

// Opens without waiting for a writer (a pipe) or a carrier (a line), then keeps the
// descriptor only for a regular file.
int open_regular(const QString& path, std::optional<File_Error>& error) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = system_file_error(path, errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = system_file_error(path, errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        error = File_Error{.file = path, .message = Message(u"not a regular file")};
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool name_taken(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Renames `from` to `to` unless `to` is taken (a link itself is renamed, not what it names);
// 0 or the errno (EEXIST: `to` is taken). A file system that cannot refuse to replace in
// the rename itself is asked first.
int rename_no_replace(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    struct stat taken {};
    if (::lstat(to.constData(), &taken) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

// The file a save replaces: a link is followed to the file it names, as far as 128 links.
QString save_target(const QString& path) {
    QFileInfo info(path);
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

mode_t mode_bits(QFileDevice::Permissions permissions) {
    mode_t mode = 0;
    // clang-format off
    constexpr std::pair<QFileDevice::Permission, mode_t> bits[] = {
        {QFileDevice::ReadOwner, S_IRUSR}, {QFileDevice::WriteOwner, S_IWUSR},
        {QFileDevice::ExeOwner, S_IXUSR},  {QFileDevice::ReadGroup, S_IRGRP},
        {QFileDevice::WriteGroup, S_IWGRP}, {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH}, {QFileDevice::WriteOther, S_IWOTH},
        {QFileDevice::ExeOther, S_IXOTH},
    };
    // clang-format on
    for (const auto& [permission, bit] : bits) {
        if (permissions.testFlag(permission))
            mode |= bit;
    }
    return mode;
}

using namespace std::chrono_literals;
using std::chrono::steady_clock;

// Creates the new file `name` in `folder`: for its owner alone when it is to get a mode
// of its own, so nobody else can open it before it has that mode; otherwise with the
// default permissions (the umask applies). -1 with errno set when it cannot be made.
int create_new_file(int folder, const char* name, bool own_mode) {
    return ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    own_mode ? S_IRUSR | S_IWUSR : 0666);
}

bool write_all(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<std::size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        if (written == 0) {
            errno = EIO;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// Fills the new, empty file `fd` and closes it: the mode first (before a byte is in it),
// then the bytes, flushed to the disk, and a check that the file holds them all. 0, or
// the errno of the step that failed; the descriptor is closed either way.
int fill_new_file(int fd, const QByteArray& bytes, std::optional<mode_t> mode) {
    struct stat written {};
    const bool filled = (!mode || ::fchmod(fd, *mode) == 0) && write_all(fd, bytes) &&
                        // A file system that cannot flush a file (EINVAL) has nothing more
                        // to report.
                        (::fdatasync(fd) == 0 || errno == EINVAL) && ::fstat(fd, &written) == 0;
    const int error = !filled ? errno : written.st_size != bytes.size() ? EIO : 0;
    if (::close(fd) != 0 && error == 0)
        return errno;
    return error;
}

void step(const char* name) {
    if (file_access_testing::step_done)
        file_access_testing::step_done(name);
}

// The temporary files of the saves of one file are named "." + its name + ".saving-" and
// 16 hexadecimal digits, the name shortened where the whole would be too long for a name.
constexpr qsizetype temporary_digits = 16;
constexpr qsizetype longest_name = 255;

QByteArray temporary_prefix(const QByteArray& name) {
    const QByteArray mark = ".saving-";
    return '.' + name.left(longest_name - 1 - mark.size() - temporary_digits) + mark;
}

QByteArray temporary_name(const QByteArray& name) {
    return temporary_prefix(name) + QByteArray::number(QRandomGenerator::global()->generate64(), 16)
                                        .rightJustified(temporary_digits, '0');
}

bool is_temporary_of(const QByteArray& entry, const QByteArray& prefix) {
    return entry.size() == prefix.size() + temporary_digits && entry.startsWith(prefix) &&
           std::all_of(entry.begin() + prefix.size(), entry.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Removes the temporary file `entry` of `folder` unless a running save holds its lock.
bool remove_if_abandoned(int folder, const QByteArray& entry) {
    struct stat named {};
    if (::fstatat(folder, entry.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(named.st_mode))
        return false;
    const Owned_Descriptor fd(::openat(folder, entry.constData(),
                                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return false;
    // Still the file that is locked: a save that ended meanwhile has renamed it away.
    if (!still_named(folder, entry.constData(), fd.get()))
        return false;
    return ::unlinkat(folder, entry.constData(), 0) == 0;
}

void remove_leftovers(int folder, const QByteArray& name) {
    const QByteArray prefix = temporary_prefix(name);
    std::vector<QByteArray> names;
    if (list_entries(folder, names) != 0)
        return;
    for (const QByteArray& entry : names) {
        if (is_temporary_of(entry, prefix) && remove_if_abandoned(folder, entry))
            step("leftover removed");
    }
}

// A new file being written for a save: `fd` to write through, and `lock`, a second
// descriptor of it that holds its lock until the file has taken its place.
struct Save_File {
    int fd = -1;
    int lock = -1;
    QByteArray name; // the temporary name in the folder; empty while it has none
};

// Locks the file a save has just made: a second descriptor, kept once the file is closed.
// A file system without locks writes unlocked; its saves then remove no leftovers either.
bool hold(Save_File& file, steady_clock::time_point deadline) {
    file.lock = ::dup(file.fd);
    if (file.lock < 0)
        return false;
    return lock_until(file.lock, deadline) || errno != EWOULDBLOCK;
}

void discard(int folder, Save_File& file) {
    if (file.fd >= 0)
        ::close(file.fd);
    if (!file.name.isEmpty())
        ::unlinkat(folder, file.name.constData(), 0);
    if (file.lock >= 0)
        ::close(file.lock);
    file = {};
}

// Makes the new file without a name; -1 where the file system cannot, else 0 or the errno.
constexpr int not_offered = -1;

int make_unnamed(int folder, bool own_mode, Save_File& file) {
    if (file_access_testing::without_unnamed_files)
        return not_offered;
    file.fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC,
                       own_mode ? S_IRUSR | S_IWUSR : 0666);
    if (file.fd < 0)
        return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? not_offered : errno;
    return hold(file, steady_clock::now()) ? 0 : errno;
}

// Links the whole unnamed file in under a free temporary name; false when it cannot be.
bool link_in(int folder, const QByteArray& name, Save_File& file) {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(file.lock);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray linked = temporary_name(name);
        if (::linkat(AT_FDCWD, self.constData(), folder, linked.constData(), AT_SYMLINK_FOLLOW) ==
                0 ||
            (errno != EEXIST &&
             ::linkat(file.lock, "", folder, linked.constData(), AT_EMPTY_PATH) == 0)) {
            file.name = linked;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Makes the new file under a free temporary name; 0 or the errno.
int make_named(int folder, const QByteArray& name, bool own_mode, Save_File& file) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray temporary = temporary_name(name);
        file.fd = create_new_file(folder, temporary.constData(), own_mode);
        if (file.fd < 0 && errno == EEXIST)
            continue;
        if (file.fd < 0)
            return errno;
        file.name = temporary;
        // Before its lock, a save of the same file may have taken it for a leftover and
        // removed it: then it is made again under another name.
        struct stat info {};
        if (hold(file, steady_clock::now() + 1s) && ::fstat(file.fd, &info) == 0 &&
            info.st_nlink > 0)
            return 0;
        discard(folder, file);
    }
    return EEXIST;
}

// Writes the file of a save whole, under a temporary name of `folder` once done; 0 or the
// errno.
int write_whole(int folder, const QByteArray& name, const QByteArray& bytes,
                std::optional<mode_t> mode, Save_File& file) {
    int error = make_unnamed(folder, mode.has_value(), file);
    if (error == not_offered)
        error = make_named(folder, name, mode.has_value(), file);
    if (error != 0)
        return error;
    step("file made");
    error = fill_new_file(file.fd, bytes, mode);
    file.fd = -1;
    if (error != 0)
        return error;
    step("file written");
    if (!file.name.isEmpty())
        return 0;
    if (link_in(folder, name, file)) {
        step("file linked");
        return 0;
    }
    // No way to give the unnamed file a name (no /proc, no right to link it): the save is
    // written again under a temporary name.
    discard(folder, file);
    error = make_named(folder, name, mode.has_value(), file);
    if (error != 0)
        return error;
    error = fill_new_file(file.fd, bytes, mode);
    file.fd = -1;
    return error;
}

} // namespace

File_Error system_file_error(const QString& path, int error_number) {
    return File_Error{.file = path, .message = system_cause(error_number)};
}

std::optional<File_Error> check_replaceable(const QString& path, std::optional<struct stat>& old) {
    old.reset();
    const QString target = save_target(path);
    const QByteArray name = QFile::encodeName(target);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0)
        return std::nullopt;
    old = info;
    if (S_ISDIR(info.st_mode))
        return system_file_error(path, EISDIR);
    if (!S_ISREG(info.st_mode))
        return File_Error{.file = path, .message = Message(u"not a regular file")};
    if (const int refusal = write_refusal(AT_FDCWD, name.constData(), info.st_mode))
        return system_file_error(path, refusal);
    return std::nullopt;
}

int write_refusal(int folder, const char* name, mode_t mode) {
    // A rename would replace even a read-only file. The owner's write bit is what marks a
    // file read-only, also for root, whom the system lets write any file; everyone else is
    // refused as the system would refuse them (a read-only mount included).
    if ((mode & S_IWUSR) == 0)
        return EACCES;
    if (::faccessat(folder, name, W_OK, AT_EACCESS) != 0)
        return errno;
    return 0;
}

std::optional<File_Error> write_new_file_at(int folder, const QByteArray& name,
                                            const QString& shown, const QByteArray& bytes,
                                            std::optional<mode_t> mode) {
    const int fd = create_new_file(folder, name.constData(), mode.has_value());
    if (fd < 0)
        return system_file_error(shown, errno);
    if (const int error = fill_new_file(fd, bytes, mode)) {
        ::unlinkat(folder, name.constData(), 0);
        return system_file_error(shown, error);
    }
    return std::nullopt;
}

Message size_text(qint64 bytes) {
    constexpr qint64 kib = 1024;
    constexpr qint64 mib = kib * kib;
    if (bytes >= mib && bytes % mib == 0)
        return Message(u"%1 MiB (%2 bytes)", bytes / mib, bytes);
    if (bytes >= kib && bytes % kib == 0)
        return Message(u"%1 KiB (%2 bytes)", bytes / kib, bytes);
    return Message(u"%1 bytes", bytes);
}

File_Error file_too_large(const QString& path, qint64 max_bytes) {
    return File_Error{.file = path,
                      .message = Message(u"the file is larger than %1, the most that is read of it",
                                         size_text(max_bytes))};
}

bool is_regular_file(const QString& path) {
    return QFileInfo(path).isFile();
}

std::optional<File_Error> open_regular_file(const QString& path, QFile& file) {
    std::optional<File_Error> error;
    const int fd = open_regular(path, error);
    if (fd < 0)
        return error;
    errno = 0;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        // QFile takes its error from the system call that failed.
        const int error = errno != 0 ? errno : EBADF;
        ::close(fd);
        return system_file_error(path, error);
    }
    return std::nullopt;
}

std::optional<File_Error> read_regular_file(const QString& path, qint64 max_bytes,
                                            QByteArray& bytes) {
    bytes.clear();
    std::optional<File_Error> error;
    const Owned_Descriptor fd(open_regular(path, error));
    if (!fd.valid())
        return error;
    // Read through the descriptor itself, so that a failed read is told by its errno.
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return system_file_error(path, errno);
    if (info.st_size > max_bytes)
        return file_too_large(path, max_bytes);
    // In steps into room for the size the file has, so that neither a small file costs
    // an allocation of the whole cap nor a large one a copy as it grows; the file may
    // still grow between the size check and the read.
    bytes.reserve(static_cast<qsizetype>(info.st_size) + 1);
    constexpr qint64 read_step_bytes = 1024 * 1024;
    // Read straight into the text: a part read apart would be fresh pages and a copy.
    while (bytes.size() <= max_bytes) {
        const qsizetype filled = bytes.size();
        // What the room holds first, so that a file that kept its size is read without
        // moving the text to a larger block.
        const qint64 room = bytes.capacity() - filled;
        const qint64 step =
            std::min<qint64>(room > 0 ? room : read_step_bytes, max_bytes + 1 - filled);
        bytes.resize(filled + step);
        const ssize_t got = ::read(fd.get(), bytes.data() + filled, static_cast<std::size_t>(step));
        if (got < 0 && errno == EINTR) {
            bytes.resize(filled);
            continue;
        }
        if (got < 0) {
            const int cause = errno;
            bytes.clear();
            return system_file_error(path, cause);
        }
        bytes.resize(filled + got);
        if (got == 0)
            break;
    }
    if (bytes.size() > max_bytes) {
        bytes.clear();
        return file_too_large(path, max_bytes);
    }
    return std::nullopt;
}

std::optional<File_Error> replace_file_at(int folder, const QByteArray& name, const QString& shown,
                                          const QByteArray& bytes, std::optional<mode_t> mode) {
    remove_leftovers(folder, name);
    Save_File file;
    int error = write_whole(folder, name, bytes, mode, file);
    if (error == 0 && ::renameat(folder, file.name.constData(), folder, name.constData()) != 0)
        error = errno;
    if (error != 0) {
        discard(folder, file);
        return system_file_error(shown, error);
    }
    step("file put in place");
    file.name.clear();
    discard(folder, file);
    return std::nullopt;
}

std::optional<File_Error> save_whole_file(const QString& path, const QByteArray& bytes,
                                          std::optional<QFileDevice::Permissions> permissions) {
    std::optional<struct stat> old;
    if (auto error = check_replaceable(path, old))
        return error;
    // A new file without permissions of its own takes the default ones.
    std::optional<mode_t> mode;
    if (permissions)
        mode = mode_bits(*permissions);
    else if (old)
        mode = old->st_mode & 07777;
    const QFileInfo target(save_target(path));
    const Owned_Descriptor folder(::open(QFile::encodeName(target.absolutePath()).constData(),
                                         O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return system_file_error(path, errno);
    return replace_file_at(folder.get(), QFile::encodeName(target.fileName()), path, bytes, mode);
}

bool still_named(int folder, const char* name, int fd) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

int list_entries(int folder, std::vector<QByteArray>& names) {
    names.clear();
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
        errno = 0;
    }
    const int error = errno;
    ::closedir(dir);
    return error;
}

bool lock_until(int fd, steady_clock::time_point deadline) {
    auto pause = 1ms;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        const auto now = steady_clock::now();
        if (errno != EWOULDBLOCK || now >= deadline)
            return false;
        // flock has no time-out of its own: the holder is looked at again and again, less
        // often the longer it takes.
        std::this_thread::sleep_for(std::min<steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, 50ms);
    }
}

std::optional<File_Error> set_aside_file(const QString& path, QString* kept_as) {
    if (!name_taken(path))
        return std::nullopt;
    const QByteArray from = QFile::encodeName(path);
    const QString base = path + QStringLiteral(".bad");
    for (int copy = 0; copy < max_set_aside_copies; ++copy) {
        const QString candidate = copy == 0 ? base : base + QString::number(copy);
        if (name_taken(candidate))
            continue;
        if (const int error = rename_no_replace(from, QFile::encodeName(candidate))) {
            // Taken in the meantime: try the next name.
            if (error == EEXIST)
                continue;
            return File_Error{.file = path,
                              .message =
                                  Message(u"cannot rename it to %1: %2",
                                          QFileInfo(candidate).fileName(), system_cause(error))};
        }
        if (kept_as)
            *kept_as = candidate;
        return std::nullopt;
    }
    return File_Error{.file = path,
                      .message = Message(u"%1 copies set aside before; remove some of them",
                                         max_set_aside_copies)};
}

} // namespace platform
