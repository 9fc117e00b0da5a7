#pragma once

#include <QString>

namespace shell {

// One row of the converter-type table.
struct Converter_Info {
    const char* SW_Code;
    const char* SW_Desc;
    const char* Caption_Main; // ends in one blank
    const char* SW_Version;   // also the text of the project files' "SW_VERSION = " comment
    const char* Doc_Code;
};

constexpr int Converter_Type_Min = 1;
constexpr int Converter_Type_Max = 6;

// The row of a converter type, 1 to 6; throws std::out_of_range for any other.
const Converter_Info& converter_info(int converter_type);

} // namespace shell
