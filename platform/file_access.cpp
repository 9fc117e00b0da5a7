#include "file_access.h"

#include "platform/system_cause.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

// Bounds the search for a free name, so that a folder full of set-aside copies gives an
// error rather than a long loop.
constexpr int max_set_aside_copies = 1000;

Message size_text(qint64 bytes) {
    constexpr qint64 kib = 1024;
    constexpr qint64 mib = kib * kib;
    if (bytes >= mib && bytes % mib == 0)
        return Message(u"%1 MiB (%2 bytes)", bytes / mib, bytes);
    if (bytes >= kib && bytes % kib == 0)
        return Message(u"%1 KiB (%2 bytes)", bytes / kib, bytes);
    return Message(u"%1 bytes", bytes);
}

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

// Creates the new file `name` in `folder`: for its owner alone when it is to get a mode
// of its own, so nobody else can open it before it has that mode; otherwise with the
// default permissions (the umask applies). -1 with errno set when it cannot be made.
int create_new_file(int folder, const char* name, bool own_mode) {
    return ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    own_mode ? S_IRUSR | S_IWUSR : 0666);
}

// A new file of a free name beside `target`, open for writing; -1 with errno set when
// none can be made.
int create_beside(const QString& target, bool own_mode, QByteArray& name) {
    const QByteArray base = QFile::encodeName(target) + '.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = base + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        const int fd = create_new_file(AT_FDCWD, name.constData(), own_mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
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
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return File_Error{.file = path, .message = Message::verbatim(file.errorString())};
    }
    return std::nullopt;
}

std::optional<File_Error> read_regular_file(const QString& path, qint64 max_bytes,
                                            QByteArray& bytes) {
    bytes.clear();
    QFile file;
    if (auto error = open_regular_file(path, file))
        return error;
    if (file.size() > max_bytes)
        return file_too_large(path, max_bytes);
    // In steps into room for the size the file has, so that neither a small file costs
    // an allocation of the whole cap nor a large one a copy as it grows; the file may
    // still grow between the size check and the read.
    bytes.reserve(file.size() + 1);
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
        const qint64 got = file.read(bytes.data() + filled, step);
        bytes.resize(filled + std::max<qint64>(got, 0));
        if (got <= 0)
            break;
    }
    if (file.error() != QFileDevice::NoError) {
        bytes.clear();
        return File_Error{.file = path, .message = Message::verbatim(file.errorString())};
    }
    if (bytes.size() > max_bytes) {
        bytes.clear();
        return file_too_large(path, max_bytes);
    }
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
    const QString target = save_target(path);
    QByteArray temporary;
    const int fd = create_beside(target, mode.has_value(), temporary);
    if (fd < 0)
        return system_file_error(path, errno);
    int error = fill_new_file(fd, bytes, mode);
    if (error == 0 && ::rename(temporary.constData(), QFile::encodeName(target).constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        return system_file_error(path, error);
    }
    return std::nullopt;
}

std::optional<File_Error> set_aside_file(const QString& path, QString* kept_as) {
    if (!name_taken(path))
        return std::nullopt;
    const QString base = path + QStringLiteral(".bad");
    for (int copy = 0; copy < max_set_aside_copies; ++copy) {
        const QString candidate = copy == 0 ? base : base + QString::number(copy);
        if (name_taken(candidate))
            continue;
        QFile file(path);
        if (file.rename(candidate)) {
            if (kept_as)
                *kept_as = candidate;
            return std::nullopt;
        }
        // Taken in the meantime: try the next name.
        if (name_taken(candidate))
            continue;
        return File_Error{.file = path,
                          .message = Message(u"cannot rename it to %1: %2",
                                             QFileInfo(candidate).fileName(),
                                             Message::verbatim(file.errorString()))};
    }
    return File_Error{.file = path,
                      .message = Message(u"%1 copies set aside before; remove some of them",
                                         max_set_aside_copies)};
}

} // namespace platform
