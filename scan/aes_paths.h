#pragma once

// The two ways the AES routines of aes.h are carried out: the processor's AES
// instructions, and a portable bitsliced cipher that takes the same time whatever the
// key and data. The public routines check their arguments and pick one path once;
// tests and benchmarks may force the portable one.

#include "scan/aes.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace scan::aes_detail {

// The 11 round keys in the form a path works with: 11 x 16 bytes for the processor's
// instructions, 11 x 8 bit planes for the portable path.
struct Round_Keys {
    alignas(16) std::array<std::uint64_t, 88> words;
};

struct Aes_Path {
    const char* name;
    // The key schedule of FIPS 197 as words, and inverse MixColumns on its round keys
    // 1..9 (the equivalent inverse cipher's schedule).
    void (*expand_key)(const AES_Key& key, AES_Expanded_Key& expanded);
    void (*invert_schedule)(AES_Expanded_Key& expanded);
    // Round keys straight from a key, for encryption or for the equivalent inverse
    // cipher, and from a schedule of words as it is (either direction).
    void (*encryption_keys)(const AES_Key& key, Round_Keys& keys);
    void (*decryption_keys)(const AES_Key& key, Round_Keys& keys);
    void (*keys_from_schedule)(const AES_Expanded_Key& expanded, Round_Keys& keys);
    // One block; in and out may be the same bytes.
    void (*encrypt_block)(const Round_Keys& keys, const std::uint8_t* in, std::uint8_t* out);
    // CBC decryption of whole blocks with decryption keys; in and out may be the same bytes.
    void (*decrypt_cbc)(const Round_Keys& keys, const std::uint8_t* in, std::size_t blocks,
                        const std::uint8_t* iv, std::uint8_t* out);
    // The CBC-MAC chain: x := E(x xor block) for each block of in.
    void (*cbc_mac)(const Round_Keys& keys, const std::uint8_t* in, std::size_t blocks,
                    std::uint8_t* x);
};

const Aes_Path& portable_path();
// Null where the processor lacks the AES instructions or the build is not for x86.
const Aes_Path* instruction_path();
// The path that the routines of aes.h take.
const Aes_Path& active_path();

// For tests and benchmarks: the routines of aes.h take Path while the guard lives.
class Forced_Aes_Path {
public:
    explicit Forced_Aes_Path(const Aes_Path& Path);
    ~Forced_Aes_Path();
    Forced_Aes_Path(const Forced_Aes_Path&) = delete;
    Forced_Aes_Path& operator=(const Forced_Aes_Path&) = delete;

private:
    const Aes_Path* previous_;
};

} // namespace scan::aes_detail
