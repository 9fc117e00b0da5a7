#include "file_access.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Bounds the search for a free name, so that a folder full of set-aside copies gives an
// error rather than a long loop.
constexpr int max_set_aside_copies = 1000;

File_Error system_error(const QString& path, int error_number) {
    return File_Error{.file = path, .message = qt_error_string(error_number)};
}

File_Error too_large(const QString& path, qint64 max_bytes) {
    return File_Error{.file = path,
                      .message = QStringLiteral("the file is larger than %1 bytes").arg(max_bytes)};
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

} // namespace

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
        return too_large(path, max_bytes);
    // In steps, so that a small file never costs an allocation of the whole cap; the
    // file may grow between the size check and the read.
    constexpr qint64 read_step_bytes = 1024 * 1024;
    while (bytes.size() <= max_bytes) {
        const QByteArray part =
            file.read(std::min<qint64>(read_step_bytes, max_bytes + 1 - bytes.size()));
        if (part.isEmpty())
            break;
        bytes += part;
    }
    if (file.error() != QFileDevice::NoError) {
        bytes.clear();
        return File_Error{.file = path, .message = file.errorString()};
    }
    if (bytes.size() > max_bytes) {
        bytes.clear();
        return too_large(path, max_bytes);
    }
    return std::nullopt;
}

std::optional<File_Error> save_whole_file(const QString& path, const QByteArray& bytes,
                                          std::optional<QFileDevice::Permissions> permissions) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return File_Error{.file = path, .message = file.errorString()};
    if (permissions && !file.setPermissions(*permissions))
        return File_Error{.file = path, .message = file.errorString()};
    if (file.write(bytes) != bytes.size() || !file.commit())
        return File_Error{.file = path, .message = file.errorString()};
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
