#pragma once

// The maker's data that the description files carry. The identity numbers are the ones
// the fieldbus organisations assign to the maker; the address lines are those printed in
// the GSD file's header.
namespace descfiles {

inline constexpr char Maker_Company[] = "Korvex";
inline constexpr char Maker_Street[] = "Example Street 1";
inline constexpr char Maker_Town[] = "00000 Example Town";
inline constexpr char Maker_Country[] = "Example Province - Example Country";
inline constexpr char Maker_Telephone[] = "+00 000 0000000";
inline constexpr char Maker_Fax[] = "+00 000 0000001";
inline constexpr char Maker_Mail[] = "info@example.com";

// The PROFIBUS identity number of the PROFIBUS slave model.
inline constexpr unsigned PROFIBUS_Ident_Number = 0x0B58;
// The PROFINET vendor and device identities of the PROFINET model.
inline constexpr unsigned PROFINET_Vendor_ID = 0x0B58;
inline constexpr unsigned PROFINET_Device_ID = 0x0207;

} // namespace descfiles
