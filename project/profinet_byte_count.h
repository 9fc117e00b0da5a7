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

// The fieldbus bytes of the network saved in M_Bus.xml, counted as the network editor
// counts its byte budget (Calcola_Byte_Usati), so that the automatic PROFINET byte count
// and the editor agree; a total of 0 counts 1, and a missing file is an empty network.
// A file the network reader refuses gives its error.
Network_Byte_Count profinet_bytes_from_network(const QString& File_MBus, int converter_type);

} // namespace project
