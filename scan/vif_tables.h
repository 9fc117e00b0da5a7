#pragma once

#include <QStringView>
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
    std::array<QStringView, 4> texts;
    std::int16_t code;
    Vif_Kind kind = Vif_Kind::plain;
    bool scaled = false;
    std::uint8_t mask = 0;
    std::int8_t offset = 0;
};

namespace vif_rows {

constexpr Vif_Row one(std::uint8_t first, std::uint8_t last, QStringView text, std::int16_t code) {
    return {first, last, {text, nullptr, nullptr, nullptr}, code};
}
constexpr Vif_Row one(std::uint8_t code_byte, QStringView text, std::int16_t code) {
    return one(code_byte, code_byte, text, code);
}
constexpr Vif_Row scaled(std::uint8_t first, std::uint8_t last, QStringView text, std::int16_t code,
                         std::uint8_t mask, std::int8_t offset) {
    return {first, last,  {text, nullptr, nullptr, nullptr}, code, Vif_Kind::plain, true,
            mask,  offset};
}
constexpr Vif_Row four(std::uint8_t first, std::uint8_t last, std::array<QStringView, 4> texts,
                       std::int16_t code) {
    return {first, last, texts, code};
}
constexpr Vif_Row four_scaled(std::uint8_t first, std::uint8_t last,
                              std::array<QStringView, 4> texts, std::int16_t code,
                              std::uint8_t mask, std::int8_t offset) {
    return {first, last, texts, code, Vif_Kind::plain, true, mask, offset};
}
constexpr Vif_Row special(std::uint8_t first, std::uint8_t last, QStringView text,
                          std::int16_t code, Vif_Kind kind) {
    return {first, last, {text, nullptr, nullptr, nullptr}, code, kind};
}
constexpr Vif_Row vife(std::uint8_t code_byte, QStringView text, std::int16_t index) {
    return one(code_byte, text, index);
}
constexpr Vif_Row vife_date(std::uint8_t code_byte, QStringView text, std::int16_t index) {
    return special(code_byte, code_byte, text, index, Vif_Kind::date);
}
constexpr Vif_Row vife_scale(std::uint8_t code_byte, QStringView text, std::int16_t index,
                             std::uint8_t mask, std::int8_t offset) {
    return scaled(code_byte, code_byte, text, index, mask, offset);
}

} // namespace vif_rows

// Primary VIF table (EN 13757-3), on VIF AND 0x7F; the code is the type of data.
// clang-format off
inline constexpr Vif_Row Primary_Vif_Table[] = {
    vif_rows::scaled(0x00, 0x07, u"Energy Wh", 0, 7, -3),
    vif_rows::scaled(0x08, 0x0F, u"Energy J", 1, 7, 0),
    vif_rows::scaled(0x10, 0x17, u"Volume m3", 2, 7, -6),
    vif_rows::scaled(0x18, 0x1F, u"Mass kg", 3, 7, -3),
    vif_rows::four(0x20, 0x23, {u"On Time Seconds", u"On Time Minutes", u"On Time Hours", u"On Time Days"}, 4),
    vif_rows::four(0x24, 0x27, {u"Operating Time Seconds", u"Operating Time Minutes", u"Operating Time Hours", u"Operating Time Days"}, 5),
    vif_rows::scaled(0x28, 0x2F, u"Power W", 6, 7, -3),
    vif_rows::scaled(0x30, 0x37, u"Power J/h", 7, 7, 0),
    vif_rows::scaled(0x38, 0x3F, u"Volume Flow m3/h", 8, 7, -6),
    vif_rows::scaled(0x40, 0x47, u"Volume Flow ext. m3/min", 9, 7, -7),
    vif_rows::scaled(0x48, 0x4F, u"Volume Flow ext. m3/s", 10, 7, -9),
    vif_rows::scaled(0x50, 0x57, u"Mass Flow kg/h", 11, 7, -3),
    vif_rows::scaled(0x58, 0x5B, u"Flow Temperature °C", 12, 3, -3),
    vif_rows::scaled(0x5C, 0x5F, u"Return Temperature °C", 13, 3, -3),
    vif_rows::scaled(0x60, 0x63, u"Temperature Difference K", 14, 3, -3),
    vif_rows::scaled(0x64, 0x67, u"External Temperature °C", 15, 3, -3),
    vif_rows::scaled(0x68, 0x6B, u"Pressure bar", 16, 3, -3),
    vif_rows::special(0x6C, 0x6D, nullptr, 20, Vif_Kind::time_point),
    vif_rows::one(0x6E, u"Units for H.C.A.", 22),
    vif_rows::one(0x6F, nullptr, -1),
    vif_rows::four(0x70, 0x73, {u"Averaging Duration Seconds", u"Averaging Duration Minutes", u"Averaging Duration Hours", u"Averaging Duration Days"}, 17),
    vif_rows::four(0x74, 0x77, {u"Actuality Duration Seconds", u"Actuality Duration Minutes", u"Actuality Duration Hours", u"Actuality Duration Days"}, 18),
    vif_rows::one(0x78, u"Fabrication No", 23),
    vif_rows::one(0x79, u"Identification", 24),
    vif_rows::one(0x7A, u"Bus Address", 25),
    vif_rows::special(0x7B, 0x7B, nullptr, 19, Vif_Kind::extension),
    vif_rows::special(0x7C, 0x7C, u"Vif in following String", 21, Vif_Kind::plain_text),
    vif_rows::special(0x7D, 0x7D, nullptr, 19, Vif_Kind::extension),
    vif_rows::one(0x7E, u"Any VIF", -1),
    vif_rows::one(0x7F, u"Manufacturer Specific", -1),
};

// Extension table of VIF 0xFD, on the first VIFE AND 0x7F; the code is the VIFE-list index.
inline constexpr Vif_Row Vif_FD_Table[] = {
    vif_rows::scaled(0x00, 0x03, u"Credit of (currency units)", 1, 3, -3),
    vif_rows::scaled(0x04, 0x07, u"Debit of (currency units)", 2, 3, -3),
    vif_rows::one(0x08, u"Unique message Identification", 3),
    vif_rows::one(0x09, u"Device Type", 4),
    vif_rows::one(0x0A, u"Manufacturer", 5),
    vif_rows::one(0x0B, u"Parameter Set Identification", 6),
    vif_rows::one(0x0C, u"Model Version", 7),
    vif_rows::one(0x0D, u"Hardware Version Number", 8),
    vif_rows::one(0x0E, u"Metrology (Firmware) Version Number", 9),
    vif_rows::one(0x0F, u"Other Software Version Number", 10),
    vif_rows::one(0x10, u"Customer LOcation", 11),
    vif_rows::one(0x11, u"Customer", 12),
    vif_rows::one(0x12, u"Access Code User", 13),
    vif_rows::one(0x13, u"Access Code Operator", 14),
    vif_rows::one(0x14, u"Access Code System Operator", 15),
    vif_rows::one(0x15, u"Access Code Developer", 16),
    vif_rows::one(0x16, u"Password", 17),
    vif_rows::one(0x17, u"Error Flag (Binary)", 18),
    vif_rows::one(0x18, u"Error Mask", 19),
    vif_rows::one(0x19, u"Security Key", 126),
    vif_rows::one(0x1A, u"Digital Output (Binary)", 20),
    vif_rows::one(0x1B, u"Digital Input (Binary)", 21),
    vif_rows::one(0x1C, u"Baudrate [Baud]", 22),
    vif_rows::one(0x1D, u"Responce Delay Time [Bit-Times]", 23),
    vif_rows::one(0x1E, u"Retry", 24),
    vif_rows::one(0x1F, u"Remote Control (Device Specific e.g. Gas Value)", 127),
    vif_rows::one(0x20, u"First Storage Number for Cyclic Storage", 25),
    vif_rows::one(0x21, u"Last Storage Number for Cyclic Storage", 26),
    vif_rows::one(0x22, u"Size of Storage Block", 27),
    vif_rows::one(0x23, u"Reserved", -1),
    vif_rows::four(0x24, 0x27, {u"Storage Interval Second(s)", u"Storage Interval Minute(s)", u"Storage Interval Hour(s)", u"Storage Interval Day(s)"}, 28),
    vif_rows::one(0x28, u"Storage Interval Month(s)", 29),
    vif_rows::one(0x29, u"Storage Interval Year(s)", 30),
    vif_rows::one(0x2A, u"Operator Specific Data", 128),
    vif_rows::one(0x2B, u"Time Point Second (0 to 59)", 129),
    vif_rows::four(0x2C, 0x2F, {u"Duration Since Last Readout Second(s)", u"Duration Since Last Readout Minute(s)", u"Duration Since Last Readout Hour(s)", u"Duration Since Last Readout Day(s)"}, 31),
    vif_rows::one(0x30, u"Start (Date/Time) of Tariff", 32),
    vif_rows::four(0x31, 0x33, {nullptr, u"Duration of Tariff Minute(s)", u"Duration of Tariff Hour(s)", u"Duration of Tariff Day(s)"}, 33),
    vif_rows::four(0x34, 0x37, {u"Period of Tariff Second(s)", u"Period of Tariff Minute(s)", u"Period of Tariff Hour(s)", u"Period of Tariff Day(s)"}, 34),
    vif_rows::one(0x38, u"Period of Tariff Month(s)", 35),
    vif_rows::one(0x39, u"Period of Tariff Year(s)", 36),
    vif_rows::one(0x3A, u"Dimensionless / No VIF", 37),
    vif_rows::one(0x3B, u"Data Container for Wireless M-Bus Protocol", 130),
    vif_rows::four(0x3C, 0x3F, {u"Period of Nominal Data Transmissions Second(s)", u"Period of Nominal Data Transmissions Minute(s)", u"Period of Nominal Data Transmissions Hour(s)", u"Period of Nominal Data Transmissions Day(s)"}, 131),
    vif_rows::scaled(0x40, 0x4F, u"Electric Units Volts", 38, 15, -9),
    vif_rows::scaled(0x50, 0x5F, u"Electric Units A", 39, 15, -12),
    vif_rows::one(0x60, u"Reset Counter", 40),
    vif_rows::one(0x61, u"Cumulation Counter", 41),
    vif_rows::one(0x62, u"Control Signal", 42),
    vif_rows::one(0x63, u"Day of Week", 43),
    vif_rows::one(0x64, u"Week Number", 44),
    vif_rows::one(0x65, u"Time Point of Day Change", 45),
    vif_rows::one(0x66, u"State of Parameter Activation", 46),
    vif_rows::one(0x67, u"Special Supplier Information", 47),
    vif_rows::four(0x68, 0x6B, {u"Duration Since Last Cumulation Hour(s)", u"Duration Since Last Cumulation Day(s)", u"Duration Since Last Cumulation Month(s)", u"Duration Since Last Cumulation Year(s)"}, 48),
    vif_rows::four(0x6C, 0x6F, {u"Operating Time Battery Hour(s)", u"Operating Time Battery Day(s)", u"Operating Time Battery Month(s)", u"Operating Time Battery Year(s)"}, 49),
    vif_rows::one(0x70, u"Date and Time of Battery Change", 50),
    vif_rows::one(0x71, u"RF Level Units: dBm", 132),
    vif_rows::one(0x72, u"Daylight Savings (Beginning, Ending, Deviation) Data Type K", 133),
    vif_rows::one(0x73, u"Listening Window Management Data Type L", 134),
    vif_rows::one(0x74, u"Remaining Battery Life Time (Days)", 135),
    vif_rows::one(0x75, u"Number Times the Meter Was Stopped", 136),
    vif_rows::one(0x76, 0x7F, u"Reserved", -1),
};

// Extension table of VIF 0xFB; codes not listed are "Reserved" with no index.
inline constexpr Vif_Row Vif_FB_Table[] = {
    vif_rows::scaled(0x00, 0x01, u"Energy MWh", 51, 1, -1),
    vif_rows::scaled(0x02, 0x03, u"Reactive Energy kVARh", 137, 1, 0),
    vif_rows::scaled(0x04, 0x05, u"Apparent Energy kVAh", 138, 1, 0),
    vif_rows::scaled(0x08, 0x09, u"Energy GJ", 52, 1, -1),
    vif_rows::scaled(0x0C, 0x0F, u"Energy MCal", 139, 3, -1),
    vif_rows::scaled(0x10, 0x11, u"Volume m3", 53, 1, 2),
    vif_rows::scaled(0x14, 0x17, u"Reactive Power kVAR", 140, 3, -3),
    vif_rows::scaled(0x18, 0x19, u"Volume t", 54, 1, 2),
    vif_rows::scaled(0x1A, 0x1B, u"Relative Humidity %", 141, 1, -1),
    vif_rows::one(0x20, u"Volume Feet 3", 142),
    vif_rows::one(0x21, u"Volume 0,1 Feet 3", 55),
    vif_rows::one(0x22, u"Volume 0,1 American Gallon", 56),
    vif_rows::one(0x23, u"Volume 1 American Gallon", 57),
    vif_rows::one(0x24, u"Volume Flow 0,001 American Gallon/min", 58),
    vif_rows::one(0x25, u"Volume Flow 1 American Gallon/min", 59),
    vif_rows::one(0x26, u"Volume Flow 1 American Gallon/h", 60),
    vif_rows::scaled(0x28, 0x29, u"Power MW", 61, 1, -1),
    vif_rows::one(0x2A, u"Phase U-U (Volt. to Volt.)", 143),
    vif_rows::one(0x2B, u"Phase U-I (Volt. to Current)", 144),
    vif_rows::scaled(0x2C, 0x2F, u"Frequency Hz", 145, 3, -3),
    vif_rows::scaled(0x30, 0x31, u"Power GJ/h", 62, 1, -1),
    vif_rows::scaled(0x34, 0x37, u"Apparent Power kVA", 146, 3, -3),
    vif_rows::scaled(0x58, 0x5B, u"Flow Temperature °F", 63, 3, -3),
    vif_rows::scaled(0x5C, 0x5F, u"Return Temperature °F", 64, 3, -3),
    vif_rows::scaled(0x60, 0x63, u"Temperature Difference °F", 65, 3, -3),
    vif_rows::scaled(0x64, 0x67, u"External Temperature °F", 66, 3, -3),
    vif_rows::scaled(0x70, 0x73, u"Cold / Warm Temperature Limit °F", 67, 3, -3),
    vif_rows::scaled(0x74, 0x77, u"Cold / Warm Temperature Limit °C", 68, 3, -3),
    vif_rows::scaled(0x78, 0x7F, u"Cum. Max. of Active Power W", 69, 7, -3),
};

inline constexpr Vif_Row Vif_Extension_Reserved = vif_rows::one(0x00, 0x7F, u"Reserved", -1);

// Combinable (orthogonal) VIFEs, on VIFE AND 0x7F; codes not listed are reserved.
inline constexpr Vif_Row Combinable_Vife_Table[] = {
    vif_rows::vife(0x00, u" - None", 108),
    vif_rows::vife(0x01, u" - Too Many DIFEs", 109),
    vif_rows::vife(0x02, u" - Storage Number not Implemented", 110),
    vif_rows::vife(0x03, u" - Unit Number not Implemented", 111),
    vif_rows::vife(0x04, u" - Tariff Number not Implemented", 112),
    vif_rows::vife(0x05, u" - Function not Implemented", 113),
    vif_rows::vife(0x06, u" - Data Class not Implemented", 114),
    vif_rows::vife(0x07, u" - Data Size not Implemented", 115),
    vif_rows::vife(0x0B, u" - Too Many VIFEs", 116),
    vif_rows::vife(0x0C, u" - Illegal VIF-Group", 117),
    vif_rows::vife(0x0D, u" - Illegal VIF-Exponent", 118),
    vif_rows::vife(0x0E, u" - VIF / DIF Mismatch", 119),
    vif_rows::vife(0x0F, u" - Unimplemented Action", 120),
    vif_rows::vife(0x15, u" - No Data Available (Undefined Value)", 121),
    vif_rows::vife(0x16, u" - Data Overflow", 122),
    vif_rows::vife(0x17, u" - Data Underflow", 123),
    vif_rows::vife(0x18, u" - Data Error", 124),
    vif_rows::vife(0x1C, u" - Premature End of Record", 125),
    vif_rows::vife(0x20, u" - Per Second", 70),
    vif_rows::vife(0x21, u" - Per Minute", 71),
    vif_rows::vife(0x22, u" - Per Hour", 72),
    vif_rows::vife(0x23, u" - Per Day", 73),
    vif_rows::vife(0x24, u" - Per Week", 74),
    vif_rows::vife(0x25, u" - Per Month", 75),
    vif_rows::vife(0x26, u" - Per Year", 76),
    vif_rows::vife(0x27, u" - Per Revolution / Measurement", 77),
    vif_rows::vife(0x28, u" - Increment per Input Pulse on Input Channel 0", 78),
    vif_rows::vife(0x29, u" - Increment per Input Pulse on Input Channel 1", 78),
    vif_rows::vife(0x2A, u" - Increment per Output Pulse on Output Channel 0", 79),
    vif_rows::vife(0x2B, u" - Increment per Output Pulse on Output Channel 1", 79),
    vif_rows::vife(0x2C, u" - Per Liter", 80),
    vif_rows::vife(0x2D, u" - Per m3", 81),
    vif_rows::vife(0x2E, u" - Per kg", 82),
    vif_rows::vife(0x2F, u" - Per K (Kelvin)", 83),
    vif_rows::vife(0x30, u" - Per kWh", 84),
    vif_rows::vife(0x31, u" - Per GJ", 85),
    vif_rows::vife(0x32, u" - Per kW", 86),
    vif_rows::vife(0x33, u" - Per (K*l)(Kelvin * Litre)", 87),
    vif_rows::vife(0x34, u" - Per V (Volt)", 88),
    vif_rows::vife(0x35, u" - Per (A) (Ampere)", 89),
    vif_rows::vife(0x36, u" - Multiplied by s", 90),
    vif_rows::vife(0x37, u" - Multiplied by s / V", 91),
    vif_rows::vife(0x38, u" - Multiplied by s / A", 92),
    vif_rows::vife(0x39, u" - Start Date (/Time) of", 93),
    vif_rows::vife(0x3A, u" - VIF Contains Uncorrect Unit or Value at Metering Conditions Instead of Converted Unit", 94),
    vif_rows::vife(0x3B, u" - Accumulation Only if Positive Contributions (Forward Flow Contribution)", 95),
    vif_rows::vife(0x3C, u" - Accumulation of abs Value Only if Negative Contributions (Backward Flow)", 96),
    vif_rows::vife(0x3D, u" - Reserved for Alternate non-metric Unit System (according to Annex C)", 147),
    vif_rows::vife(0x3E, u" - Value at Base Conditions", 148),
    vif_rows::vife(0x40, u" - Lower Limit Value", 97),
    vif_rows::vife(0x41, u" - # of Exceeds of Lower Limit", 98),
    vif_rows::vife_date(0x42, u" - Date(/Time) of Begin of First Lower Limit Exceed", 99),
    vif_rows::vife_date(0x43, u" - Date(/Time) of End of First Lower Limit Exceed", 99),
    vif_rows::vife_date(0x46, u" - Date(/Time) of Begin of Last Lower Limit Exceed", 99),
    vif_rows::vife_date(0x47, u" - Date(/Time) of End of Last Lower Limit Exceed", 99),
    vif_rows::vife(0x48, u" - Upper Limit Value", 97),
    vif_rows::vife(0x49, u" - # of Exceeds of Upper Limit", 98),
    vif_rows::vife_date(0x4A, u" - Date(/Time) of Begin of First Upper Limit Exceed", 99),
    vif_rows::vife_date(0x4B, u" - Date(/Time) of End of First Upper Limit Exceed", 99),
    vif_rows::vife_date(0x4E, u" - Date(/Time) of Begin of Last Upper Limit Exceed", 99),
    vif_rows::vife_date(0x4F, u" - Date(/Time) of End of Last Upper Limit Exceed", 99),
    vif_rows::vife(0x50, u" - Duration 00 of First Lower Limit Exceed", 100),
    vif_rows::vife(0x51, u" - Duration 01 of First Lower Limit Exceed", 100),
    vif_rows::vife(0x52, u" - Duration 02 of First Lower Limit Exceed", 100),
    vif_rows::vife(0x53, u" - Duration 03 of First Lower Limit Exceed", 100),
    vif_rows::vife(0x54, u" - Duration 00 of Last Lower Limit Exceed", 100),
    vif_rows::vife(0x55, u" - Duration 01 of Last Lower Limit Exceed", 100),
    vif_rows::vife(0x56, u" - Duration 02 of Last Lower Limit Exceed", 100),
    vif_rows::vife(0x57, u" - Duration 03 of Last Lower Limit Exceed", 100),
    vif_rows::vife(0x58, u" - Duration 00 of First Upper Limit Exceed", 100),
    vif_rows::vife(0x59, u" - Duration 01 of First Upper Limit Exceed", 100),
    vif_rows::vife(0x5A, u" - Duration 02 of First Upper Limit Exceed", 100),
    vif_rows::vife(0x5B, u" - Duration 03 of First Upper Limit Exceed", 100),
    vif_rows::vife(0x5C, u" - Duration 00 of Last Upper Limit Exceed", 100),
    vif_rows::vife(0x5D, u" - Duration 01 of Last Upper Limit Exceed", 100),
    vif_rows::vife(0x5E, u" - Duration 02 of Last Upper Limit Exceed", 100),
    vif_rows::vife(0x5F, u" - Duration 03 of Last Upper Limit Exceed", 100),
    vif_rows::vife(0x60, u" - Duration 00 of First", 101),
    vif_rows::vife(0x61, u" - Duration 01 of First", 101),
    vif_rows::vife(0x62, u" - Duration 02 of First", 101),
    vif_rows::vife(0x63, u" - Duration 03 of First", 101),
    vif_rows::vife(0x64, u" - Duration 00 of Last", 101),
    vif_rows::vife(0x65, u" - Duration 01 of Last", 101),
    vif_rows::vife(0x66, u" - Duration 02 of Last", 101),
    vif_rows::vife(0x67, u" - Duration 03 of Last", 101),
    vif_rows::vife(0x68, u" - Value During Lower Limit Exceed", 149),
    vif_rows::vife(0x69, u" - Leakage Values", 150),
    vif_rows::vife_date(0x6A, u" - Date(/Time) of Begin of First", 102),
    vif_rows::vife_date(0x6B, u" - Date(/Time) of End of First", 102),
    vif_rows::vife(0x6C, u" - Value During Upper Limit Exceed", 149),
    vif_rows::vife(0x6D, u" - Overflow Values", 151),
    vif_rows::vife_date(0x6E, u" - Date(/Time) of Begin of Last", 102),
    vif_rows::vife_date(0x6F, u" - Date(/Time) of End of Last", 102),
    vif_rows::vife_scale(0x70, u" - Moltiplicative Correction Factor: 10^(-6)", 103, 7, -6),
    vif_rows::vife_scale(0x71, u" - Moltiplicative Correction Factor: 10^(-5)", 103, 7, -6),
    vif_rows::vife_scale(0x72, u" - Moltiplicative Correction Factor: 10^(-4)", 103, 7, -6),
    vif_rows::vife_scale(0x73, u" - Moltiplicative Correction Factor: 10^(-3)", 103, 7, -6),
    vif_rows::vife_scale(0x74, u" - Moltiplicative Correction Factor: 10^(-2)", 103, 7, -6),
    vif_rows::vife_scale(0x75, u" - Moltiplicative Correction Factor: 10^(-1)", 103, 7, -6),
    vif_rows::vife_scale(0x76, u" - Moltiplicative Correction Factor: 10^(0)", 103, 7, -6),
    vif_rows::vife_scale(0x77, u" - Moltiplicative Correction Factor: 10^(1)", 103, 7, -6),
    vif_rows::four_scaled(0x78, 0x7B, {u" - Additive Correction Constant: 10^(-3) * Unit of VIF", u" - Additive Correction Constant: 10^(-2) * Unit of VIF", u" - Additive Correction Constant: 10^(-1) * Unit of VIF", u" - Additive Correction Constant: 10^(0) * Unit of VIF"}, 104, 3, -3),
    vif_rows::special(0x7C, 0x7C, nullptr, -1, Vif_Kind::phase),
    vif_rows::vife_scale(0x7D, u" - Multiplicative Cerrection Factor: 10^(3)", 105, 0, 3),
    vif_rows::vife(0x7E, u" - Future Value", 106),
    vif_rows::vife(0x7F, u" - Next VIFEs and Data of This Block Are Manufacturer Specific", 107),
};
// clang-format on

inline constexpr Vif_Row Combinable_Vife_Reserved =
    vif_rows::special(0x00, 0x7F, u" - Reserved", -1, Vif_Kind::reserved);

// Texts of the VIFE that follows a combinable VIFE 0x7C, by its value AND 0x7F.
struct Phase_Text {
    std::uint8_t code;
    QStringView text;
};
inline constexpr Phase_Text Phase_Texts[] = {
    {1, u" - At Phase L1"},
    {2, u" - At Phase L2"},
    {3, u" - At Phase L3"},
    {4, u" - At Neutral (N)"},
    {5, u" - Between Phase L1 and L2"},
    {6, u" - Between Phase L2 and L3"},
    {7, u" - Between Phase L3 and L1"},
    {16, u" - Accumulation of abs. Value for Both Positive and Negative Contribution (Absolute "
         u"Count)"},
};

} // namespace scan
