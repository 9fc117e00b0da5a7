#pragma once

#include <QDateTime>
#include <QString>

namespace updater {

inline const QString Firmware_Readback_Prefix = QStringLiteral("USB");
inline const QString Project_Readback_Prefix = QStringLiteral("ParGen_");

// `folder`/`prefix` followed by year, month, day, hour, minute, second and millisecond
// of `when`, each in decimal without leading zeros, then ".b79".
QString readback_file_name(const QString& folder, const QString& prefix, const QDateTime& when);

} // namespace updater
