#pragma once

#include "scan/fixed_text.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <array>
#include <cstddef>
#include <functional>

namespace scan {

// The local date and time now. The offset from UTC is read from the system once a
// minute (zone changes fall on whole minutes), so a call costs no file access; the
// result carries that offset.
QDateTime local_clock_now();

// What the decoders take from their surroundings: the clock that stamps each record
// and the locale whose short date, time and decimal separator the texts use. Tests
// pass a fixed clock and locale.
struct Decode_Environment {
    std::function<QDateTime()> Now = local_clock_now;
    QLocale Locale = QLocale::system();
};

// The date and time texts with which a record is stamped.
QString record_date_text(const QLocale& locale, const QDateTime& when);
QString record_time_text(const QLocale& locale, const QDateTime& when);

// Both texts, as the two functions above give them. The last texts of each thread are
// kept with their locale, date and second, so the telegrams of one second share them.
struct Stamp_Texts {
    QString date;
    QString time;
};
Stamp_Texts record_stamp_texts(const QLocale& locale, const QDateTime& when);

// Writes values as value_text does for one locale, whose signs it reads once.
class Value_Format {
public:
    explicit Value_Format(const QLocale& locale);
    // The format of locale, read once per thread for the locale last asked for.
    static Value_Format of(const QLocale& locale);
    QString text(double value) const;
    // The same text, in the shared block of texts.
    QString text(double value, Shared_Texts& texts) const;

    // The longest text: a sign, 15 digits, a separator, an exponent sign and three
    // exponent digits, or "0.0000" and 15 digits, with signs of up to 8 units.
    static constexpr std::size_t Max_Text = 64;

private:
    // One sign of the locale, in UTF-16.
    struct Sign {
        std::array<char16_t, 8> units{};
        std::size_t size = 0;
    };
    static bool read_sign(const QString& text, Sign& sign);
    // Writes the text of value to out (Max_Text units) for a locale with plain
    // digits; returns its length.
    std::size_t write(double value, char16_t* out) const;

    QLocale locale_;    // for a locale whose digits are not 0..9
    bool plain_digits_; // digits 0..9 and signs that fit Sign
    Sign decimal_;
    Sign minus_;
    Sign plus_;
    Sign exponential_;
};

// A value in general floating-point form with 15 significant digits, the locale's
// decimal separator and no group separators.
QString value_text(const QLocale& locale, double value);

} // namespace scan
