#include "com_ports.h"

#include <algorithm>
#include <tuple>

namespace shell {
namespace {

// A device path as its stem and the number at its end ("/dev/ttyUSB", 10); -1 when it
// ends in no digit.
std::tuple<QStringView, qlonglong> stem_and_number(QStringView path) {
    qsizetype digits = 0;
    while (digits < path.size() && digits < 9 && path[path.size() - 1 - digits].isDigit())
        ++digits;
    if (digits == 0)
        return {path, -1};
    return {path.first(path.size() - digits), path.last(digits).toLongLong()};
}

} // namespace

QStringList Get_ComPort_List(platform::Serial_Port_Lister& ports) {
    QStringList paths = ports.device_paths();
    std::sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
        const auto [stem_a, number_a] = stem_and_number(a);
        const auto [stem_b, number_b] = stem_and_number(b);
        if (const int order = stem_a.compare(stem_b); order != 0)
            return order < 0;
        if (number_a != number_b)
            return number_a < number_b;
        return a < b;
    });
    return paths;
}

} // namespace shell
