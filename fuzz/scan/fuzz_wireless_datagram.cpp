#include "fuzz_environment.h"
#include "fuzz_limits.h"
#include "scan/telegram_decoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One byte chooses the module and the key, the rest is the datagram.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    put_default_max_len(argc, argv, 1 + Max_Datagram);
    return 0;
}

// A radio module's datagram. The first byte chooses the module (bit 0) and the key
// (bit 1: the mode 5 or the mode 7 example key); the L field is made to match the
// length, where one can, so the body is read. The datagram is decoded once to list its meter,
// then again with the meter's key set, to reach the decryption.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const bool radiocrafts = data[0] & 1;
    const scan::AES_Key key =
        (data[0] & 2) ? scan::AES_Key{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}
                      : scan::AES_Key{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0x11};
    std::vector<std::uint8_t> datagram(data + 1, data + size);
    // The datagram's bytes that its L field does not count: a Telit module's L field
    // leaves out itself and the 2-byte trailer, a Radiocrafts module's only itself.
    // A datagram too long for any L field goes as it is: the decoder must drop it.
    const std::size_t uncounted = radiocrafts ? 1 : 3;
    if (datagram.size() >= uncounted && datagram.size() - uncounted <= 255)
        datagram[0] = static_cast<std::uint8_t>(datagram.size() - uncounted);

    scan::Scanned_Meters meters;
    const scan::Wireless_Callback callback = [](int, const scan::TSlave_wMBus&) {};
    const int index =
        scan::Decode_Wireless_Frame(datagram, radiocrafts, meters, fuzz_environment(), callback);
    if (index < 0)
        return 0;
    {
        auto lists = meters.lock();
        auto& meter = lists.List_Slave_Wireless.at(static_cast<std::size_t>(index));
        meter.Enable_Key = true;
        meter.Key = key;
    }
    scan::Decode_Wireless_Frame(datagram, radiocrafts, meters, fuzz_environment(), callback);
    return 0;
}
