#pragma once

#include "platform/file_error.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace scan {

// The converter's address as the scan window fills it in from the project's ParGen.xml.
struct ParGen_Address {
    // Each octet by itself: nullopt leaves its field as it is (the element is missing, or
    // its field is switched off and holds no number within it).
    std::array<std::optional<std::int32_t>, 4> octets;
    // The file cannot be read, or an octet breaks its field's rule; no octet is taken.
    std::optional<platform::File_Error> error;
};

// Reads the address items of the device code (`XML_Code_Dev`): 17 the PROFINET address,
// 10, 16, 19 and 3 the Ethernet block, by the rule every reader of ParGen.xml holds a
// number to (project::ParGen_Reader). Nothing for another code or a missing file.
ParGen_Address Read_ParGen_Address(const QString& File_ParGen, int XML_Code_Dev);

} // namespace scan
