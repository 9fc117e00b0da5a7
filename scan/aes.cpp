#include "scan/aes.h"

#include <algorithm>

namespace scan {

namespace {

// Tables of FIPS 197, built at compile time: the S-box, its inverse, and the
// round tables that merge SubBytes with MixColumns (Te) and InvSubBytes with
// InvMixColumns (Td), each as four byte rotations.

constexpr std::uint8_t xtime(std::uint8_t x) {
    return static_cast<std::uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1B : 0x00));
}

constexpr std::uint8_t gf_mul(std::uint8_t a, std::uint8_t b) {
    std::uint8_t product = 0;
    while (b != 0) {
        if (b & 1)
            product ^= a;
        a = xtime(a);
        b >>= 1;
    }
    return product;
}

constexpr std::uint8_t rotl8(std::uint8_t x, int n) {
    return static_cast<std::uint8_t>((x << n) | (x >> (8 - n)));
}

constexpr std::array<std::uint8_t, 256> make_sbox() {
    std::array<std::uint8_t, 256> box{};
    // p walks the multiplicative group by powers of 3, q by powers of 3^-1, so q is
    // the inverse of p at every step.
    std::uint8_t p = 1;
    std::uint8_t q = 1;
    do {
        p = static_cast<std::uint8_t>(p ^ (p << 1) ^ ((p & 0x80) ? 0x1B : 0));
        q = static_cast<std::uint8_t>(q ^ (q << 1));
        q = static_cast<std::uint8_t>(q ^ (q << 2));
        q = static_cast<std::uint8_t>(q ^ (q << 4));
        if (q & 0x80)
            q ^= 0x09;
        const std::uint8_t affine = q ^ rotl8(q, 1) ^ rotl8(q, 2) ^ rotl8(q, 3) ^ rotl8(q, 4);
        box[p] = affine ^ 0x63;
    } while (p != 1);
    box[0] = 0x63;
    return box;
}

constexpr std::array<std::uint8_t, 256> Sbox = make_sbox();

constexpr std::array<std::uint8_t, 256> make_inverse_sbox() {
    std::array<std::uint8_t, 256> inverse{};
    for (int i = 0; i < 256; ++i)
        inverse[Sbox[i]] = static_cast<std::uint8_t>(i);
    return inverse;
}

constexpr std::array<std::uint8_t, 256> Inv_Sbox = make_inverse_sbox();

constexpr std::uint32_t word(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    return (std::uint32_t{b0} << 24) | (std::uint32_t{b1} << 16) | (std::uint32_t{b2} << 8) | b3;
}

constexpr std::uint32_t rotr(std::uint32_t w, int n) {
    return n == 0 ? w : (w >> n) | (w << (32 - n));
}

using Round_Table = std::array<std::array<std::uint32_t, 256>, 4>;

constexpr Round_Table make_enc_tables() {
    Round_Table t{};
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t s = Sbox[i];
        const std::uint32_t w = word(gf_mul(s, 2), s, s, gf_mul(s, 3));
        for (int r = 0; r < 4; ++r)
            t[r][i] = rotr(w, 8 * r);
    }
    return t;
}

constexpr Round_Table make_dec_tables() {
    Round_Table t{};
    for (int i = 0; i < 256; ++i) {
        const std::uint8_t s = Inv_Sbox[i];
        const std::uint32_t w = word(gf_mul(s, 14), gf_mul(s, 9), gf_mul(s, 13), gf_mul(s, 11));
        for (int r = 0; r < 4; ++r)
            t[r][i] = rotr(w, 8 * r);
    }
    return t;
}

constexpr Round_Table Te = make_enc_tables();
constexpr Round_Table Td = make_dec_tables();

constexpr std::array<std::uint8_t, 10> Rcon = {0x01, 0x02, 0x04, 0x08, 0x10,
                                               0x20, 0x40, 0x80, 0x1B, 0x36};

constexpr std::uint8_t byte_of(std::uint32_t w, int n) {
    return static_cast<std::uint8_t>(w >> (24 - 8 * n));
}

std::uint32_t load_word(const AES_Block& b, int column) {
    return word(b[4 * column], b[4 * column + 1], b[4 * column + 2], b[4 * column + 3]);
}

void store_word(AES_Block& b, int column, std::uint32_t w) {
    for (int n = 0; n < 4; ++n)
        b[4 * column + n] = byte_of(w, n);
}

std::uint32_t sub_word(std::uint32_t w) {
    return word(Sbox[byte_of(w, 0)], Sbox[byte_of(w, 1)], Sbox[byte_of(w, 2)], Sbox[byte_of(w, 3)]);
}

std::uint32_t inv_mix_column(std::uint32_t w) {
    // Td applies InvSubBytes first, so feed it the S-box image of each byte.
    return Td[0][Sbox[byte_of(w, 0)]] ^ Td[1][Sbox[byte_of(w, 1)]] ^ Td[2][Sbox[byte_of(w, 2)]] ^
           Td[3][Sbox[byte_of(w, 3)]];
}

} // namespace

void AES_Expand_Key_Enc(const AES_Key& Key, AES_Expanded_Key& Expanded) {
    for (int i = 0; i < 4; ++i)
        Expanded[i] = word(Key[4 * i], Key[4 * i + 1], Key[4 * i + 2], Key[4 * i + 3]);
    for (int i = 4; i < 44; ++i) {
        std::uint32_t temp = Expanded[i - 1];
        if (i % 4 == 0)
            temp = sub_word(rotr(temp, 24)) ^ (std::uint32_t{Rcon[i / 4 - 1]} << 24);
        Expanded[i] = Expanded[i - 4] ^ temp;
    }
}

void AES_Invert_Key_Schedule(AES_Expanded_Key& Expanded) {
    for (int i = 4; i < 40; ++i)
        Expanded[i] = inv_mix_column(Expanded[i]);
}

void AES_Expand_Key_Dec(const AES_Key& Key, AES_Expanded_Key& Expanded) {
    AES_Expand_Key_Enc(Key, Expanded);
    AES_Invert_Key_Schedule(Expanded);
}

void AES_Encrypt_Block(const AES_Block& In, const AES_Expanded_Key& Key, AES_Block& Out) {
    std::uint32_t s[4];
    for (int c = 0; c < 4; ++c)
        s[c] = load_word(In, c) ^ Key[c];
    for (int round = 1; round < 10; ++round) {
        std::uint32_t t[4];
        for (int c = 0; c < 4; ++c)
            t[c] = Te[0][byte_of(s[c], 0)] ^ Te[1][byte_of(s[(c + 1) % 4], 1)] ^
                   Te[2][byte_of(s[(c + 2) % 4], 2)] ^ Te[3][byte_of(s[(c + 3) % 4], 3)] ^
                   Key[4 * round + c];
        std::copy(t, t + 4, s);
    }
    for (int c = 0; c < 4; ++c)
        store_word(Out, c,
                   word(Sbox[byte_of(s[c], 0)], Sbox[byte_of(s[(c + 1) % 4], 1)],
                        Sbox[byte_of(s[(c + 2) % 4], 2)], Sbox[byte_of(s[(c + 3) % 4], 3)]) ^
                       Key[40 + c]);
}

void AES_Decrypt_Block(const AES_Block& In, const AES_Expanded_Key& Key, AES_Block& Out) {
    std::uint32_t s[4];
    for (int c = 0; c < 4; ++c)
        s[c] = load_word(In, c) ^ Key[40 + c];
    for (int round = 9; round >= 1; --round) {
        std::uint32_t t[4];
        for (int c = 0; c < 4; ++c)
            t[c] = Td[0][byte_of(s[c], 0)] ^ Td[1][byte_of(s[(c + 3) % 4], 1)] ^
                   Td[2][byte_of(s[(c + 2) % 4], 2)] ^ Td[3][byte_of(s[(c + 1) % 4], 3)] ^
                   Key[4 * round + c];
        std::copy(t, t + 4, s);
    }
    for (int c = 0; c < 4; ++c)
        store_word(Out, c,
                   word(Inv_Sbox[byte_of(s[c], 0)], Inv_Sbox[byte_of(s[(c + 3) % 4], 1)],
                        Inv_Sbox[byte_of(s[(c + 2) % 4], 2)],
                        Inv_Sbox[byte_of(s[(c + 1) % 4], 3)]) ^
                       Key[c]);
}

void AES_Decrypt_Stream_CBC(std::span<const std::uint8_t> Source, const AES_Key& Key,
                            const AES_Block& IV, std::span<std::uint8_t> Dest) {
    AES_Expanded_Key expanded;
    AES_Expand_Key_Dec(Key, expanded);
    AES_Decrypt_Stream_CBC_Expanded(Source, expanded, IV, Dest);
}

void AES_Decrypt_Stream_CBC_Expanded(std::span<const std::uint8_t> Source,
                                     const AES_Expanded_Key& Key, const AES_Block& IV,
                                     std::span<std::uint8_t> Dest) {
    if (Source.empty())
        return;
    if (Source.size() % 16 != 0)
        throw EAESError("Invalid buffer size for decryption");
    if (Dest.size() < Source.size())
        throw EAESError("Stream write error");
    AES_Block chain = IV;
    for (std::size_t at = 0; at < Source.size(); at += 16) {
        AES_Block cipher;
        std::copy_n(Source.begin() + at, 16, cipher.begin());
        AES_Block plain;
        AES_Decrypt_Block(cipher, Key, plain);
        AES_Xor_Block(plain, chain);
        std::copy(plain.begin(), plain.end(), Dest.begin() + at);
        chain = cipher; // kept before the write, so Source and Dest may overlap
    }
}

AES_Block CMAC_Shift_Left(const AES_Block& Block) {
    AES_Block shifted;
    for (int i = 0; i < 16; ++i) {
        const std::uint8_t carry = i < 15 ? (Block[i + 1] >> 7) : 0;
        shifted[i] = static_cast<std::uint8_t>((Block[i] << 1) | carry);
    }
    return shifted;
}

void CMAC_Subkeys(const AES_Expanded_Key& Key, AES_Block& K1, AES_Block& K2) {
    AES_Block L;
    AES_Encrypt_Block(AES_Block{}, Key, L);
    K1 = CMAC_Shift_Left(L);
    if (L[0] & 0x80)
        K1[15] ^= 0x87;
    K2 = CMAC_Shift_Left(K1);
    if (K1[0] & 0x80)
        K2[15] ^= 0x87;
}

AES_Block CMAC_Pad_Block(std::span<const std::uint8_t> Partial) {
    AES_Block padded{};
    const std::size_t n = std::min<std::size_t>(Partial.size(), 15);
    std::copy_n(Partial.begin(), n, padded.begin());
    padded[n] = 0x80;
    return padded;
}

void AES_Xor_Block(AES_Block& Dest, const AES_Block& Source) {
    for (int i = 0; i < 16; ++i)
        Dest[i] ^= Source[i];
}

AES_Block AES_CMAC_Stream(std::span<const std::uint8_t> Source, const AES_Key& Key) {
    AES_Expanded_Key expanded;
    AES_Expand_Key_Enc(Key, expanded);
    return AES_CMAC_Stream_Expanded(Source, expanded);
}

AES_Block AES_CMAC_Stream_Expanded(std::span<const std::uint8_t> Source,
                                   const AES_Expanded_Key& Key) {
    AES_Block K1, K2;
    CMAC_Subkeys(Key, K1, K2);
    const std::size_t count = Source.size();
    std::size_t n = (count + 15) / 16;
    bool complete = false;
    if (n == 0)
        n = 1;
    else
        complete = count % 16 == 0;

    const std::size_t last_at = (n - 1) * 16;
    AES_Block last;
    if (complete) {
        std::copy_n(Source.begin() + last_at, 16, last.begin());
        AES_Xor_Block(last, K1);
    } else {
        last = CMAC_Pad_Block(Source.subspan(last_at));
        AES_Xor_Block(last, K2);
    }

    AES_Block x{};
    for (std::size_t i = 0; i + 1 < n; ++i) {
        AES_Block block;
        std::copy_n(Source.begin() + 16 * i, 16, block.begin());
        AES_Xor_Block(x, block);
        AES_Encrypt_Block(x, Key, x);
    }
    AES_Xor_Block(x, last);
    AES_Block mac;
    AES_Encrypt_Block(x, Key, mac);
    return mac;
}

} // namespace scan
