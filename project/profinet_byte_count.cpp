#include "profinet_byte_count.h"

#include "project/network_file.h"
#include "project/network_model.h"

#include <algorithm>

namespace project {

Network_Byte_Count profinet_bytes_from_network(const QString& File_MBus, int converter_type) {
    Network_Read read = read_network(File_MBus, converter_type);
    if (read.error)
        return Network_Byte_Count{.error = std::move(read.error)};
    const std::int64_t bytes = Calcola_Byte_Usati(read.nodes, converter_type);
    return Network_Byte_Count{.bytes = std::max<std::int64_t>(bytes, 1)};
}

} // namespace project
