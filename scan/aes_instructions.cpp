// AES-128 with the processor's AES instructions (x86 AES-NI). Every function that
// uses them is compiled for them by its target attribute alone, so the rest of the
// build stays for the baseline processor; instruction_path() offers them only where
// the processor has them.

#include "scan/aes_paths.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#define AES_TARGET __attribute__((target("aes,sse2,ssse3")))

namespace scan::aes_detail {

namespace {

AES_TARGET inline __m128i* slots(Round_Keys& keys) {
    return reinterpret_cast<__m128i*>(keys.words.data());
}

AES_TARGET inline const __m128i* slots(const Round_Keys& keys) {
    return reinterpret_cast<const __m128i*>(keys.words.data());
}

AES_TARGET inline __m128i load(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

AES_TARGET inline void store(std::uint8_t* p, __m128i x) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x);
}

// The schedule's words are big-endian in the round key's byte order: swaps the bytes
// of each 32-bit lane, both ways.
AES_TARGET inline __m128i swap_words(__m128i x) {
    return _mm_shuffle_epi8(x, _mm_set_epi8(12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3));
}

AES_TARGET inline __m128i load_round(const AES_Expanded_Key& expanded, int round) {
    return swap_words(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&expanded[4 * round])));
}

AES_TARGET inline void store_round(AES_Expanded_Key& expanded, int round, __m128i key) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&expanded[4 * round]), swap_words(key));
}

// One step of the key schedule. Every 32-bit lane is first made RotWord(w3), so that
// ShiftRows inside AESENCLAST changes nothing and it gives SubWord(RotWord(w3)) ^ Rcon in
// every lane: a shorter dependency chain than AESKEYGENASSIST's on current processors.
AES_TARGET inline __m128i next_round_key(__m128i key, __m128i rcon) {
    const __m128i turned = _mm_shuffle_epi8(key, _mm_set1_epi32(0x0c0f0e0d));
    const __m128i assist = _mm_aesenclast_si128(turned, rcon);
    key = _mm_xor_si128(key, _mm_slli_si128(key, 4));
    key = _mm_xor_si128(key, _mm_slli_si128(key, 4));
    key = _mm_xor_si128(key, _mm_slli_si128(key, 4));
    return _mm_xor_si128(key, assist);
}

AES_TARGET void expand(const AES_Key& key, __m128i* rk) {
    rk[0] = load(key.data());
    // Rcon in the first byte of every word: 0x01, doubled up to 0x80, then 0x1B and 0x36.
    __m128i rcon = _mm_set1_epi32(0x01);
#pragma GCC unroll 10
    for (int round = 1; round <= 10; ++round) {
        rk[round] = next_round_key(rk[round - 1], rcon);
        rcon = round == 8 ? _mm_set1_epi32(0x1B) : _mm_slli_epi32(rcon, 1);
    }
}

AES_TARGET void expand_key(const AES_Key& key, AES_Expanded_Key& expanded) {
    __m128i rk[11];
    expand(key, rk);
    for (int round = 0; round <= 10; ++round)
        store_round(expanded, round, rk[round]);
}

AES_TARGET void invert_schedule(AES_Expanded_Key& expanded) {
    for (int round = 1; round < 10; ++round)
        store_round(expanded, round, _mm_aesimc_si128(load_round(expanded, round)));
}

AES_TARGET void encryption_keys(const AES_Key& key, Round_Keys& keys) {
    expand(key, slots(keys));
}

AES_TARGET void decryption_keys(const AES_Key& key, Round_Keys& keys) {
    __m128i* rk = slots(keys);
    expand(key, rk);
    for (int round = 1; round < 10; ++round)
        rk[round] = _mm_aesimc_si128(rk[round]);
}

AES_TARGET void keys_from_schedule(const AES_Expanded_Key& expanded, Round_Keys& keys) {
    __m128i* rk = slots(keys);
    for (int round = 0; round <= 10; ++round)
        rk[round] = load_round(expanded, round);
}

AES_TARGET inline __m128i encrypt(__m128i x, const __m128i* rk) {
    x = _mm_xor_si128(x, rk[0]);
#pragma GCC unroll 9
    for (int round = 1; round < 10; ++round)
        x = _mm_aesenc_si128(x, rk[round]);
    return _mm_aesenclast_si128(x, rk[10]);
}

AES_TARGET void encrypt_block(const Round_Keys& keys, const std::uint8_t* in, std::uint8_t* out) {
    store(out, encrypt(load(in), slots(keys)));
}

// N blocks at once: their decryptions are independent, so the instructions of one
// block run while those of the others are still in flight. All N cipher blocks are
// read before any plaintext is written, for in == out.
template <int N>
AES_TARGET inline void decrypt_group(const __m128i* dk, const std::uint8_t* in, std::uint8_t* out,
                                     __m128i& chain) {
    __m128i cipher[N], x[N];
#pragma GCC unroll 8
    for (int i = 0; i < N; ++i) {
        cipher[i] = load(in + 16 * i);
        x[i] = _mm_xor_si128(cipher[i], dk[10]);
    }
#pragma GCC unroll 9
    for (int round = 9; round >= 1; --round)
#pragma GCC unroll 8
        for (int i = 0; i < N; ++i)
            x[i] = _mm_aesdec_si128(x[i], dk[round]);
#pragma GCC unroll 8
    for (int i = 0; i < N; ++i)
        x[i] = _mm_aesdeclast_si128(x[i], dk[0]);
    store(out, _mm_xor_si128(x[0], chain));
#pragma GCC unroll 8
    for (int i = 1; i < N; ++i)
        store(out + 16 * i, _mm_xor_si128(x[i], cipher[i - 1]));
    chain = cipher[N - 1];
}

AES_TARGET void decrypt_cbc(const Round_Keys& keys, const std::uint8_t* in, std::size_t blocks,
                            const std::uint8_t* iv, std::uint8_t* out) {
    __m128i dk[11];
    for (int round = 0; round <= 10; ++round)
        dk[round] = slots(keys)[round];
    __m128i chain = load(iv);
    std::size_t at = 0;
    for (; blocks - at >= 8; at += 8)
        decrypt_group<8>(dk, in + 16 * at, out + 16 * at, chain);
    if (blocks - at >= 4) {
        decrypt_group<4>(dk, in + 16 * at, out + 16 * at, chain);
        at += 4;
    }
    if (blocks - at >= 2) {
        decrypt_group<2>(dk, in + 16 * at, out + 16 * at, chain);
        at += 2;
    }
    if (blocks - at == 1)
        decrypt_group<1>(dk, in + 16 * at, out + 16 * at, chain);
}

AES_TARGET void cbc_mac(const Round_Keys& keys, const std::uint8_t* in, std::size_t blocks,
                        std::uint8_t* x) {
    const __m128i* rk = slots(keys);
    __m128i mac = load(x);
    for (std::size_t b = 0; b < blocks; ++b)
        mac = encrypt(_mm_xor_si128(mac, load(in + 16 * b)), rk);
    store(x, mac);
}

constexpr Aes_Path Instructions = {
    .name = "instructions",
    .expand_key = expand_key,
    .invert_schedule = invert_schedule,
    .encryption_keys = encryption_keys,
    .decryption_keys = decryption_keys,
    .keys_from_schedule = keys_from_schedule,
    .encrypt_block = encrypt_block,
    .decrypt_cbc = decrypt_cbc,
    .cbc_mac = cbc_mac,
};

} // namespace

const Aes_Path* instruction_path() {
    __builtin_cpu_init();
    const bool present = __builtin_cpu_supports("aes") && __builtin_cpu_supports("ssse3");
    return present ? &Instructions : nullptr;
}

} // namespace scan::aes_detail

#else

namespace scan::aes_detail {

const Aes_Path* instruction_path() {
    return nullptr;
}

} // namespace scan::aes_detail

#endif
