#pragma once

#include "scan/decode_environment.h"

#include <QDateTime>
#include <QLocale>

namespace scan_test {

// A fixed clock and the C locale, so texts do not depend on the machine.
inline scan::Decode_Environment fixed_environment(QLocale locale = QLocale::c()) {
    scan::Decode_Environment env;
    env.Now = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC); };
    env.Locale = locale;
    return env;
}

} // namespace scan_test
