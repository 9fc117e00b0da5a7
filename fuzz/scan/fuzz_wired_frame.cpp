#include "fuzz_environment.h"
#include "fuzz_limits.h"
#include "scan/record_decoder.h"

#include <cstddef>
#include <cstdint>
#include <span>

// The whole input is the frame.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    put_default_max_len(argc, argv, Max_Wired_Frame);
    return 0;
}

// An RSP_UD answer as the wired scan hands it over, first to a new meter, then as a
// further frame of the same meter.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    scan::Scanned_Meters meters;
    bool last = false;
    const std::span frame(data, size);
    const int index = scan::Decode_Wired_Frame(meters, -1, frame, last, fuzz_environment());
    scan::Decode_Wired_Frame(meters, index, frame, last, fuzz_environment());
    return 0;
}
