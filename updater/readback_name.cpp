#include "readback_name.h"

#include "platform/paths.h"

namespace updater {

QString readback_file_name(const QString& folder, const QString& prefix, const QDateTime& when) {
    const QDate d = when.date();
    const QTime t = when.time();
    QString name = prefix;
    for (const int part :
         {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()})
        name += QString::number(part);
    name += QStringLiteral(".b79");
    return platform::join_path({folder, name});
}

} // namespace updater
