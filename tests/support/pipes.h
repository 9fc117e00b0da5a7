#pragma once

#include <QFile>
#include <QString>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace test_support {

// Makes a named pipe at `path`: a reader that opens it waits for a writer.
inline bool make_fifo(const QString& path) {
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// Runs `read` on a thread of its own and returns its result. Should `read` still be
// waiting on the pipe at `fifo` after a generous time, the pipe's other end is opened and
// closed so that it returns, and `blocked` is set: the test then fails instead of
// hanging. The wait ends as soon as `read` does.
template <class Read> auto run_beside_fifo(const QString& fifo, Read read, bool& blocked) {
    using namespace std::chrono_literals;
    auto done = std::async(std::launch::async, std::move(read));
    blocked = false;
    while (done.wait_for(60s) == std::future_status::timeout) {
        blocked = true;
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    return done.get();
}

} // namespace test_support
