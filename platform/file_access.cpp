#include "file_access.h"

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

File_Error system_error(const QString& path, int error_number) {
    return File_Error{.file = path, .message = qt_error_string(error_number)};
}

QString size_text(qint64 bytes) {
    constexpr qint64 kib = 1024;
    constexpr qint64 mib = kib * kib;
    if (bytes >= mib && bytes % mib == 0)
        return QStringLiteral("%1 MiB (%2 bytes)").arg(bytes / mib).arg(bytes);
    if (bytes >= kib && bytes % kib == 0)
        return QStringLiteral("%1 KiB (%2 bytes)").arg(bytes / kib).arg(bytes);
    return QStringLiteral("%1 bytes").arg(bytes);
}

// Opens without waiting for a writer (a pipe) or a carrier (a line), then keeps the
// descriptor only for a regular file.
int open_regular(const QString& path, std::optional<File_Error>& error) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = system_error(path, errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = system_error(path, errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        error = File_Error{.file = path, .message = QStringLiteral("not a regular file")};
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

// A new file of a free name beside `target`, open for writing; -1 with errno set when
// none can be made.
int create_beside(const QString& target, mode_t mode, QByteArray& name) {
    const QByteArray base = QFile::encodeName(target) + '.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = base + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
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

// The temporary file of one save: removed unless it took the place of the file.
class Temporary_File {
public:
    Temporary_File(const QString& target, mode_t mode) : fd_(create_beside(target, mode, name_)) {}
    ~Temporary_File() {
        if (fd_ >= 0)
            ::close(fd_);
        if (!renamed_ && !name_.isEmpty())
            ::unlink(name_.constData());
    }
    Temporary_File(const Temporary_File&) = delete;
    Temporary_File& operator=(const Temporary_File&) = delete;

    int fd() const { return fd_; }
    // Closes the file; false with errno set when the system reports a failure then.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    bool rename_to(const QString& target) {
        renamed_ = ::rename(name_.constData(), QFile::encodeName(target).constData()) == 0;
        return renamed_;
    }

private:
    QByteArray name_;
    int fd_;
    bool renamed_ = false;
};

} // namespace

File_Error file_too_large(const QString& path, qint64 max_bytes) {
    return File_Error{.file = path,
                      .message = QStringLiteral("the file is larger than %1, the most that is "
                                                "read of it")
                                     .arg(size_text(max_bytes))};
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
        return File_Error{.file = path, .message = file.errorString()};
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
        const qint64 step = std::min<qint64>(read_step_bytes, max_bytes + 1 - filled);
        bytes.resize(filled + step);
        const qint64 got = file.read(bytes.data() + filled, step);
        bytes.resize(filled + std::max<qint64>(got, 0));
        if (got <= 0)
            break;
    }
    if (file.error() != QFileDevice::NoError) {
        bytes.clear();
        return File_Error{.file = path, .message = file.errorString()};
    }
    if (bytes.size() > max_bytes) {
        bytes.clear();
        return file_too_large(path, max_bytes);
    }
    return std::nullopt;
}

std::optional<File_Error> save_whole_file(const QString& path, const QByteArray& bytes,
                                          std::optional<QFileDevice::Permissions> permissions) {
    const QString target = save_target(path);
    struct stat old {};
    const bool replaces = ::stat(QFile::encodeName(target).constData(), &old) == 0;
    if (replaces && S_ISDIR(old.st_mode))
        return system_error(path, EISDIR);
    if (replaces && !S_ISREG(old.st_mode))
        return File_Error{.file = path, .message = QStringLiteral("not a regular file")};
    // A new file takes the default permissions (the umask applies); otherwise the file is
    // made for its owner alone until it has the permissions it keeps or is given.
    const bool set_mode = replaces || permissions.has_value();
    Temporary_File file(target, set_mode ? S_IRUSR | S_IWUSR : 0666);
    if (file.fd() < 0)
        return system_error(path, errno);
    const mode_t mode = permissions ? mode_bits(*permissions) : old.st_mode & 07777;
    if (set_mode && ::fchmod(file.fd(), mode) != 0)
        return system_error(path, errno);
    if (!write_all(file.fd(), bytes))
        return system_error(path, errno);
    // A file system that cannot flush a file (EINVAL) has nothing more to report.
    if (::fdatasync(file.fd()) != 0 && errno != EINVAL)
        return system_error(path, errno);
    if (!file.close())
        return system_error(path, errno);
    if (!file.rename_to(target))
        return system_error(path, errno);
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
                          .message = QStringLiteral("cannot rename it to %1: %2")
                                         .arg(QFileInfo(candidate).fileName(), file.errorString())};
    }
    return File_Error{.file = path,
                      .message = QStringLiteral("%1 copies set aside before; remove some of them")
                                     .arg(max_set_aside_copies)};
}

} // namespace platform
