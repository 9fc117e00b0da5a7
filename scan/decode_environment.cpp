#include "scan/decode_environment.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>

namespace scan {

QDateTime local_clock_now() {
    // Turning a UTC time into local time reads the zone file each time; the offset it
    // gives changes only on whole minutes, so it is kept for the minute it was read in.
    struct Cached_Offset {
        std::mutex mutex;
        std::int64_t minute = -1;
        int seconds = 0;
    };
    static Cached_Offset cache;
    const std::int64_t ms = QDateTime::currentMSecsSinceEpoch();
    const std::int64_t minute = ms >= 0 ? ms / 60000 : (ms - 59999) / 60000;
    int offset;
    {
        std::lock_guard guard(cache.mutex);
        if (cache.minute != minute) {
            cache.seconds = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).offsetFromUtc();
            cache.minute = minute;
        }
        offset = cache.seconds;
    }
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, offset);
}

namespace {

QString time_format(const QLocale& locale) {
    // The long time format with seconds, without the zone name that Qt adds to it.
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

} // namespace

QString record_date_text(const QLocale& locale, const QDateTime& when) {
    return locale.toString(when.date(), QLocale::ShortFormat);
}

QString record_time_text(const QLocale& locale, const QDateTime& when) {
    return locale.toString(when.time(), time_format(locale));
}

Stamp_Texts record_stamp_texts(const QLocale& locale, const QDateTime& when) {
    struct Last_Texts {
        std::optional<QLocale> locale;
        QString time_format;
        bool whole_seconds = true; // the format shows no milliseconds
        std::optional<QDate> date;
        QString date_text;
        std::optional<QTime> time;
        QString time_text;
    };
    thread_local Last_Texts last;
    if (last.locale != locale) {
        last = Last_Texts{};
        last.locale = locale;
        last.time_format = time_format(locale);
        last.whole_seconds = !last.time_format.contains(QLatin1Char('z'));
    }
    const QDate date = when.date();
    if (last.date != date) {
        last.date_text = locale.toString(date, QLocale::ShortFormat);
        last.date = date;
    }
    QTime time = when.time();
    if (last.whole_seconds && time.isValid())
        time = QTime(time.hour(), time.minute(), time.second());
    if (last.time != time) {
        last.time_text = locale.toString(when.time(), last.time_format);
        last.time = time;
    }
    return {last.date_text, last.time_text};
}

namespace {

constexpr int Significant = 15;

// The digits of significant_digits without a shortest-form search, for a magnitude from
// 1e-4 to below 1e15. Scaled by an exact power of ten into [1e14, 1e15), the product is
// off the exact one by at most half its ulp: 1/16 at most, 1/128 near 1e14. Rounding it
// to a whole number gives the rounded digits unless its fraction lies near one half (a
// possible tie, left to the exact search) or it lies just below 1e15, where the exact
// product may round into the next decade. Just above 1e14 either decade gives the same
// digits: an exact product below 1e14 by less than 1/128 rounds up to it. False when it
// cannot tell.
bool scaled_digits(double magnitude, char (&digits)[Significant], int& exponent) {
    // 10^k for k = 0..18, each a double without rounding.
    static constexpr double Exact_Power[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                             1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                             1e14, 1e15, 1e16, 1e17, 1e18};
    // The doubles nearest to 10^e for e = -4..14; a wrong guess of e is caught below.
    static constexpr double Decade[] = {1e-4, 1e-3, 1e-2, 1e-1, 1e0,  1e1,  1e2,  1e3,  1e4, 1e5,
                                        1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14};
    if (!(magnitude >= 1e-4 && magnitude < 1e15))
        return false;
    int e = 14;
    while (e > -4 && magnitude < Decade[e + 4])
        --e;
    const double scaled = magnitude * Exact_Power[14 - e];
    if (!(scaled >= 1e14 && scaled < 1e15 - 1))
        return false;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole; // exact below 2^53
    if (fraction > 0.375 && fraction < 0.625)
        return false;
    auto n = static_cast<std::uint64_t>(whole) + (fraction >= 0.5 ? 1 : 0);
    if (n >= 1'000'000'000'000'000ULL)
        return false;
    for (int i = Significant - 1; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    exponent = e;
    return true;
}

// The first Significant decimal digits of magnitude (finite, above zero) and the
// decimal exponent of the first one. The locale's formatting rounds a value that lies
// exactly halfway away from zero, where std::to_chars rounds it to even: such a value
// is found from its exact expansion and rounded up here.
int significant_digits(double magnitude, char (&digits)[Significant]) {
    if (int exponent = 0; scaled_digits(magnitude, digits, exponent))
        return exponent;
    // The shortest digits that read back as the value lie closer to it than half a unit
    // of the 15th digit (for a normal double, whose ulp is below 1e-15 of it): when
    // there are at most 15 of them, they are the rounded digits, and no tie is possible.
    if (magnitude >= std::numeric_limits<double>::min()) {
        char shortest[32];
        const auto s = std::to_chars(std::begin(shortest), std::end(shortest), magnitude,
                                     std::chars_format::scientific);
        char* const se = std::find(shortest, s.ptr, 'e');
        const auto count = se - shortest - (se - shortest > 1 ? 1 : 0);
        if (count <= Significant) {
            int exponent = 0;
            std::from_chars(se + (se[1] == '+' ? 2 : 1), s.ptr, exponent);
            std::fill(std::begin(digits), std::end(digits), '0');
            digits[0] = shortest[0];
            if (count > 1)
                std::copy_n(shortest + 2, count - 1, digits + 1);
            return exponent;
        }
    }
    // d.dddddddddddddddde+ddd: 17 digits show whether the 15-digit cut may be a tie.
    char wide[32];
    const auto w = std::to_chars(std::begin(wide), std::end(wide), magnitude,
                                 std::chars_format::scientific, Significant + 1);
    const char* e = std::find(wide, w.ptr, 'e');
    int exponent = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), w.ptr, exponent);
    bool tie = wide[Significant + 1] == '5' && wide[Significant + 2] == '0';
    if (tie) {
        // A double's exact expansion has at most 767 significant digits.
        char exact[800];
        const auto x = std::to_chars(std::begin(exact), std::end(exact), magnitude,
                                     std::chars_format::scientific, 780);
        char* const xe = std::find(exact, x.ptr, 'e');
        tie = std::all_of(exact + Significant + 2, xe, [](char c) { return c == '0'; });
    }
    if (tie) {
        digits[0] = wide[0];
        std::copy_n(wide + 2, Significant - 1, digits + 1);
        int at = Significant - 1;
        while (at >= 0 && digits[at] == '9')
            digits[at--] = '0';
        if (at >= 0) {
            ++digits[at];
        } else {
            digits[0] = '1';
            ++exponent;
        }
        return exponent;
    }
    char narrow[32];
    const auto n = std::to_chars(std::begin(narrow), std::end(narrow), magnitude,
                                 std::chars_format::scientific, Significant - 1);
    const char* ne = std::find(narrow, n.ptr, 'e');
    std::from_chars(ne + (ne[1] == '+' ? 2 : 1), n.ptr, exponent);
    digits[0] = narrow[0];
    std::copy_n(narrow + 2, Significant - 1, digits + 1);
    return exponent;
}

} // namespace

bool Value_Format::read_sign(const QString& text, Sign& sign) {
    if (text.size() > static_cast<qsizetype>(sign.units.size()))
        return false;
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), text.size(), sign.units.begin());
    sign.size = static_cast<std::size_t>(text.size());
    return true;
}

Value_Format::Value_Format(const QLocale& locale) : locale_(locale) {
    locale_.setNumberOptions(QLocale::OmitGroupSeparator);
    plain_digits_ =
        locale_.zeroDigit() == QLatin1String("0") && read_sign(locale_.decimalPoint(), decimal_) &&
        read_sign(locale_.negativeSign(), minus_) && read_sign(locale_.positiveSign(), plus_) &&
        read_sign(locale_.exponential(), exponential_);
}

Value_Format Value_Format::of(const QLocale& locale) {
    struct Last_Format {
        QLocale locale;
        Value_Format format;
    };
    thread_local std::optional<Last_Format> last;
    if (!last || last->locale != locale)
        last.emplace(Last_Format{locale, Value_Format(locale)});
    return last->format;
}

QString Value_Format::text(double value) const {
    if (!plain_digits_)
        return locale_.toString(value, 'g', Significant);
    char16_t out[Max_Text];
    return QStringView(out, static_cast<qsizetype>(write(value, out))).toString();
}

QString Value_Format::text(double value, Shared_Texts& texts) const {
    if (!plain_digits_)
        return locale_.toString(value, 'g', Significant);
    char16_t out[Max_Text];
    return texts.text(QStringView(out, static_cast<qsizetype>(write(value, out))));
}

std::size_t Value_Format::write(double value, char16_t* out) const {
    std::size_t size = 0;
    const auto put_sign = [&](const Sign& s) {
        std::copy_n(s.units.begin(), s.size, out + size);
        size += s.size;
    };
    const auto put_ascii = [&](const char* text, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            out[size++] = static_cast<char16_t>(text[i]);
    };
    if (std::isnan(value)) {
        put_ascii("nan", 3);
        return size;
    }
    if (value == 0) {
        out[size++] = u'0'; // negative zero too
        return size;
    }
    if (value < 0)
        put_sign(minus_);
    if (std::isinf(value)) {
        put_ascii("inf", 3);
        return size;
    }
    const double magnitude = std::fabs(value);
    if (magnitude < 1e15 && magnitude == std::trunc(magnitude)) {
        // A whole number of at most 15 digits is written whole.
        char whole[16];
        const auto w =
            std::to_chars(std::begin(whole), std::end(whole), static_cast<std::int64_t>(magnitude));
        put_ascii(whole, static_cast<std::size_t>(w.ptr - whole));
        return size;
    }
    char digits[Significant];
    const int exponent = significant_digits(magnitude, digits);
    int count = Significant;
    while (count > 1 && digits[count - 1] == '0')
        --count;

    if (exponent < -4 || exponent >= Significant) {
        put_ascii(digits, 1);
        if (count > 1) {
            put_sign(decimal_);
            put_ascii(digits + 1, static_cast<std::size_t>(count - 1));
        }
        put_sign(exponential_);
        put_sign(exponent < 0 ? minus_ : plus_);
        char power[4];
        const auto p = std::to_chars(std::begin(power), std::end(power), std::abs(exponent));
        if (p.ptr - power < 2)
            out[size++] = u'0';
        put_ascii(power, static_cast<std::size_t>(p.ptr - power));
    } else if (exponent >= 0) {
        const int whole = exponent + 1;
        put_ascii(digits, static_cast<std::size_t>(std::min(whole, count)));
        for (int i = count; i < whole; ++i)
            out[size++] = u'0';
        if (count > whole) {
            put_sign(decimal_);
            put_ascii(digits + whole, static_cast<std::size_t>(count - whole));
        }
    } else {
        out[size++] = u'0';
        put_sign(decimal_);
        for (int i = -1; i > exponent; --i)
            out[size++] = u'0';
        put_ascii(digits, static_cast<std::size_t>(count));
    }
    return size;
}

QString value_text(const QLocale& locale, double value) {
    return Value_Format(locale).text(value);
}

} // namespace scan
