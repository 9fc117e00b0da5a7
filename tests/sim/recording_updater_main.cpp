// Stands in for the updaters that come from the converter's maker and are not part of
// this system (the Ethernet updater and the DeviceNet model's serial updater). It writes
// down what it was given next to itself, in <its own path>.record: one argument per
// line after "args", how it found SIGXFSZ ("SIGXFSZ ignored" or "SIGXFSZ default"), then
// the job file of its folder as it found it ("job missing" when there is none). Exits 0.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>

int main(int argc, char** argv) {
    const QString self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    QByteArray record = "args " + QByteArray::number(argc - 1) + '\n';
    for (int i = 1; i < argc; ++i)
        record += QByteArray(argv[i]) + '\n';
    struct sigaction file_size_signal {};
    ::sigaction(SIGXFSZ, nullptr, &file_size_signal);
    record += file_size_signal.sa_handler == SIG_IGN ? "SIGXFSZ ignored\n" : "SIGXFSZ default\n";
    QFile job(QFileInfo(self).dir().filePath(QStringLiteral("Netload_Update.xml")));
    if (job.open(QIODevice::ReadOnly))
        record += "job\n" + job.readAll();
    else
        record += "job missing\n";
    QFile out(self + QStringLiteral(".record"));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(record) != record.size())
        return 1;
    return 0;
}
