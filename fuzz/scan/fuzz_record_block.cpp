#include "fuzz_environment.h"
#include "fuzz_limits.h"
#include "scan/record_decoder.h"

#include <cstddef>
#include <cstdint>
#include <span>

// One byte chooses the parsing, the rest is the block.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    put_default_max_len(argc, argv, 1 + Max_Record_Block);
    return 0;
}

// A block of data records, the first byte choosing wired or wireless parsing.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const auto type = (data[0] & 1) ? scan::TMBusType::mtWireless : scan::TMBusType::mtWired;
    std::vector<scan::TVariable_MBus> records;
    scan::Decode_Data_Records(records, std::span(data + 1, size - 1), type, fuzz_environment());
    return 0;
}
