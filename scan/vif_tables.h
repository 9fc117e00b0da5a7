#pragma once

#include <array>
#include <cstdint>

namespace scan {

// How a row of the value information tables reads.
enum class Vif_Kind : std::uint8_t {
    plain,      // text, code and an optional scale
    time_point, // primary VIF 0x6C, 0x6D: the value is a date and time
    plain_text, // primary VIF 0x7C: the unit text follows; the value is characters
    extension,  // primary VIF 0x7B, 0x7D: the extension tables name the quantity
    date,       // combinable VIFE whose value is a date (type G or F)
    phase,      // combinable VIFE 0x7C: the next VIFE names a phase
    reserved,   // combinable VIFE without meaning: " - Reserved", index untouched
};

// One row, covering the codes first..last (of the byte AND 0x7F). A row with one
// text uses it for every code; a row with four chooses by code AND 3. The scale, when
// there is one, is 10 to the power (code AND mask) + offset. The code is the type of
// data (primary table) or the index of the network file's VIFE list (other tables);
// -1 is none.
struct Vif_Row {
    std::uint8_t first;
    std::uint8_t last;
    std::array<const char*, 4> texts;
    std::int16_t code;
    Vif_Kind kind = Vif_Kind::plain;
    bool scaled = false;
    std::uint8_t mask = 0;
    std::int8_t offset = 0;
};

namespace vif_rows {

constexpr Vif_Row one(std::uint8_t first, std::uint8_t last, const char* text, std::int16_t code) {
    return {first, last, {text, nullptr, nullptr, nullptr}, code};
}
constexpr Vif_Row one(std::uint8_t code_byte, const char* text, std::int16_t code) {
    return one(code_byte, code_byte, text, code);
}
constexpr Vif_Row scaled(std::uint8_t first, std::uint8_t last, const char* text, std::int16_t code,
                         std::uint8_t mask, std::int8_t offset) {
    return {first, last,  {text, nullptr, nullptr, nullptr}, code, Vif_Kind::plain, true,
            mask,  offset};
}
constexpr Vif_Row four(std::uint8_t first, std::uint8_t last, std::array<const char*, 4> texts,
                       std::int16_t code) {
    return {first, last, texts, code};
}
constexpr Vif_Row four_scaled(std::uint8_t first, std::uint8_t last,
                              std::array<const char*, 4> texts, std::int16_t code,
                              std::uint8_t mask, std::int8_t offset) {
    return {first, last, texts, code, Vif_Kind::plain, true, mask, offset};
}
constexpr Vif_Row special(std::uint8_t first, std::uint8_t last, const char* text,
                          std::int16_t code, Vif_Kind kind) {
    return {first, last, {text, nullptr, nullptr, nullptr}, code, kind};
}
constexpr Vif_Row vife(std::uint8_t code_byte, const char* text, std::int16_t index) {
    return one(code_byte, text, index);
}
constexpr Vif_Row vife_date(std::uint8_t code_byte, const char* text, std::int16_t index) {
    return special(code_byte, code_byte, text, index, Vif_Kind::date);
}
constexpr Vif_Row vife_scale(std::uint8_t code_byte, const char* text, std::int16_t index,
                             std::uint8_t mask, std::int8_t offset) {
    return scaled(code_byte, code_byte, text, index, mask, offset);
}

} // namespace vif_rows

// Primary VIF table (EN 13757-3), on VIF AND 0x7F; the code is the type of data.
// clang-format off
inline constexpr Vif_Row Primary_Vif_Table[] = {
    vif_rows::scaled(0x00, 0x07, "Energy Wh", 0, 7, -3),
    vif_rows::scaled(0x08, 0x0F, "Energy J", 1, 7, 0),
    vif_rows::scaled(0x10, 0x17, "Volume m3", 2, 7, -6),
    vif_rows::scaled(0x18, 0x1F, "Mass kg", 3, 7, -3),
    vif_rows::four(0x20, 0x23, {"On Time Seconds", "On Time Minutes", "On Time Hours", "On Time Days"}, 4),
    vif_rows::four(0x24, 0x27, {"Operating Time Seconds", "Operating Time Minutes", "Operating Time Hours", "Operating Time Days"}, 5),
    vif_rows::scaled(0x28, 0x2F, "Power W", 6, 7, -3),
    vif_rows::scaled(0x30, 0x37, "Power J/h", 7, 7, 0),
    vif_rows::scaled(0x38, 0x3F, "Volume Flow m3/h", 8, 7, -6),
    vif_rows::scaled(0x40, 0x47, "Volume Flow ext. m3/min", 9, 7, -7),
    vif_rows::scaled(0x48, 0x4F, "Volume Flow ext. m3/s", 10, 7, -9),
    vif_rows::scaled(0x50, 0x57, "Mass Flow kg/h", 11, 7, -3),
    vif_rows::scaled(0x58, 0x5B, "Flow Temperature °C", 12, 3, -3),
    vif_rows::scaled(0x5C, 0x5F, "Return Temperature °C", 13, 3, -3),
    vif_rows::scaled(0x60, 0x63, "Temperature Difference K", 14, 3, -3),
    vif_rows::scaled(0x64, 0x67, "External Temperature °C", 15, 3, -3),
    vif_rows::scaled(0x68, 0x6B, "Pressure bar", 16, 3, -3),
    vif_rows::special(0x6C, 0x6D, nullptr, 20, Vif_Kind::time_point),
    vif_rows::one(0x6E, "Units for H.C.A.", 22),
    vif_rows::one(0x6F, nullptr, -1),
    vif_rows::four(0x70, 0x73, {"Averaging Duration Seconds", "Averaging Duration Minutes", "Averaging Duration Hours", "Averaging Duration Days"}, 17),
    vif_rows::four(0x74, 0x77, {"Actuality Duration Seconds", "Actuality Duration Minutes", "Actuality Duration Hours", "Actuality Duration Days"}, 18),
    vif_rows::one(0x78, "Fabrication No", 23),
    vif_rows::one(0x79, "Identification", 24),
    vif_rows::one(0x7A, "Bus Address", 25),
    vif_rows::special(0x7B, 0x7B, nullptr, 19, Vif_Kind::extension),
    vif_rows::special(0x7C, 0x7C, "Vif in following String", 21, Vif_Kind::plain_text),
    vif_rows::special(0x7D, 0x7D, nullptr, 19, Vif_Kind::extension),
    vif_rows::one(0x7E, "Any VIF", -1),
    vif_rows::one(0x7F, "Manufacturer Specific", -1),
};

// Extension table of VIF 0xFD, on the first VIFE AND 0x7F; the code is the VIFE-list index.
inline constexpr Vif_Row Vif_FD_Table[] = {
    vif_rows::scaled(0x00, 0x03, "Credit of (currency units)", 1, 3, -3),
    vif_rows::scaled(0x04, 0x07, "Debit of (currency units)", 2, 3, -3),
    vif_rows::one(0x08, "Unique message Identification", 3),
    vif_rows::one(0x09, "Device Type", 4),
    vif_rows::one(0x0A, "Manufacturer", 5),
    vif_rows::one(0x0B, "Parameter Set Identification", 6),
    vif_rows::one(0x0C, "Model Version", 7),
    vif_rows::one(0x0D, "Hardware Version Number", 8),
    vif_rows::one(0x0E, "Metrology (Firmware) Version Number", 9),
    vif_rows::one(0x0F, "Other Software Version Number", 10),
    vif_rows::one(0x10, "Customer LOcation", 11),
    vif_rows::one(0x11, "Customer", 12),
    vif_rows::one(0x12, "Access Code User", 13),
    vif_rows::one(0x13, "Access Code Operator", 14),
    vif_rows::one(0x14, "Access Code System Operator", 15),
    vif_rows::one(0x15, "Access Code Developer", 16),
    vif_rows::one(0x16, "Password", 17),
    vif_rows::one(0x17, "Error Flag (Binary)", 18),
    vif_rows::one(0x18, "Error Mask", 19),
    vif_rows::one(0x19, "Security Key", 126),
    vif_rows::one(0x1A, "Digital Output (Binary)", 20),
    vif_rows::one(0x1B, "Digital Input (Binary)", 21),
    vif_rows::one(0x1C, "Baudrate [Baud]", 22),
    vif_rows::one(0x1D, "Responce Delay Time [Bit-Times]", 23),
    vif_rows::one(0x1E, "Retry", 24),
    vif_rows::one(0x1F, "Remote Control (Device Specific e.g. Gas Value)", 127),
    vif_rows::one(0x20, "First Storage Number for Cyclic Storage", 25),
    vif_rows::one(0x21, "Last Storage Number for Cyclic Storage", 26),
    vif_rows::one(0x22, "Size of Storage Block", 27),
    vif_rows::one(0x23, "Reserved", -1),
    vif_rows::four(0x24, 0x27, {"Storage Interval Second(s)", "Storage Interval Minute(s)", "Storage Interval Hour(s)", "Storage Interval Day(s)"}, 28),
    vif_rows::one(0x28, "Storage Interval Month(s)", 29),
    vif_rows::one(0x29, "Storage Interval Year(s)", 30),
    vif_rows::one(0x2A, "Operator Specific Data", 128),
    vif_rows::one(0x2B, "Time Point Second (0 to 59)", 129),
    vif_rows::four(0x2C, 0x2F, {"Duration Since Last Readout Second(s)", "Duration Since Last Readout Minute(s)", "Duration Since Last Readout Hour(s)", "Duration Since Last Readout Day(s)"}, 31),
    vif_rows::one(0x30, "Start (Date/Time) of Tariff", 32),
    vif_rows::four(0x31, 0x33, {nullptr, "Duration of Tariff Minute(s)", "Duration of Tariff Hour(s)", "Duration of Tariff Day(s)"}, 33),
    vif_rows::four(0x34, 0x37, {"Period of Tariff Second(s)", "Period of Tariff Minute(s)", "Period of Tariff Hour(s)", "Period of Tariff Day(s)"}, 34),
    vif_rows::one(0x38, "Period of Tariff Month(s)", 35),
    vif_rows::one(0x39, "Period of Tariff Year(s)", 36),
    vif_rows::one(0x3A, "Dimensionless / No VIF", 37),
    vif_rows::one(0x3B, "Data Container for Wireless M-Bus Protocol", 130),
    vif_rows::four(0x3C, 0x3F, {"Period of Nominal Data Transmissions Second(s)", "Period of Nominal Data Transmissions Minute(s)", "Period of Nominal Data Transmissions Hour(s)", "Period of Nominal Data Transmissions Day(s)"}, 131),
    vif_rows::scaled(0x40, 0x4F, "Electric Units Volts", 38, 15, -9),
    vif_rows::scaled(0x50, 0x5F, "Electric Units A", 39, 15, -12),
    vif_rows::one(0x60, "Reset Counter", 40),
    vif_rows::one(0x61, "Cumulation Counter", 41),
    vif_rows::one(0x62, "Control Signal", 42),
    vif_rows::one(0x63, "Day of Week", 43),
    vif_rows::one(0x64, "Week Number", 44),
    vif_rows::one(0x65, "Time Point of Day Change", 45),
    vif_rows::one(0x66, "State of Parameter Activation", 46),
    vif_rows::one(0x67, "Special Supplier Information", 47),
    vif_rows::four(0x68, 0x6B, {"Duration Since Last Cumulation Hour(s)", "Duration Since Last Cumulation Day(s)", "Duration Since Last Cumulation Month(s)", "Duration Since Last Cumulation Year(s)"}, 48),
    vif_rows::four(0x6C, 0x6F, {"Operating Time Battery Hour(s)", "Operating Time Battery Day(s)", "Operating Time Battery Month(s)", "Operating Time Battery Year(s)"}, 49),
    vif_rows::one(0x70, "Date and Time of Battery Change", 50),
    vif_rows::one(0x71, "RF Level Units: dBm", 132),
    vif_rows::one(0x72, "Daylight Savings (Beginning, Ending, Deviation) Data Type K", 133),
    vif_rows::one(0x73, "Listening Window Management Data Type L", 134),
    vif_rows::one(0x74, "Remaining Battery Life Time (Days)", 135),
    vif_rows::one(0x75, "Number Times the Meter Was Stopped", 136),
    vif_rows::one(0x76, 0x7F, "Reserved", -1),
};

// Extension table of VIF 0xFB; codes not listed are "Reserved" with no index.
inline constexpr Vif_Row Vif_FB_Table[] = {
    vif_rows::scaled(0x00, 0x01, "Energy MWh", 51, 1, -1),
    vif_rows::scaled(0x02, 0x03, "Reactive Energy kVARh", 137, 1, 0),
    vif_rows::scaled(0x04, 0x05, "Apparent Energy kVAh", 138, 1, 0),
    vif_rows::scaled(0x08, 0x09, "Energy GJ", 52, 1, -1),
    vif_rows::scaled(0x0C, 0x0F, "Energy MCal", 139, 3, -1),
    vif_rows::scaled(0x10, 0x11, "Volume m3", 53, 1, 2),
    vif_rows::scaled(0x14, 0x17, "Reactive Power kVAR", 140, 3, -3),
    vif_rows::scaled(0x18, 0x19, "Volume t", 54, 1, 2),
    vif_rows::scaled(0x1A, 0x1B, "Relative Humidity %", 141, 1, -1),
    vif_rows::one(0x20, "Volume Feet 3", 142),
    vif_rows::one(0x21, "Volume 0,1 Feet 3", 55),
    vif_rows::one(0x22, "Volume 0,1 American Gallon", 56),
    vif_rows::one(0x23, "Volume 1 American Gallon", 57),
    vif_rows::one(0x24, "Volume Flow 0,001 American Gallon/min", 58),
    vif_rows::one(0x25, "Volume Flow 1 American Gallon/min", 59),
    vif_rows::one(0x26, "Volume Flow 1 American Gallon/h", 60),
    vif_rows::scaled(0x28, 0x29, "Power MW", 61, 1, -1),
    vif_rows::one(0x2A, "Phase U-U (Volt. to Volt.)", 143),
    vif_rows::one(0x2B, "Phase U-I (Volt. to Current)", 144),
    vif_rows::scaled(0x2C, 0x2F, "Frequency Hz", 145, 3, -3),
    vif_rows::scaled(0x30, 0x31, "Power GJ/h", 62, 1, -1),
    vif_rows::scaled(0x34, 0x37, "Apparent Power kVA", 146, 3, -3),
    vif_rows::scaled(0x58, 0x5B, "Flow Temperature °F", 63, 3, -3),
    vif_rows::scaled(0x5C, 0x5F, "Return Temperature °F", 64, 3, -3),
    vif_rows::scaled(0x60, 0x63, "Temperature Difference °F", 65, 3, -3),
    vif_rows::scaled(0x64, 0x67, "External Temperature °F", 66, 3, -3),
    vif_rows::scaled(0x70, 0x73, "Cold / Warm Temperature Limit °F", 67, 3, -3),
    vif_rows::scaled(0x74, 0x77, "Cold / Warm Temperature Limit °C", 68, 3, -3),
    vif_rows::scaled(0x78, 0x7F, "Cum. Max. of Active Power W", 69, 7, -3),
};

inline constexpr Vif_Row Vif_Extension_Reserved = vif_rows::one(0x00, 0x7F, "Reserved", -1);

// Combinable (orthogonal) VIFEs, on VIFE AND 0x7F; codes not listed are reserved.
inline constexpr Vif_Row Combinable_Vife_Table[] = {
    vif_rows::vife(0x00, " - None", 108),
    vif_rows::vife(0x01, " - Too Many DIFEs", 109),
    vif_rows::vife(0x02, " - Storage Number not Implemented", 110),
    vif_rows::vife(0x03, " - Unit Number not Implemented", 111),
    vif_rows::vife(0x04, " - Tariff Number not Implemented", 112),
    vif_rows::vife(0x05, " - Function not Implemented", 113),
    vif_rows::vife(0x06, " - Data Class not Implemented", 114),
    vif_rows::vife(0x07, " - Data Size not Implemented", 115),
    vif_rows::vife(0x0B, " - Too Many VIFEs", 116),
    vif_rows::vife(0x0C, " - Illegal VIF-Group", 117),
    vif_rows::vife(0x0D, " - Illegal VIF-Exponent", 118),
    vif_rows::vife(0x0E, " - VIF / DIF Mismatch", 119),
    vif_rows::vife(0x0F, " - Unimplemented Action", 120),
    vif_rows::vife(0x15, " - No Data Available (Undefined Value)", 121),
    vif_rows::vife(0x16, " - Data Overflow", 122),
    vif_rows::vife(0x17, " - Data Underflow", 123),
    vif_rows::vife(0x18, " - Data Error", 124),
    vif_rows::vife(0x1C, " - Premature End of Record", 125),
    vif_rows::vife(0x20, " - Per Second", 70),
    vif_rows::vife(0x21, " - Per Minute", 71),
    vif_rows::vife(0x22, " - Per Hour", 72),
    vif_rows::vife(0x23, " - Per Day", 73),
    vif_rows::vife(0x24, " - Per Week", 74),
    vif_rows::vife(0x25, " - Per Month", 75),
    vif_rows::vife(0x26, " - Per Year", 76),
    vif_rows::vife(0x27, " - Per Revolution / Measurement", 77),
    vif_rows::vife(0x28, " - Increment per Input Pulse on Input Channel 0", 78),
    vif_rows::vife(0x29, " - Increment per Input Pulse on Input Channel 1", 78),
    vif_rows::vife(0x2A, " - Increment per Output Pulse on Output Channel 0", 79),
    vif_rows::vife(0x2B, " - Increment per Output Pulse on Output Channel 1", 79),
    vif_rows::vife(0x2C, " - Per Liter", 80),
    vif_rows::vife(0x2D, " - Per m3", 81),
    vif_rows::vife(0x2E, " - Per kg", 82),
    vif_rows::vife(0x2F, " - Per K (Kelvin)", 83),
    vif_rows::vife(0x30, " - Per kWh", 84),
    vif_rows::vife(0x31, " - Per GJ", 85),
    vif_rows::vife(0x32, " - Per kW", 86),
    vif_rows::vife(0x33, " - Per (K*l)(Kelvin * Litre)", 87),
    vif_rows::vife(0x34, " - Per V (Volt)", 88),
    vif_rows::vife(0x35, " - Per (A) (Ampere)", 89),
    vif_rows::vife(0x36, " - Multiplied by s", 90),
    vif_rows::vife(0x37, " - Multiplied by s / V", 91),
    vif_rows::vife(0x38, " - Multiplied by s / A", 92),
    vif_rows::vife(0x39, " - Start Date (/Time) of", 93),
    vif_rows::vife(0x3A, " - VIF Contains Uncorrect Unit or Value at Metering Conditions Instead of Converted Unit", 94),
    vif_rows::vife(0x3B, " - Accumulation Only if Positive Contributions (Forward Flow Contribution)", 95),
    vif_rows::vife(0x3C, " - Accumulation of abs Value Only if Negative Contributions (Backward Flow)", 96),
    vif_rows::vife(0x3D, " - Reserved for Alternate non-metric Unit System (according to Annex C)", 147),
    vif_rows::vife(0x3E, " - Value at Base Conditions", 148),
    vif_rows::vife(0x40, " - Lower Limit Value", 97),
    vif_rows::vife(0x41, " - # of Exceeds of Lower Limit", 98),
    vif_rows::vife_date(0x42, " - Date(/Time) of Begin of First Lower Limit Exceed", 99),
    vif_rows::vife_date(0x43, " - Date(/Time) of End of First Lower Limit Exceed", 99),
    vif_rows::vife_date(0x46, " - Date(/Time) of Begin of Last Lower Limit Exceed", 99),
    vif_rows::vife_date(0x47, " - Date(/Time) of End of Last Lower Limit Exceed", 99),
    vif_rows::vife(0x48, " - Upper Limit Value", 97),
    vif_rows::vife(0x49, " - # of Exceeds of Upper Limit", 98),
    vif_rows::vife_date(0x4A, " - Date(/Time) of Begin of First Upper Limit Exceed", 99),
    vif_rows::vife_date(0x4B, " - Date(/Time) of End of First Upper Limit Exceed", 99),
    vif_rows::vife_date(0x4E, " - Date(/Time) of Begin of Last Upper Limit Exceed", 99),
    vif_rows::vife_date(0x4F, " - Date(/Time) of End of Last Upper Limit Exceed", 99),
    vif_rows::vife(0x50, " - Duration 00 of First Lower Limit Exceed", 100),
    vif_rows::vife(0x51, " - Duration 01 of First Lower Limit Exceed", 100),
    vif_rows::vife(0x52, " - Duration 02 of First Lower Limit Exceed", 100),
    vif_rows::vife(0x53, " - Duration 03 of First Lower Limit Exceed", 100),
    vif_rows::vife(0x54, " - Duration 00 of Last Lower Limit Exceed", 100),
    vif_rows::vife(0x55, " - Duration 01 of Last Lower Limit Exceed", 100),
    vif_rows::vife(0x56, " - Duration 02 of Last Lower Limit Exceed", 100),
    vif_rows::vife(0x57, " - Duration 03 of Last Lower Limit Exceed", 100),
    vif_rows::vife(0x58, " - Duration 00 of First Upper Limit Exceed", 100),
    vif_rows::vife(0x59, " - Duration 01 of First Upper Limit Exceed", 100),
    vif_rows::vife(0x5A, " - Duration 02 of First Upper Limit Exceed", 100),
    vif_rows::vife(0x5B, " - Duration 03 of First Upper Limit Exceed", 100),
    vif_rows::vife(0x5C, " - Duration 00 of Last Upper Limit Exceed", 100),
    vif_rows::vife(0x5D, " - Duration 01 of Last Upper Limit Exceed", 100),
    vif_rows::vife(0x5E, " - Duration 02 of Last Upper Limit Exceed", 100),
    vif_rows::vife(0x5F, " - Duration 03 of Last Upper Limit Exceed", 100),
    vif_rows::vife(0x60, " - Duration 00 of First", 101),
    vif_rows::vife(0x61, " - Duration 01 of First", 101),
    vif_rows::vife(0x62, " - Duration 02 of First", 101),
    vif_rows::vife(0x63, " - Duration 03 of First", 101),
    vif_rows::vife(0x64, " - Duration 00 of Last", 101),
    vif_rows::vife(0x65, " - Duration 01 of Last", 101),
    vif_rows::vife(0x66, " - Duration 02 of Last", 101),
    vif_rows::vife(0x67, " - Duration 03 of Last", 101),
    vif_rows::vife(0x68, " - Value During Lower Limit Exceed", 149),
    vif_rows::vife(0x69, " - Leakage Values", 150),
    vif_rows::vife_date(0x6A, " - Date(/Time) of Begin of First", 102),
    vif_rows::vife_date(0x6B, " - Date(/Time) of End of First", 102),
    vif_rows::vife(0x6C, " - Value During Upper Limit Exceed", 149),
    vif_rows::vife(0x6D, " - Overflow Values", 151),
    vif_rows::vife_date(0x6E, " - Date(/Time) of Begin of Last", 102),
    vif_rows::vife_date(0x6F, " - Date(/Time) of End of Last", 102),
    vif_rows::vife_scale(0x70, " - Moltiplicative Correction Factor: 10^(-6)", 103, 7, -6),
    vif_rows::vife_scale(0x71, " - Moltiplicative Correction Factor: 10^(-5)", 103, 7, -6),
    vif_rows::vife_scale(0x72, " - Moltiplicative Correction Factor: 10^(-4)", 103, 7, -6),
    vif_rows::vife_scale(0x73, " - Moltiplicative Correction Factor: 10^(-3)", 103, 7, -6),
    vif_rows::vife_scale(0x74, " - Moltiplicative Correction Factor: 10^(-2)", 103, 7, -6),
    vif_rows::vife_scale(0x75, " - Moltiplicative Correction Factor: 10^(-1)", 103, 7, -6),
    vif_rows::vife_scale(0x76, " - Moltiplicative Correction Factor: 10^(0)", 103, 7, -6),
    vif_rows::vife_scale(0x77, " - Moltiplicative Correction Factor: 10^(1)", 103, 7, -6),
    vif_rows::four_scaled(0x78, 0x7B, {" - Additive Correction Constant: 10^(-3) * Unit of VIF", " - Additive Correction Constant: 10^(-2) * Unit of VIF", " - Additive Correction Constant: 10^(-1) * Unit of VIF", " - Additive Correction Constant: 10^(0) * Unit of VIF"}, 104, 3, -3),
    vif_rows::special(0x7C, 0x7C, nullptr, -1, Vif_Kind::phase),
    vif_rows::vife_scale(0x7D, " - Multiplicative Cerrection Factor: 10^(3)", 105, 0, 3),
    vif_rows::vife(0x7E, " - Future Value", 106),
    vif_rows::vife(0x7F, " - Next VIFEs and Data of This Block Are Manufacturer Specific", 107),
};
// clang-format on

inline constexpr Vif_Row Combinable_Vife_Reserved =
    vif_rows::special(0x00, 0x7F, " - Reserved", -1, Vif_Kind::reserved);

// Texts of the VIFE that follows a combinable VIFE 0x7C, by its value AND 0x7F.
struct Phase_Text {
    std::uint8_t code;
    const char* text;
};
inline constexpr Phase_Text Phase_Texts[] = {
    {1, " - At Phase L1"},
    {2, " - At Phase L2"},
    {3, " - At Phase L3"},
    {4, " - At Neutral (N)"},
    {5, " - Between Phase L1 and L2"},
    {6, " - Between Phase L2 and L3"},
    {7, " - Between Phase L3 and L1"},
    {16, " - Accumulation of abs. Value for Both Positive and Negative Contribution (Absolute "
         "Count)"},
};

} // namespace scan
