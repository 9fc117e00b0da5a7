#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace test_support {

// In a child process (run_in_child): a small file system of its own (a tmpfs of `size`,
// in the mount option's words, mounted with `flags` such as MS_NOEXEC) in place of
// `folder`, seen by this process alone. False where the system does not allow it.
inline bool mount_small_file_system(const QString& folder, const char* size = "512k",
                                    unsigned long flags = 0) {
    const QByteArray options = QByteArray("size=") + size;
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", flags,
                   options.constData()) == 0;
}

// Fills the file system of `path` with the file `path` until `free_bytes` are left (a
// whole number of pages on a tmpfs).
inline bool fill_file_system(const QString& path, off_t free_bytes) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray chunk(65536, 'f');
    off_t size = 0;
    for (;;) {
        const ssize_t written = ::write(fd, chunk.constData(), chunk.size());
        if (written <= 0)
            break;
        size += written;
    }
    const bool full = errno == ENOSPC && ::ftruncate(fd, size - free_bytes) == 0;
    ::close(fd);
    return full;
}

} // namespace test_support
