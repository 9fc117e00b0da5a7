#include "compare_file.h"

#include <QFile>

namespace updater {
namespace {

constexpr qint64 chunk = 200;

bool same_content(QFile& written, QFile& read_back) {
    while (!written.atEnd()) {
        const QByteArray a = written.read(chunk);
        if (a.isEmpty())
            return false; // unreadable
        if (read_back.read(a.size()) != a)
            return false; // differs, or the read-back ends early
    }
    return written.error() == QFileDevice::NoError;
}

} // namespace

bool Compare_File(const QString& written, const QString& read_back) {
    bool equal = false;
    {
        QFile w(written);
        QFile r(read_back);
        if (w.open(QIODevice::ReadOnly) && r.open(QIODevice::ReadOnly))
            equal = same_content(w, r);
    }
    QFile::remove(read_back);
    return equal;
}

} // namespace updater
