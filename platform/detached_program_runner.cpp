#include "detached_program_runner.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <memory>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {

// Why the file cannot be run; empty when it looks runnable.
Message refusal(const QString& program) {
    const QFileInfo info(program);
    if (!info.isAbsolute())
        return Message(u"The program path is not absolute.");
    if (!info.exists())
        return Message(u"The program file does not exist.");
    if (!info.isFile() || !info.isExecutable())
        return Message(u"The program file is not executable.");
    return {};
}

// A descriptor that turns readable when the process ends; -1 with errno set when it
// cannot be had (ESRCH: the process is already gone).
int open_process_fd(qint64 pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
#else
    errno = ENOSYS;
    return -1;
#endif
}

bool process_exists(qint64 pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

bool fd_readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

Run_Outcome wait_for_end(qint64 pid, std::chrono::milliseconds max_wait) {
    const int fd = open_process_fd(pid);
    if (fd < 0 && errno == ESRCH)
        return Run_Outcome::Ended;

    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    std::unique_ptr<QSocketNotifier> notifier;
    QTimer poller;
    if (fd >= 0) {
        notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    } else {
        // Kernels without process descriptors: look again every 10 ms.
        QObject::connect(&poller, &QTimer::timeout, &loop, [&loop, pid] {
            if (!process_exists(pid))
                loop.quit();
        });
        poller.start(10);
    }
    deadline.start(std::max(max_wait, std::chrono::milliseconds(0)));
    loop.exec();

    const bool ended = fd >= 0 ? fd_readable(fd) : !process_exists(pid);
    notifier.reset();
    if (fd >= 0)
        ::close(fd);
    return ended ? Run_Outcome::Ended : Run_Outcome::Still_Running;
}

} // namespace

Run_Result Detached_Program_Runner::start_and_wait(const QString& program,
                                                   const QStringList& arguments,
                                                   std::chrono::milliseconds max_wait) {
    Run_Result result;
    result.error = refusal(program);
    if (!result.error.isEmpty())
        return result;

    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    qint64 pid = 0;
    if (!process.startDetached(&pid) || pid <= 0) {
        result.error = Message::verbatim(process.errorString());
        return result;
    }
    result.pid = pid;
    result.outcome = wait_for_end(pid, max_wait);
    return result;
}

} // namespace platform
