#include "version_answer.h"

#include "platform/int_parse.h"

#include <QString>
#include <limits>

namespace shell {
namespace {

bool is_ascii_digit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// "major.minor" with a major of any length and exactly three minor digits.
int read_major_minor(QStringView v) {
    const qsizetype point = v.indexOf(u'.');
    if (point < 1 || v.size() - point - 1 != 3)
        return -1;
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (i != point && !is_ascii_digit(v[i]))
            return -1;
    }
    const auto major = platform::parse_int64(v.left(point));
    const auto minor = platform::parse_int64(v.mid(point + 1));
    if (!major || !minor)
        return -1;
    const std::int64_t value = *major * 1000 + *minor;
    return value > std::numeric_limits<int>::max() ? -1 : static_cast<int>(value);
}

} // namespace

int Conv_Version(QStringView Ver_str) {
    const qsizetype blank = Ver_str.indexOf(u' ');
    const QString v = platform::trim_blanks(blank < 0 ? Ver_str : Ver_str.mid(blank + 1));
    if (v.size() < 5)
        return -1;
    // The reading of the converters' own tools, which every existing answer relies on:
    // the second character (the point) is skipped.
    const QString joined = v.left(1) + v.mid(2, 3);
    if (const auto n = platform::parse_int32(joined))
        return *n;
    return read_major_minor(v);
}

bool answer_is_newer(QStringView answer, QStringView local_version) {
    const QString t = platform::trim_blanks(answer).toUpper();
    if (t.isEmpty() || t == u"VER. 0.000")
        return false;
    const int local = Conv_Version(local_version);
    const int offered = Conv_Version(platform::trim_blanks(answer));
    return local != -1 && offered != -1 && offered > local;
}

} // namespace shell
