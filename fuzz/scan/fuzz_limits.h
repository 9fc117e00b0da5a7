#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The longest input of each target, so that the fuzzer spends its time on inputs the
// decoders can meet rather than on kilobytes past their ends.
// A wired RSP_UD frame: 68 L L 68, at most 255 bytes counted by L, checksum, 16.
inline constexpr std::size_t Max_Wired_Frame = 261;
// A datagram as the receive buffer holds it; longer ones never reach a decoder.
inline constexpr std::size_t Max_Datagram = 2051;
// A block of data records: what is left of the longest telegram (L = 255, 256 bytes)
// or wired frame after its headers is shorter.
inline constexpr std::size_t Max_Record_Block = 256;

// For LLVMFuzzerInitialize: puts "-max_len=N" in front of the command line's flags,
// so that the target's limit holds unless the command line gives another (the last
// one given counts).
inline void put_default_max_len(int* argc, char*** argv, std::size_t max_len) {
    static std::string flag;
    static std::vector<char*> args;
    if (*argc < 1)
        return;
    flag = "-max_len=" + std::to_string(max_len);
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + 1, flag.data());
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size() - 1);
    *argv = args.data();
}
