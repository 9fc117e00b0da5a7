#pragma once

#include <QFile>
#include <QString>

#include <csignal>
#include <sys/types.h>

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

// Ends, when the test is over, a program that the test started, by its id.
struct Started_Program_Guard {
    qint64 pid = 0;
    ~Started_Program_Guard() {
        if (pid > 0)
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
};

} // namespace test_support
