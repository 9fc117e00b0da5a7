#include "ip_address.h"

#include "platform/int_parse.h"

#include <array>

namespace shell {
namespace {

// Takes the part before the first "." of `rest` (trimmed) and leaves the part after it
// (trimmed) in `rest`; false when `rest` holds no ".".
bool take_part(QString& rest, QString& part) {
    const qsizetype dot = rest.indexOf(u'.');
    if (dot < 0)
        return false;
    part = platform::trim_blanks(QStringView(rest).first(dot));
    rest = platform::trim_blanks(QStringView(rest).sliced(dot + 1));
    return true;
}

bool is_octet(const QString& part) {
    // A part that is no integer counts as 1000, outside every octet.
    const int value = platform::parse_int32(part).value_or(1000);
    return value >= 0 && value <= 255;
}

} // namespace

bool Split_IP_Address(const QString& text, QString& o1, QString& o2, QString& o3, QString& o4) {
    QString rest = platform::trim_blanks(text);
    if (!rest.contains(u'.'))
        return false;
    if (!take_part(rest, o1) || !take_part(rest, o2) || !take_part(rest, o3))
        return false;
    o4 = rest;
    const std::array parts{&o1, &o2, &o3, &o4};
    for (const QString* part : parts) {
        if (!is_octet(*part))
            return false;
    }
    return true;
}

} // namespace shell
