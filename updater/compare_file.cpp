#include "compare_file.h"

#include "platform/file_access.h"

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
        QFile w;
        QFile r;
        if (!platform::open_regular_file(written, w) && !platform::open_regular_file(read_back, r))
            equal = same_content(w, r);
    }
    QFile::remove(read_back);
    return equal;
}

} // namespace updater
