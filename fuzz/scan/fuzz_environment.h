#pragma once

#include "scan/decode_environment.h"

// A fixed clock and the C locale: the targets depend on their input alone.
inline const scan::Decode_Environment& fuzz_environment() {
    static const scan::Decode_Environment env = [] {
        scan::Decode_Environment e;
        e.Now = [] { return QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC); };
        e.Locale = QLocale::c();
        return e;
    }();
    return env;
}
