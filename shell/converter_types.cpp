#include "converter_types.h"

#include <array>
#include <stdexcept>

namespace shell {
namespace {

// clang-format off
constexpr std::array<Converter_Info, 6> converter_table = {{
    {"SW58138", "M-Bus / DeviceNet Slave - Converter",
     "Korvex - Configurator SW58138 - M-Bus / DeviceNet Slave ", "2.000", "MN58138"},
    {"SW58150", "M-Bus / EtherNet/IP - Converter",
     "Korvex - Configurator SW58150 - M-Bus / EtherNet/IP ", "2.001", "MN58150"},
    {"SW58118", "M-Bus / PROFIBUS Slave - Converter",
     "Korvex - Configurator SW58118 - M-Bus / PROFIBUS Slave ", "3.007", "MN58118"},
    {"SW58475", "wM-Bus / M-Bus / EtherNet/IP - Converter",
     "Korvex - Configurator SW58475 - wM-Bus / M-Bus / EtherNet/IP ", "1.001", "MN58475"},
    {"SW58207", "wM-Bus / M-Bus / PROFINET - Converter",
     "Korvex - Configurator SW58207 - wM-Bus / M-Bus / PROFINET ", "1.002", "MN58207"},
    {"SW58113", "M-Bus / CANopen - Converter",
     "Korvex - Configurator SW58113 - M-Bus / CANopen ", "2.002", "MN58113"},
}};
// clang-format on

} // namespace

const Converter_Info& converter_info(int converter_type) {
    if (converter_type < Converter_Type_Min || converter_type > Converter_Type_Max)
        throw std::out_of_range("converter type must be 1 to 6");
    return converter_table[static_cast<std::size_t>(converter_type - 1)];
}

} // namespace shell
