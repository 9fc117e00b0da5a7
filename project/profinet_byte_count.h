#pragma once

#include "platform/file_error.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace project {

// The fieldbus bytes of a saved network, or why the network file cannot be counted.
struct Network_Byte_Count {
    std::int64_t bytes = 1;
    std::optional<platform::File_Error> error;
};

// The bytes that the enabled part of the network saved in M_Bus.xml maps onto the
// fieldbus, counted as the network editor counts its network, so that the automatic
// PROFINET byte count and the editor's byte budget agree:
//  - an enabled node (Enable_Node not "0") adds 1 for its node state and 4 for its
//    identification number; a wireless node of converter types 4 and 5 (MBus_Type 0)
//    adds 2 for its signal strength;
//  - each enabled variable (Enable "1") of an enabled node adds 6 for a time point
//    (TP_Mod_Regs "1" in a list by position, or of Type 20), else 4 when ForceInteger32
//    is "1", else the size of its Dim; 1 more for a scale byte;
//  - a total of 0 counts 1, and a missing file is an empty network.
// A file that is not well-formed, a node without Descrizione or a variable without
// Desc, or without a number in Type, Fun_Field or Dim gives the error that names them.
Network_Byte_Count profinet_bytes_from_network(const QString& File_MBus, int converter_type);

} // namespace project
