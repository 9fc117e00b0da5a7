/*
 * Accepts or refuses a single path part by a chain of checks: empty and dot names, then
 * characters, then the two ends, then device names. The first check that fails refuses the name.
 */
#include "file_names.h"

#include "platform/xml_text.h"

#include <QLatin1StringView>
#include <array>

namespace platform {
namespace {

constexpr std::array<QLatin1StringView, 4> device_names = {
    QLatin1StringView("CON"), QLatin1StringView("PRN"), QLatin1StringView("AUX"),
    QLatin1StringView("NUL")};
constexpr std::array<QLatin1StringView, 2> numbered_device_names = {QLatin1StringView("COM"),
                                                                    QLatin1StringView("LPT")};

bool is_device_name(QStringView name) {
    for (const QLatin1StringView device : device_names) {
        if (name.compare(device, Qt::CaseInsensitive) == 0)
            return true;
    }
    // Exactly four characters ending in 1 to 9: COM1 goes on to the prefix test, while COM0 and
    // COM10 are not device names here. The size is tested first, so name[3] and first(3) stay
    // within the name.
    if (name.size() != 4 || name[3] < u'1' || name[3] > u'9')
        return false;
    for (const QLatin1StringView device : numbered_device_names) {
        if (name.first(3).compare(device, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool has_refused_character(QStringView name) {
    constexpr QStringView refused = u"/\\<>:\"|?*";
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control || refused.contains(c))
            return true;
    }
    // The settings file and the project files carry the name.
    return !is_xml_text(name);
}

} // namespace

bool is_valid_file_name(QStringView name) {
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    if (has_refused_character(name))
        return false;
    // front() and back() need at least one character, which the empty test above ensures.
    if (name.front() == u' ' || name.back() == u' ' || name.back() == u'.')
        return false;
    return !is_device_name(name);
}

} // namespace platform
