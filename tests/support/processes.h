#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace test_support {

// Alive and not a zombie waiting to be reaped by whoever adopted it.
inline bool process_is_running(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype name_end = text.lastIndexOf(')');
    return name_end > 0 && text.size() > name_end + 2 && text[name_end + 2] != 'Z';
}

// Whether the process `pid` ignores the signal `number` (the SigIgn mask of its status).
inline bool ignores_signal(qint64 pid, int number) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (pid <= 0 || !status.open(QIODevice::ReadOnly))
        return false;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("SigIgn:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (number - 1)) & 1;
    }
    return false;
}

// Waits until the process `pid` (a child of ours or not) has ended, at most `limit`;
// true when it has.
inline bool wait_for_process_end(qint64 pid, std::chrono::milliseconds limit) {
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (fd < 0)
        return errno == ESRCH;
    pollfd p{fd, POLLIN, 0};
    const bool ended = ::poll(&p, 1, static_cast<int>(limit.count())) > 0;
    ::close(fd);
    return ended;
}

// Ends, when the test is over, a program that the test started, by its id.
struct Started_Program_Guard {
    qint64 pid = 0;
    ~Started_Program_Guard() {
        if (pid > 0)
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
};

// A program that runs until the test lets it end: dd copies one byte from a named pipe
// into a file and ends. The test holds the pipe open for writing, so the program never
// waits to open it, only for the byte.
class Held_Program {
public:
    explicit Held_Program(const QString& folder)
        : pipe_(folder + QStringLiteral("/hold.pipe")), out_(folder + QStringLiteral("/hold.out")) {
        const QByteArray name = QFile::encodeName(pipe_);
        if (::mkfifo(name.constData(), 0600) == 0)
            fd_ = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    }
    ~Held_Program() {
        release();
        if (fd_ >= 0)
            ::close(fd_);
    }
    Held_Program(const Held_Program&) = delete;
    Held_Program& operator=(const Held_Program&) = delete;

    bool ready() const { return fd_ >= 0; }
    static QString program() { return QStringLiteral("/bin/dd"); }
    QStringList arguments() const {
        return {QStringLiteral("if=") + pipe_, QStringLiteral("of=") + out_, QStringLiteral("bs=1"),
                QStringLiteral("count=1"), QStringLiteral("status=none")};
    }
    // Lets the program end; only the first call writes.
    void release() {
        if (fd_ >= 0 && !released_)
            released_ = ::write(fd_, "k", 1) == 1;
    }
    // The program took the byte and wrote it out, as it does when it runs to its end.
    bool ran_to_its_end() const {
        QFile out(out_);
        return out.open(QIODevice::ReadOnly) && out.readAll() == "k";
    }

private:
    QString pipe_;
    QString out_;
    int fd_ = -1;
    bool released_ = false;
};

} // namespace test_support
