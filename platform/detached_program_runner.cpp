#include "detached_program_runner.h"

#include "platform/process_setup.h"
#include "platform/system_cause.h"
#include "platform/text_codec.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

struct Refusal {
    Message error; // empty when the file looks runnable
    Start_Failure failure = Start_Failure::None;
    QString loader;
};

// Whether the file lies on a file system mounted noexec, where no program runs whatever
// its mode says.
bool on_noexec_mount(const QString& program) {
    struct statvfs fs {};
    return ::statvfs(QFile::encodeName(program).constData(), &fs) == 0 &&
           (fs.f_flag & ST_NOEXEC) != 0;
}

// Why the file cannot be run.
Refusal refusal(const QString& program) {
    const QFileInfo info(program);
    if (!info.isAbsolute())
        return {Message(u"The program path is not absolute."), Start_Failure::Other, {}};
    if (!info.exists())
        return {Message(u"The program file does not exist."), Start_Failure::Missing, {}};
    if (info.isDir())
        return {Message(u"This is a folder, not a program file."), Start_Failure::Not_A_File, {}};
    if (!info.isFile())
        return {Message(u"This is not a regular file, so it is no program."),
                Start_Failure::Not_A_File,
                {}};
    if (on_noexec_mount(program))
        return {Message(u"The program file lies on a file system mounted with the option noexec, "
                        u"on which no program may run."),
                Start_Failure::No_Exec_Mount,
                {}};
    if (!info.isExecutable())
        return {Message(u"The program file is not executable."), Start_Failure::Not_Executable, {}};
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

// The interpreter a script names on its first line ("#!" and a path), as the kernel reads
// it; empty for a file that is no script.
QByteArray script_interpreter(const QString& program) {
    QFile file(program);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(256);
    if (!head.startsWith("#!"))
        return {};
    const qsizetype end = head.indexOf('\n');
    const QByteArray line = head.mid(2, end < 0 ? -1 : end - 2);
    qsizetype from = 0;
    while (from < line.size() && (line[from] == ' ' || line[from] == '\t'))
        ++from;
    qsizetype to = from;
    while (to < line.size() && line[to] != ' ' && line[to] != '\t')
        ++to;
    return line.mid(from, to - from);
}

// The loader (program interpreter) that an ELF program names in its PT_INTERP header, as
// the kernel reads it; empty for a file that is no ELF program or names none. Every offset
// and length of the file is checked before it is used.
QByteArray elf_loader(const QString& program) {
    QFile file(program);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    constexpr qint64 most_read = 64 * 1024; // headers and loader name lie near the start
    const QByteArray head = file.read(most_read);
    if (head.size() < 52 || !head.startsWith("\x7F"
                                             "ELF"))
        return {};
    const bool is_64 = head[4] == 2;
    const bool big_endian = head[5] == 2;
    if ((head[4] != 1 && !is_64) || (head[5] != 1 && !big_endian) || (is_64 && head.size() < 64))
        return {};
    const auto number = [&](qint64 at, int bytes) -> std::optional<quint64> {
        if (at < 0 || at + bytes > head.size())
            return std::nullopt;
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i) {
            const auto byte = static_cast<quint8>(head[at + (big_endian ? i : bytes - 1 - i)]);
            value = (value << 8) | byte;
        }
        return value;
    };
    const int word = is_64 ? 8 : 4;
    const std::optional<quint64> table = number(is_64 ? 32 : 28, word);
    const std::optional<quint64> entry_size = number(is_64 ? 54 : 42, 2);
    const std::optional<quint64> entries = number(is_64 ? 56 : 44, 2);
    if (!table || !entry_size || !entries || *table > quint64(head.size()) ||
        *entry_size < quint64(is_64 ? 56 : 32))
        return {};
    constexpr quint64 PT_INTERP_TYPE = 3;
    for (quint64 i = 0; i < *entries; ++i) {
        const quint64 at = *table + i * *entry_size;
        if (at + *entry_size > quint64(head.size()))
            return {};
        const auto from = static_cast<qint64>(at);
        if (number(from, 4) != PT_INTERP_TYPE)
            continue;
        const std::optional<quint64> offset = number(from + (is_64 ? 8 : 4), word);
        const std::optional<quint64> size = number(from + (is_64 ? 32 : 16), word);
        if (!offset || !size || *size == 0 || *size > 4096 || *offset > quint64(head.size()) ||
            *offset + *size > quint64(head.size()))
            return {};
        QByteArray name = head.mid(static_cast<qsizetype>(*offset), static_cast<qsizetype>(*size));
        const qsizetype end = name.indexOf('\0');
        return end < 0 ? name : name.left(end);
    }
    return {};
}

// A name shown in a message: control characters, such as the carriage return of a script
// written with Windows line ends, are written as \xHH so that they can be seen.
QString visible_name(const QByteArray& name) {
    QString out;
    for (const QChar c : from_utf8(name)) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\x") +
                   QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
        else
            out += c;
    }
    return out;
}

// Why exec refused the program. The file is there (refusal checked it), so "No such file
// or directory" means that what it needs to run is missing: the interpreter its first
// line names, or the loader of a program made for another system.
Refusal exec_failure(const QString& program, int error_number) {
    if (error_number == ENOEXEC)
        return {system_cause(error_number), Start_Failure::Not_A_Program, {}};
    if (error_number != ENOENT)
        return {system_cause(error_number), Start_Failure::Other, {}};
    const QByteArray interpreter = script_interpreter(program);
    if (interpreter.isEmpty()) {
        const QByteArray loader = elf_loader(program);
        if (loader.isEmpty())
            return {Message(u"The program file is there, but the loader it needs to run is "
                            u"missing: the program may be made for another system."),
                    Start_Failure::Loader_Missing,
                    {}};
        return {Message(u"The program file is there, but the loader it needs to run, %1, is "
                        u"missing: the program may be made for another system.",
                        visible_name(loader)),
                Start_Failure::Loader_Missing, visible_name(loader)};
    }
    if (QFileInfo::exists(from_utf8(interpreter)))
        return {Message(u"The program file names %1 as its interpreter on its first line; that "
                        u"program, or the loader it needs, is missing.",
                        visible_name(interpreter)),
                Start_Failure::Interpreter_Missing,
                {}};
    return {Message(u"The program file names %1 as its interpreter on its first line, and there "
                    u"is no such file.",
                    visible_name(interpreter)),
            Start_Failure::Interpreter_Missing,
            {}};
}

// What the two started processes tell the caller through the pipe: the started program's
// id, or the errno of the step that failed.
struct Start_Report {
    pid_t pid = 0;
    int error = 0;
};

[[noreturn]] void report_and_exit(int pipe_end, Start_Report report, int status) {
    [[maybe_unused]] const ssize_t written = ::write(pipe_end, &report, sizeof report);
    ::_exit(status);
}

// Starts the program as the grandchild of this process, in a session of its own: the
// child in between ends at once and is reaped here, so the program is adopted by the
// system and leaves no zombie. Only async-signal-safe calls run between fork and exec.
Start_Report start_detached(const QString& program, const QStringList& arguments,
                            const std::vector<int>& kept) {
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> encoded{path};
    for (const QString& argument : arguments)
        encoded.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return {0, errno};
    const pid_t middle = ::fork();
    const int fork_error = errno;
    if (middle == 0) {
        ::close(ends[0]);
        ::setsid();
        const pid_t started = ::fork();
        if (started < 0)
            report_and_exit(ends[1], {0, errno}, 1);
        if (started > 0)
            report_and_exit(ends[1], {started, 0}, 0);
        restore_process_defaults();
        for (const int fd : kept)
            ::fcntl(fd, F_SETFD, 0);
        ::execv(path.constData(), argv.data());
        report_and_exit(ends[1], {0, errno}, 127);
    }
    ::close(ends[1]);
    Start_Report result;
    if (middle < 0) {
        result.error = fork_error;
    } else {
        // Both reports, until exec or the end of both children closes the pipe.
        Start_Report report;
        for (;;) {
            const ssize_t got = ::read(ends[0], &report, sizeof report);
            if (got < 0 && errno == EINTR)
                continue;
            if (got != sizeof report)
                break;
            if (report.pid > 0)
                result.pid = report.pid;
            if (report.error != 0)
                result.error = report.error;
        }
        while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(ends[0]);
    if (result.error != 0)
        result.pid = 0;
    else if (result.pid <= 0)
        result.error = ECHILD;
    return result;
}

} // namespace

Run_Result Detached_Program_Runner::start_and_wait(const QString& program,
                                                   const QStringList& arguments,
                                                   std::chrono::milliseconds max_wait,
                                                   const Start_Hold& hold) {
    Run_Result result;
    if (Refusal refused = refusal(program); !refused.error.isEmpty()) {
        result.error = refused.error;
        result.failure = refused.failure;
        return result;
    }

    const Start_Report started = start_detached(program, arguments, hold.descriptors);
    if (started.error != 0) {
        const Refusal refused = exec_failure(program, started.error);
        result.error = refused.error;
        result.failure = refused.failure;
        result.loader = refused.loader;
        return result;
    }
    result.failure = Start_Failure::None;
    result.pid = started.pid;
    if (hold.started)
        hold.started(started.pid);
    result.outcome = wait_for_end(started.pid, max_wait);
    return result;
}

} // namespace platform
