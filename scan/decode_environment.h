#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <functional>

namespace scan {

// What the decoders take from their surroundings: the clock that stamps each record
// and the locale whose short date, time and decimal separator the texts use. Tests
// pass a fixed clock and locale.
struct Decode_Environment {
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
    QLocale Locale = QLocale::system();
};

// The date and time texts with which a record is stamped.
QString record_date_text(const QLocale& locale, const QDateTime& when);
QString record_time_text(const QLocale& locale, const QDateTime& when);

// A value in general floating-point form with 15 significant digits, the locale's
// decimal separator and no group separators.
QString value_text(const QLocale& locale, double value);

} // namespace scan
