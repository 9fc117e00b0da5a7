#include "scan_values.h"

#include <array>

namespace shell {
namespace {

struct Scan_Values {
    int XML_Code_Dev;
    int Form_Type;
};

// By converter type 1 to 6.
constexpr std::array<Scan_Values, 6> scan_values{{
    {10, 0},
    {10, 0},
    {3, 0},
    {16, 1},
    {17, 1},
    {19, 0},
}};

// Types outside the table read as type 1.
const Scan_Values& values_of(int Converter_Type) {
    const bool known =
        Converter_Type >= 1 && Converter_Type <= static_cast<int>(scan_values.size());
    return scan_values[known ? static_cast<std::size_t>(Converter_Type - 1) : 0];
}

} // namespace

int Get_XML_Code_Dev(int Converter_Type) {
    return values_of(Converter_Type).XML_Code_Dev;
}

int Get_Form_Type_Scan(int Converter_Type) {
    return values_of(Converter_Type).Form_Type;
}

} // namespace shell
