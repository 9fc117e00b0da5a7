#pragma once

#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace updater_test {

// Guards a test whose window thread must never wait on the named pipe at `fifo` (nothing
// is done when something else stands there). Should
// the test still be running after a generous time, the watchdog opens the pipe's other
// end, again and again until dismissed, dropping whatever is written into it: an open
// or a read that waits on the pipe then returns, a write fails, and fired() tells the
// test, which fails instead of hanging.
class Fifo_Watchdog {
public:
    explicit Fifo_Watchdog(QString fifo, std::chrono::seconds patience = std::chrono::seconds(60))
        : fifo_(QFile::encodeName(fifo)) {
        thread_ = std::thread([this, patience] { watch(patience); });
    }
    ~Fifo_Watchdog() {
        {
            std::lock_guard lock(mutex_);
            dismissed_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    Fifo_Watchdog(const Fifo_Watchdog&) = delete;
    Fifo_Watchdog& operator=(const Fifo_Watchdog&) = delete;

    bool fired() const {
        std::lock_guard lock(mutex_);
        return fired_;
    }

private:
    void watch(std::chrono::seconds patience) {
        std::unique_lock lock(mutex_);
        if (changed_.wait_for(lock, patience, [this] { return dismissed_; }))
            return;
        fired_ = true;
        std::signal(SIGPIPE, SIG_IGN); // a writer left alone fails rather than ends the run
        while (!dismissed_) {
            lock.unlock();
            // Read and write at once never waits, and counts as both ends of the pipe.
            struct stat info {};
            const bool pipe = ::stat(fifo_.constData(), &info) == 0 && S_ISFIFO(info.st_mode);
            const int fd = pipe ? ::open(fifo_.constData(), O_RDWR | O_NONBLOCK) : -1;
            if (fd >= 0) {
                char drop[4096];
                while (::read(fd, drop, sizeof drop) > 0) {
                }
                ::close(fd); // a reader that was let in now sees the end of the file
            }
            lock.lock();
            changed_.wait_for(lock, std::chrono::milliseconds(100), [this] { return dismissed_; });
        }
    }

    const QByteArray fifo_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool dismissed_ = false;
    bool fired_ = false;
    std::thread thread_;
};

} // namespace updater_test
