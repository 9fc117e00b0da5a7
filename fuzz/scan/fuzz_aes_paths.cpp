#include "scan/aes.h"
#include "scan/aes_paths.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

// The two AES paths against each other: 16 bytes of key, 16 of IV, then the message.
// The processor's instructions and the portable bitsliced cipher share no code below
// the routines of aes.h, so any difference in the plaintext of the message's whole
// blocks, its CMAC or the decryption key schedule is a fault of one of them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace scan;
    using namespace scan::aes_detail;
    const Aes_Path* instructions = instruction_path();
    if (!instructions || size < 32)
        return 0;
    AES_Key key;
    AES_Block iv;
    std::copy_n(data, 16, key.begin());
    std::copy_n(data + 16, 16, iv.begin());
    const std::span<const std::uint8_t> message(data + 32, size - 32);
    const auto blocks = message.first(message.size() / 16 * 16);

    struct Result {
        std::vector<std::uint8_t> plain;
        AES_Block mac;
        AES_Expanded_Key schedule;
    };
    const auto run = [&](const Aes_Path& path) {
        const Forced_Aes_Path forced(path);
        Result r{std::vector<std::uint8_t>(blocks.size()), {}, {}};
        AES_Decrypt_Stream_CBC(blocks, key, iv, r.plain);
        r.mac = AES_CMAC_Stream(message, key);
        AES_Expand_Key_Dec(key, r.schedule);
        return r;
    };
    const Result a = run(*instructions);
    const Result b = run(portable_path());
    if (a.plain != b.plain || a.mac != b.mac || a.schedule != b.schedule)
        std::abort();
    return 0;
}
