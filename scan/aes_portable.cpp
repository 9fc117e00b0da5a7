// The portable AES-128: bitsliced, so no memory access and no branch depends on the
// key or the data. Up to four blocks are worked on at once, as eight 64-bit bit
// planes: plane j holds bit j of each of the 64 bytes, the byte of row r and column c
// of block slot b at bit 16r + 4b + c. A rotation by 16 bits then turns the rows of
// every column, which is what MixColumns needs, and ShiftRows turns 4-bit groups.

#include "scan/aes_paths.h"

#include <algorithm>

namespace scan::aes_detail {

namespace {

using Planes = std::array<std::uint64_t, 8>;

constexpr int Slots = 4;

constexpr std::uint64_t rotr(std::uint64_t x, int n) {
    return (x >> n) | (x << (64 - n));
}

void swap_bits(std::uint64_t& a, std::uint64_t& b, std::uint64_t mask, int shift) {
    const std::uint64_t t = ((a >> shift) ^ b) & mask;
    b ^= t;
    a ^= t << shift;
}

// Exchanges bit j of byte m of word k with bit k of byte m of word j; its own inverse.
void transpose(Planes& w) {
    for (int k = 0; k < 8; k += 2)
        swap_bits(w[k], w[k + 1], 0x5555555555555555u, 1);
    for (int k : {0, 1, 4, 5})
        swap_bits(w[k], w[k + 2], 0x3333333333333333u, 2);
    for (int k = 0; k < 4; ++k)
        swap_bits(w[k], w[k + 4], 0x0F0F0F0F0F0F0F0Fu, 4);
}

std::uint32_t load_column(const std::uint8_t* p) {
    return p[0] | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

void store_column(std::uint8_t* p, std::uint32_t x) {
    for (int row = 0; row < 4; ++row)
        p[row] = static_cast<std::uint8_t>(x >> (8 * row));
}

// Bytes 0..3 to bytes 0, 2, 4 and 6, and back.
std::uint64_t spread(std::uint32_t x) {
    std::uint64_t y = x;
    y = (y | (y << 16)) & 0x0000FFFF0000FFFFu;
    return (y | (y << 8)) & 0x00FF00FF00FF00FFu;
}

std::uint32_t unspread(std::uint64_t y) {
    y &= 0x00FF00FF00FF00FFu;
    y = (y | (y >> 8)) & 0x0000FFFF0000FFFFu;
    return static_cast<std::uint32_t>(y | (y >> 16));
}

// Before the transposition, word k = 4 (slot % 2) + column holds, at byte 2 row + slot / 2,
// the byte of that row, column and slot: after it, bit 8m + k of plane j is bit j of
// byte m of word k, that is bit 16 row + 4 slot + column. A column of a block is 4
// bytes in a row, so a word is two columns spread over the even and the odd bytes.
// Empty slots are zero.
Planes to_planes(const std::uint8_t* blocks, int count) {
    Planes w;
    for (int k = 0; k < 8; ++k) {
        const int slot = k >> 2, column = k & 3;
        const std::uint32_t low = slot < count ? load_column(blocks + 16 * slot + 4 * column) : 0;
        const std::uint32_t high =
            slot + 2 < count ? load_column(blocks + 16 * (slot + 2) + 4 * column) : 0;
        w[k] = spread(low) | (spread(high) << 8);
    }
    transpose(w);
    return w;
}

void from_planes(Planes w, std::uint8_t* blocks, int count) {
    transpose(w);
    for (int k = 0; k < 8; ++k) {
        const int slot = k >> 2, column = k & 3;
        if (slot < count)
            store_column(blocks + 16 * slot + 4 * column, unspread(w[k]));
        if (slot + 2 < count)
            store_column(blocks + 16 * (slot + 2) + 4 * column, unspread(w[k] >> 8));
    }
}

// The S-box as the 113-gate circuit of Boyar and Peralta ("A depth-16 circuit for the
// AES S-box", 2011); x0 is the most significant bit.
void sub_bytes(Planes& q) {
    const std::uint64_t x0 = q[7], x1 = q[6], x2 = q[5], x3 = q[4], x4 = q[3], x5 = q[2], x6 = q[1],
                        x7 = q[0];
    // Top linear layer.
    const std::uint64_t y14 = x3 ^ x5, y13 = x0 ^ x6, y9 = x0 ^ x3, y8 = x0 ^ x5, t0 = x1 ^ x2;
    const std::uint64_t y1 = t0 ^ x7, y4 = y1 ^ x3, y12 = y13 ^ y14, y2 = y1 ^ x0, y5 = y1 ^ x6;
    const std::uint64_t y3 = y5 ^ y8, t1 = x4 ^ y12, y15 = t1 ^ x5, y20 = t1 ^ x1, y6 = y15 ^ x7;
    const std::uint64_t y10 = y15 ^ t0, y11 = y20 ^ y9, y7 = x7 ^ y11, y17 = y10 ^ y11;
    const std::uint64_t y19 = y10 ^ y8, y16 = t0 ^ y11, y21 = y13 ^ y16, y18 = x0 ^ y16;
    // Inversion in GF(2^4)^2.
    const std::uint64_t t2 = y12 & y15, t3 = y3 & y6, t4 = t3 ^ t2, t5 = y4 & x7, t6 = t5 ^ t2;
    const std::uint64_t t7 = y13 & y16, t8 = y5 & y1, t9 = t8 ^ t7, t10 = y2 & y7, t11 = t10 ^ t7;
    const std::uint64_t t12 = y9 & y11, t13 = y14 & y17, t14 = t13 ^ t12, t15 = y8 & y10;
    const std::uint64_t t16 = t15 ^ t12, t17 = t4 ^ t14, t18 = t6 ^ t16, t19 = t9 ^ t14;
    const std::uint64_t t20 = t11 ^ t16, t21 = t17 ^ y20, t22 = t18 ^ y19, t23 = t19 ^ y21;
    const std::uint64_t t24 = t20 ^ y18, t25 = t21 ^ t22, t26 = t21 & t23, t27 = t24 ^ t26;
    const std::uint64_t t28 = t25 & t27, t29 = t28 ^ t22, t30 = t23 ^ t24, t31 = t22 ^ t26;
    const std::uint64_t t32 = t31 & t30, t33 = t32 ^ t24, t34 = t23 ^ t33, t35 = t27 ^ t33;
    const std::uint64_t t36 = t24 & t35, t37 = t36 ^ t34, t38 = t27 ^ t36, t39 = t29 & t38;
    const std::uint64_t t40 = t25 ^ t39, t41 = t40 ^ t37, t42 = t29 ^ t33, t43 = t29 ^ t40;
    const std::uint64_t t44 = t33 ^ t37, t45 = t42 ^ t41;
    const std::uint64_t z0 = t44 & y15, z1 = t37 & y6, z2 = t33 & x7, z3 = t43 & y16;
    const std::uint64_t z4 = t40 & y1, z5 = t29 & y7, z6 = t42 & y11, z7 = t45 & y17;
    const std::uint64_t z8 = t41 & y10, z9 = t44 & y12, z10 = t37 & y3, z11 = t33 & y4;
    const std::uint64_t z12 = t43 & y13, z13 = t40 & y5, z14 = t29 & y2, z15 = t42 & y9;
    const std::uint64_t z16 = t45 & y14, z17 = t41 & y8;
    // Bottom linear layer, with the affine constant 0x63 as the complements.
    const std::uint64_t t46 = z15 ^ z16, t47 = z10 ^ z11, t48 = z5 ^ z13, t49 = z9 ^ z10;
    const std::uint64_t t50 = z2 ^ z12, t51 = z2 ^ z5, t52 = z7 ^ z8, t53 = z0 ^ z3;
    const std::uint64_t t54 = z6 ^ z7, t55 = z16 ^ z17, t56 = z12 ^ t48, t57 = t50 ^ t53;
    const std::uint64_t t58 = z4 ^ t46, t59 = z3 ^ t54, t60 = t46 ^ t57, t61 = z14 ^ t57;
    const std::uint64_t t62 = t52 ^ t58, t63 = t49 ^ t58, t64 = z4 ^ t59, t65 = t61 ^ t62;
    const std::uint64_t t66 = z1 ^ t63, t67 = t64 ^ t65;
    const std::uint64_t s0 = t59 ^ t63, s6 = t56 ^ ~t62, s7 = t48 ^ ~t60, s3 = t53 ^ t66;
    const std::uint64_t s4 = t51 ^ t66, s5 = t47 ^ t65, s1 = t64 ^ ~s3, s2 = t55 ^ ~t67;
    q = {s7, s6, s5, s4, s3, s2, s1, s0};
}

// v -> A^-1(v xor 0x63), A the affine map's linear part: rotations by 1, 3 and 6 bits,
// then the constant 0x05.
void inverse_affine(Planes& q) {
    const Planes p = q;
    for (int j = 0; j < 8; ++j)
        q[j] = p[(j + 7) & 7] ^ p[(j + 5) & 7] ^ p[(j + 2) & 7];
    q[0] = ~q[0];
    q[2] = ~q[2];
}

// S^-1(y) = G(S(G(y))) with G the inverse affine map above.
void inv_sub_bytes(Planes& q) {
    inverse_affine(q);
    sub_bytes(q);
    inverse_affine(q);
}

// Row r of each slot's 4-bit group turns right (ShiftRows) or left (its inverse) by r.
constexpr std::uint64_t in_row(int row, std::uint64_t pattern) {
    return pattern << (16 * row);
}

std::uint64_t shift_rows(std::uint64_t x) {
    return (x & in_row(0, 0xFFFF)) | ((x >> 1) & in_row(1, 0x7777)) |
           ((x << 3) & in_row(1, 0x8888)) | ((x >> 2) & in_row(2, 0x3333)) |
           ((x << 2) & in_row(2, 0xCCCC)) | ((x >> 3) & in_row(3, 0x1111)) |
           ((x << 1) & in_row(3, 0xEEEE));
}

std::uint64_t inv_shift_rows(std::uint64_t x) {
    return (x & in_row(0, 0xFFFF)) | ((x << 1) & in_row(1, 0xEEEE)) |
           ((x >> 3) & in_row(1, 0x1111)) | ((x << 2) & in_row(2, 0xCCCC)) |
           ((x >> 2) & in_row(2, 0x3333)) | ((x << 3) & in_row(3, 0x8888)) |
           ((x >> 1) & in_row(3, 0x7777));
}

// Multiplication by x in GF(2^8): the planes move up one bit, the top one folds back
// into bits 0, 1, 3 and 4 (0x1B).
Planes xtime(const Planes& t) {
    return {t[7], t[0] ^ t[7], t[1], t[2] ^ t[7], t[3] ^ t[7], t[4], t[5], t[6]};
}

// out[r] = 2 (a[r] ^ a[r+1]) ^ a[r+1] ^ a[r+2] ^ a[r+3]; a rotation right by 16 bits
// brings row r + 1 to row r.
void mix_columns(Planes& q) {
    Planes next, pair;
    for (int j = 0; j < 8; ++j) {
        next[j] = rotr(q[j], 16);
        pair[j] = q[j] ^ next[j];
    }
    const Planes doubled = xtime(pair);
    for (int j = 0; j < 8; ++j)
        q[j] = doubled[j] ^ next[j] ^ rotr(pair[j], 32);
}

// InvMixColumns = MixColumns after a[r] ^= 4 (a[r] ^ a[r+2]).
void inv_mix_columns(Planes& q) {
    Planes across;
    for (int j = 0; j < 8; ++j)
        across[j] = q[j] ^ rotr(q[j], 32);
    const Planes quadrupled = xtime(xtime(across));
    for (int j = 0; j < 8; ++j)
        q[j] ^= quadrupled[j];
    mix_columns(q);
}

// Round key r is planes 8r..8r+7 of the words.
void add_round_key(Planes& q, const Round_Keys& keys, int round) {
    for (int j = 0; j < 8; ++j)
        q[j] ^= keys.words[8 * round + j];
}

Planes get_round_key(const Round_Keys& keys, int round) {
    Planes q;
    std::copy_n(keys.words.begin() + 8 * round, 8, q.begin());
    return q;
}

void set_round_key(Round_Keys& keys, int round, const Planes& q) {
    std::copy(q.begin(), q.end(), keys.words.begin() + 8 * round);
}

void encrypt(Planes& q, const Round_Keys& keys) {
    add_round_key(q, keys, 0);
    for (int round = 1; round <= 10; ++round) {
        sub_bytes(q);
        for (auto& plane : q)
            plane = shift_rows(plane);
        if (round < 10)
            mix_columns(q);
        add_round_key(q, keys, round);
    }
}

// The equivalent inverse cipher of FIPS 197, with a decryption schedule.
void decrypt(Planes& q, const Round_Keys& keys) {
    add_round_key(q, keys, 10);
    for (int round = 9; round >= 0; --round) {
        inv_sub_bytes(q);
        for (auto& plane : q)
            plane = inv_shift_rows(plane);
        if (round > 0)
            inv_mix_columns(q);
        add_round_key(q, keys, round);
    }
}

// Slot 0's bytes copied into every slot; the other slots of Q must be empty.
Planes replicated(Planes q) {
    for (auto& plane : q) {
        plane |= plane << 4;
        plane |= plane << 8;
    }
    return q;
}

constexpr std::array<std::uint8_t, 10> Rcon = {0x01, 0x02, 0x04, 0x08, 0x10,
                                               0x20, 0x40, 0x80, 0x1B, 0x36};

// One step of the key schedule on whole round keys: column c of the next key is
// column c of this one XOR its columns before c XOR SubWord(RotWord(column 3)) ^ Rcon.
Planes next_round_key(const Planes& key, std::uint8_t rcon) {
    Planes turned;
    for (int j = 0; j < 8; ++j)
        turned[j] = rotr(key[j], 16);
    sub_bytes(turned);
    Planes next;
    for (int j = 0; j < 8; ++j) {
        std::uint64_t spread_word = turned[j] & 0x8888888888888888u;
        if ((rcon >> j) & 1)
            spread_word ^= 0x8888u; // row 0 of column 3 in every slot
        spread_word |= spread_word >> 1;
        spread_word |= spread_word >> 2;
        std::uint64_t prefix = key[j];
        prefix ^= (prefix << 1) & 0xEEEEEEEEEEEEEEEEu;
        prefix ^= (prefix << 2) & 0xCCCCCCCCCCCCCCCCu;
        next[j] = prefix ^ spread_word;
    }
    return next;
}

void word_bytes(const AES_Expanded_Key& expanded, int round, std::uint8_t* bytes) {
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<std::uint8_t>(expanded[4 * round + i / 4] >> (24 - 8 * (i % 4)));
}

void bytes_word(const std::uint8_t* bytes, AES_Expanded_Key& expanded, int round) {
    for (int c = 0; c < 4; ++c)
        expanded[4 * round + c] = (std::uint32_t{bytes[4 * c]} << 24) |
                                  (std::uint32_t{bytes[4 * c + 1]} << 16) |
                                  (std::uint32_t{bytes[4 * c + 2]} << 8) | bytes[4 * c + 3];
}

void encryption_keys(const AES_Key& key, Round_Keys& keys) {
    Planes round_key = replicated(to_planes(key.data(), 1));
    set_round_key(keys, 0, round_key);
    for (int round = 1; round <= 10; ++round) {
        round_key = next_round_key(round_key, Rcon[round - 1]);
        set_round_key(keys, round, round_key);
    }
}

void decryption_keys(const AES_Key& key, Round_Keys& keys) {
    encryption_keys(key, keys);
    for (int round = 1; round < 10; ++round) {
        Planes q = get_round_key(keys, round);
        inv_mix_columns(q);
        set_round_key(keys, round, q);
    }
}

void expand_key(const AES_Key& key, AES_Expanded_Key& expanded) {
    Round_Keys keys;
    encryption_keys(key, keys);
    for (int round = 0; round <= 10; ++round) {
        std::uint8_t bytes[16];
        from_planes(get_round_key(keys, round), bytes, 1);
        bytes_word(bytes, expanded, round);
    }
}

void invert_schedule(AES_Expanded_Key& expanded) {
    for (int round = 1; round < 10; ++round) {
        std::uint8_t bytes[16];
        word_bytes(expanded, round, bytes);
        Planes q = to_planes(bytes, 1);
        inv_mix_columns(q);
        from_planes(q, bytes, 1);
        bytes_word(bytes, expanded, round);
    }
}

void keys_from_schedule(const AES_Expanded_Key& expanded, Round_Keys& keys) {
    for (int round = 0; round <= 10; ++round) {
        std::uint8_t bytes[16];
        word_bytes(expanded, round, bytes);
        set_round_key(keys, round, replicated(to_planes(bytes, 1)));
    }
}

void encrypt_block(const Round_Keys& keys, const std::uint8_t* in, std::uint8_t* out) {
    Planes q = to_planes(in, 1);
    encrypt(q, keys);
    from_planes(q, out, 1);
}

void decrypt_cbc(const Round_Keys& keys, const std::uint8_t* in, std::size_t blocks,
                 const std::uint8_t* iv, std::uint8_t* out) {
    std::uint8_t chain[16];
    std::copy_n(iv, 16, chain);
    for (std::size_t at = 0; at < blocks;) {
        const int count = static_cast<int>(std::min<std::size_t>(blocks - at, Slots));
        // The cipher blocks are kept before anything is written, for in == out.
        std::uint8_t cipher[16 * Slots];
        std::copy_n(in + 16 * at, 16 * count, cipher);
        Planes q = to_planes(cipher, count);
        decrypt(q, keys);
        std::uint8_t* plain = out + 16 * at;
        from_planes(q, plain, count);
        for (int i = 0; i < 16; ++i)
            plain[i] ^= chain[i];
        for (int i = 16; i < 16 * count; ++i)
            plain[i] ^= cipher[i - 16];
        std::copy_n(cipher + 16 * (count - 1), 16, chain);
        at += static_cast<std::size_t>(count);
    }
}

void cbc_mac(const Round_Keys& keys, const std::uint8_t* in, std::size_t blocks, std::uint8_t* x) {
    for (std::size_t b = 0; b < blocks; ++b) {
        for (int i = 0; i < 16; ++i)
            x[i] ^= in[16 * b + i];
        encrypt_block(keys, x, x);
    }
}

constexpr Aes_Path Portable = {
    .name = "portable",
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

const Aes_Path& portable_path() {
    return Portable;
}

} // namespace scan::aes_detail
