#pragma once

namespace shell {

// The network-file variant that the scan writes for a converter type: 10, 10, 3, 16, 17
// and 19 for types 1 to 6; 10 for any other.
int Get_XML_Code_Dev(int Converter_Type);

// The scan window's layout for a converter type: 1 for the two models with wireless
// M-Bus (types 4 and 5), 0 for every other.
int Get_Form_Type_Scan(int Converter_Type);

} // namespace shell
