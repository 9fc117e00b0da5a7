/*
 * Checks AES-128 on single blocks, CBC decryption and CMAC against published vectors and against
 * OpenSSL on random input. The plain tests run on whichever path the library picks by itself,
 * while the parameterised ones force the processor's instructions or the portable cipher and
 * repeat the checks on each. A key is expanded before block use, into one schedule for encryption
 * and CMAC and another for decryption and CBC; the stream routines take either the key or, in
 * their expanded forms, the ready schedule. Buffers filled with 0xEE show whether a routine wrote
 * where it should not.
 */
#include "scan/aes.h"
#include "scan/aes_paths.h"
#include "support/hex.h"
#include "support/openssl_oracle.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

using namespace scan;
using namespace scan::aes_detail;
using scan_test::Bytes;
using scan_test::hex_bytes;

namespace {

// Turns hex digits into a fixed array, 32 digits for a key or block of 16 bytes. A wrong length is
// reported with EXPECT, since ASSERT cannot be used in a function that returns a value; the copy
// then stops at the shorter size and the rest stays zero.
template <typename Array> Array array_of(std::string_view hex) {
    const Bytes b = hex_bytes(hex);
    Array a{};
    EXPECT_EQ(b.size(), a.size());
    std::copy_n(b.begin(), std::min(b.size(), a.size()), a.begin());
    return a;
}

// The OpenSSL helpers for single blocks work with Bytes, so a block is converted before it is
// compared with their result.
Bytes bytes_of(const AES_Block& b) {
    return Bytes(b.begin(), b.end());
}

const auto Rfc_Key = array_of<AES_Key>("2b3f4c92420bce57e3989dce43c2c7c5");
// Four blocks, 64 bytes. The CMAC examples use its first 0, 16, 40 and 64 bytes as their messages.
const Bytes Sp_Plain = hex_bytes("6bc1bee22e409f96e93d7e117393172a"
                                 "ae2d8a571e03ac9c9eb76fac45af8e51"
                                 "30c81c46a35ce411e5fbc1191a0a52ef"
                                 "f69f2445df4f9b17ad2b417be66c3710");

} // namespace

TEST(Aes, Fips197AppendixC1BothDirections) {
    const auto key = array_of<AES_Key>("009e604a6e419cd6a010ed980eea3d8a");
    const auto plain = array_of<AES_Block>("00112233445566778899aabbccddeeff");
    const auto cipher = array_of<AES_Block>("69c4e0d86a7b0430d8cdb78070b4c55a");
    // Each direction has its own schedule, expanded from the same key; they are not
    // interchangeable.
    AES_Expanded_Key enc, dec;
    AES_Expand_Key_Enc(key, enc);
    AES_Expand_Key_Dec(key, dec);
    AES_Block out;
    AES_Encrypt_Block(plain, enc, out);
    EXPECT_EQ(out, cipher);
    AES_Decrypt_Block(cipher, dec, out);
    EXPECT_EQ(out, plain);
    // round[10].k_sch of Appendix C.1: 13111d7fe3944a17f307a78b4d2b30c5.
    EXPECT_EQ(enc[40], 0x13111d7fu);
    // The schedule has 4 * (10 + 1) = 44 words, so round 10 takes words 40 to 43. Each word holds
    // its first byte at the high end: 4d 2b 30 c5 is 0x4d2b30c5.
    EXPECT_EQ(enc[43], 0x4d2b30c5u);
}

TEST(Aes, Sp80038aCbcDecryption) {
    const auto iv = array_of<AES_Block>("009e604a6e419cd6a010ed980eea3d8a");
    const Bytes cipher = hex_bytes("7649abac8119b246cee98e9b12e9197d"
                                   "5086cb9b507219ee95db113a917678b2"
                                   "73bed6b8e3c1743b7116e69e22229516"
                                   "3ff1caa1681fac09120eca307586e1a7");
    Bytes out(cipher.size(), 0xEE);
    AES_Decrypt_Stream_CBC(cipher, Rfc_Key, iv, out);
    EXPECT_EQ(out, Sp_Plain);
    // In place, as the telegram decoder uses it.
    Bytes in_place = cipher;
    // CBC combines each decrypted block with the cipher block before it, so in place the routine
    // has to keep that cipher block before the plaintext overwrites it.
    AES_Decrypt_Stream_CBC(in_place, Rfc_Key, iv, in_place);
    EXPECT_EQ(in_place, Sp_Plain);
}

TEST(Aes, CbcRefusesPartialBlocksAndShortDestinations) {
    const AES_Block iv{};
    Bytes out(32, 0xEE);
    // Zero bytes are a whole number of blocks: no exception, and the destination stays as it was.
    AES_Decrypt_Stream_CBC(Bytes{}, Rfc_Key, iv, out); // nothing to do
    EXPECT_EQ(out, Bytes(32, 0xEE));
    // Lengths next to the block borders at 0, 16 and 32. The destination of 32 bytes would hold
    // each of them, so only the partial block can be the reason for the refusal.
    for (std::size_t length : {1u, 15u, 17u, 31u}) {
        const Bytes source(length, 0x11);
        try {
            AES_Decrypt_Stream_CBC(source, Rfc_Key, iv, out);
            ADD_FAILURE() << length << " bytes accepted";
        } catch (const EAESError& e) {
            EXPECT_STREQ(e.what(), "Invalid buffer size for decryption");
        }
        // With 17 or 31 bytes a whole first block is there, yet even that must not be written: the
        // length is checked before the first output.
        EXPECT_EQ(out, Bytes(32, 0xEE)) << "destination touched for " << length << " bytes";
    }
    // Here the source is two whole blocks and only the destination is too short.
    Bytes small(16);
    EXPECT_THROW(AES_Decrypt_Stream_CBC(Bytes(32, 0), Rfc_Key, iv, small), EAESError);
}

TEST(Aes, Rfc4493SubkeysAndExamples) {
    AES_Expanded_Key enc;
    AES_Expand_Key_Enc(Rfc_Key, enc);
    AES_Block k1, k2;
    // Each subkey is the value before it shifted left by one bit, with 0x87 added by XOR to the
    // last byte if a one was shifted out. The first starts with fb, so its top bit is set: its
    // last byte de becomes bc when shifted, and bc XOR 87 gives the 3b that ends the second.
    CMAC_Subkeys(enc, k1, k2);
    EXPECT_EQ(k1, array_of<AES_Block>("fbeed618357133667c85e08f7236a8de"));
    EXPECT_EQ(k2, array_of<AES_Block>("f7ddac306ae266ccf90bc11ee46d513b"));

    // The lengths reach both endings of CMAC. With 16 and 64 bytes the last block is complete and
    // takes the first subkey; with 0 bytes, and with 40, which leave 8 in the third block, it is
    // padded and takes the second.
    const struct {
        std::size_t length;
        const char* mac;
    } examples[] = {{0, "bb1d6929e95937287fa37d129b756746"},
                    {16, "070a16b46b4d4144f79bdd9dd04a287c"},
                    {40, "dfa66747de9ae63030ca32611497c827"},
                    {64, "51f0bebf7e3b9d92fc49741779363cfe"}};
    for (const auto& e : examples) {
        const std::span message(Sp_Plain.data(), e.length);
        EXPECT_EQ(AES_CMAC_Stream(message, Rfc_Key), array_of<AES_Block>(e.mac))
            << e.length << " bytes";
    }
}

TEST(Aes, CmacHelpers) {
    const auto block = array_of<AES_Block>("80000000000000000000000000000001");
    // The top bit is dropped and not fed back: the result ends in 02, not in 85, which is 02 XOR
    // 87. The helper only shifts, and the reduction belongs to the subkey derivation.
    EXPECT_EQ(CMAC_Shift_Left(block), array_of<AES_Block>("00000000000000000000000000000002"));
    const Bytes three = hex_bytes("010203");
    // The padding is one byte 80 and then zeros up to 16 bytes, so an empty message gives 80 and
    // fifteen zeros.
    EXPECT_EQ(CMAC_Pad_Block(three), array_of<AES_Block>("01020380000000000000000000000000"));
    EXPECT_EQ(CMAC_Pad_Block(Bytes{}), array_of<AES_Block>("80000000000000000000000000000000"));
}

// Random keys and inputs of many lengths against OpenSSL's implementation.
TEST(Aes, AgreesWithOpenSsl) {
    // The fixed seed gives the same keys and inputs in every run, so a failure can be repeated.
    std::mt19937 random(20240305);
    auto random_bytes = [&](std::size_t n) {
        Bytes b(n);
        for (auto& x : b)
            x = static_cast<std::uint8_t>(random());
        return b;
    };
    for (int round = 0; round < 40; ++round) {
        AES_Key key;
        AES_Block iv;
        const Bytes k = random_bytes(16), v = random_bytes(16);
        std::copy(k.begin(), k.end(), key.begin());
        std::copy(v.begin(), v.end(), iv.begin());

        const Bytes block = random_bytes(16);
        AES_Expanded_Key enc, dec;
        AES_Expand_Key_Enc(key, enc);
        AES_Expand_Key_Dec(key, dec);
        AES_Block in, out;
        std::copy(block.begin(), block.end(), in.begin());
        AES_Encrypt_Block(in, enc, out);
        EXPECT_EQ(bytes_of(out), scan_test::openssl_ecb_encrypt(key, block));
        // The random block is decrypted as it stands. Any 16 bytes are a valid cipher block, so it
        // need not come from an encryption.
        AES_Decrypt_Block(in, dec, out);
        EXPECT_EQ(bytes_of(out), scan_test::openssl_ecb_decrypt(key, block));

        // The step runs from 1 to 5 with the round. Rounds with step 1 try every length from 0 to
        // 70; those with step 5 try 0, 5, 10 and so on to 70.
        for (std::size_t length = 0; length <= 70; length += 1 + round % 5) {
            const Bytes message = random_bytes(length);
            EXPECT_EQ(AES_CMAC_Stream(message, key), scan_test::openssl_cmac(key, message))
                << "CMAC of " << length << " bytes";
        }
        // One to six whole blocks, 16 to 96 bytes.
        const Bytes cipher = random_bytes(16 * (1 + round % 6));
        Bytes plain(cipher.size());
        AES_Decrypt_Stream_CBC(cipher, key, iv, plain);
        EXPECT_EQ(plain, scan_test::openssl_cbc_decrypt(key, iv, cipher));
    }
}

// The same routines on each of their two paths, the processor's instructions and the
// portable bitsliced cipher: the published vectors, written here from FIPS 197,
// NIST SP 800-38A and RFC 4493, and random inputs against OpenSSL.

namespace {

// F.2.1/F.2.2: CBC-AES128 under Rfc_Key with the IV 000102...0f.
const Bytes Sp_Cbc_Cipher = hex_bytes("7649abac8119b246cee98e9b12e9197d"
                                      "5086cb9b507219ee95db113a917678b2"
                                      "73bed6b8e3c1743b7116e69e22229516"
                                      "3ff1caa1681fac09120eca307586e1a7");
const auto Sp_Iv = array_of<AES_Block>("009e604a6e419cd6a010ed980eea3d8a");

// Runs each test once per path. The parameter is the path's name, and the path is forced before
// the test body starts.
class Aes_Paths : public ::testing::TestWithParam<const char*> {
protected:
    // Any name but "portable" asks for the processor's instructions. Where these are absent the
    // pointer is null, and the skip leaves SetUp before it is dereferenced; the test body then
    // does not run.
    void SetUp() override {
        const Aes_Path* path =
            std::string_view(GetParam()) == "portable" ? &portable_path() : instruction_path();
        if (!path)
            GTEST_SKIP() << "this processor has no AES instructions";
        forced_.emplace(*path);
    }

    // GoogleTest builds a new fixture for each test, so each starts again from this seed and its
    // data do not depend on which tests ran before.
    std::mt19937 random_{20261217};

    Bytes random_bytes(std::size_t n) {
        Bytes b(n);
        for (auto& x : b)
            x = static_cast<std::uint8_t>(random_());
        return b;
    }

    template <typename Array> Array random_array() {
        Array a;
        for (auto& x : a)
            x = static_cast<std::uint8_t>(random_());
        return a;
    }

private:
    // Optional because the path is known only in SetUp. As a member it lives through the test body
    // and goes with the fixture.
    std::optional<Forced_Aes_Path> forced_;
};

} // namespace

// Outside the fixture on purpose of the check: a forced path would hide the default choice.
// Addresses are compared, so active_path() must return one of these very objects.
TEST(Aes, TakesTheProcessorsInstructionsWherePresent) {
    const Aes_Path* instructions = instruction_path();
    EXPECT_EQ(&active_path(), instructions ? instructions : &portable_path());
}

// Guards the other tests of this fixture: if forcing had no effect, both runs would exercise the
// same path and still pass.
TEST_P(Aes_Paths, RoutinesTakeTheForcedPath) {
    EXPECT_STREQ(active_path().name, GetParam());
}

// Words 0 and 3 are the key's own first and last four bytes. Later words build on earlier ones:
// word 5 is word 4 XOR word 1, a0fafe17 XOR 28aed2a6 = 88542cb1. An early slip therefore carries
// through to words 40 to 43.
TEST_P(Aes_Paths, KeyScheduleOfFips197AppendixA1) {
    AES_Expanded_Key enc;
    AES_Expand_Key_Enc(Rfc_Key, enc);
    // clang-format off
    const struct { int index; std::uint32_t word; } words[] = {
        {0,  0x2b7e1516}, {3,  0x09cf4f3c},
        {4,  0xa0fafe17}, {5,  0x88542cb1}, {6,  0x23a33939}, {7,  0x2a6c7605},
        {40, 0xd014f9a8}, {41, 0xc9ee2589}, {42, 0xe13f0cc8}, {43, 0xb6630ca6},
    };
    // clang-format on
    for (const auto& w : words)
        EXPECT_EQ(enc[w.index], w.word) << "w" << w.index;
}

TEST_P(Aes_Paths, BlocksOfFips197AndSp80038aEcb) {
    // clang-format off
    const struct { const char* source; const char* key; const char* plain; const char* cipher; } cases[] = {
        {"FIPS 197 C.1",   "009e604a6e419cd6a010ed980eea3d8a", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"FIPS 197 B",     "2b3f4c92420bce57e3989dce43c2c7c5", "3243f6a8885a308d313198a2e0370734", "3925841d02dc09fbdc118597196a0b32"},
        {"SP 800-38A F.1.1 #1", "2b3f4c92420bce57e3989dce43c2c7c5", "6bc1bee22e409f96e93d7e117393172a", "3ad77bb40d7a3660a89ecaf32466ef97"},
        {"SP 800-38A F.1.1 #2", "2b3f4c92420bce57e3989dce43c2c7c5", "ae2d8a571e03ac9c9eb76fac45af8e51", "f5d3d58503b9699de785895a96fdbaaf"},
        {"SP 800-38A F.1.1 #3", "2b3f4c92420bce57e3989dce43c2c7c5", "30c81c46a35ce411e5fbc1191a0a52ef", "43b1cd7f598ece23881b00e3ed030688"},
        {"SP 800-38A F.1.1 #4", "2b3f4c92420bce57e3989dce43c2c7c5", "f69f2445df4f9b17ad2b417be66c3710", "7b0c785e27e8ad3f8223207104725dd4"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const auto key = array_of<AES_Key>(c.key);
        const auto plain = array_of<AES_Block>(c.plain);
        const auto cipher = array_of<AES_Block>(c.cipher);
        AES_Expanded_Key enc, dec;
        AES_Expand_Key_Enc(key, enc);
        AES_Expand_Key_Dec(key, dec);
        AES_Block out;
        AES_Encrypt_Block(plain, enc, out);
        EXPECT_EQ(out, cipher);
        AES_Decrypt_Block(cipher, dec, out);
        EXPECT_EQ(out, plain);
        // In place.
        AES_Block block = plain;
        // Source and destination are the same block here, and the decryption below starts from
        // this result, so both directions are checked in place.
        AES_Encrypt_Block(block, enc, block);
        EXPECT_EQ(block, cipher);
        AES_Decrypt_Block(block, dec, block);
        EXPECT_EQ(block, plain);
    }
}

// Runs of 1 to 4 blocks of the F.2.2 example, from each starting block (the IV of a
// run is the cipher block before it), so every grouping of blocks is reached.
TEST_P(Aes_Paths, CbcRunsOfSp80038aF22) {
    AES_Expanded_Key dec;
    AES_Expand_Key_Dec(Rfc_Key, dec);
    // Ten runs in all: four from the first block, then three, two and one. For a run from block 2
    // the IV is cipher bytes 16 to 31.
    for (std::size_t first = 0; first < 4; ++first) {
        for (std::size_t count = 1; first + count <= 4; ++count) {
            SCOPED_TRACE(testing::Message() << "blocks " << first << " to " << first + count - 1);
            AES_Block iv = Sp_Iv;
            if (first > 0)
                std::copy_n(Sp_Cbc_Cipher.begin() + 16 * (first - 1), 16, iv.begin());
            const Bytes cipher(Sp_Cbc_Cipher.begin() + 16 * first,
                               Sp_Cbc_Cipher.begin() + 16 * (first + count));
            const Bytes plain(Sp_Plain.begin() + 16 * first,
                              Sp_Plain.begin() + 16 * (first + count));

            // The destination may be longer than the source. The extra block must keep its 0xEE,
            // which shows a path that handles several blocks at once and stores too many.
            Bytes out(cipher.size() + 16, 0xEE);
            AES_Decrypt_Stream_CBC(cipher, Rfc_Key, iv, out);
            EXPECT_EQ(Bytes(out.begin(), out.begin() + cipher.size()), plain);
            EXPECT_EQ(Bytes(out.begin() + cipher.size(), out.end()), Bytes(16, 0xEE))
                << "written past the plaintext";

            Bytes in_place = cipher;
            // The same run through the ready decryption schedule, which serves all the runs since
            // the key does not change.
            AES_Decrypt_Stream_CBC_Expanded(in_place, dec, iv, in_place);
            EXPECT_EQ(in_place, plain);
        }
    }
}

TEST_P(Aes_Paths, CmacOfRfc4493) {
    AES_Expanded_Key enc;
    AES_Expand_Key_Enc(Rfc_Key, enc);
    // The encrypted zero block, from which both subkeys are derived. Checked by itself, it tells a
    // fault in the cipher from one in the shifting.
    AES_Block L;
    AES_Encrypt_Block(AES_Block{}, enc, L);
    EXPECT_EQ(L, array_of<AES_Block>("7df76b0c1ab899b33e42f047b91b546f"));
    AES_Block k1, k2;
    CMAC_Subkeys(enc, k1, k2);
    EXPECT_EQ(k1, array_of<AES_Block>("fbeed618357133667c85e08f7236a8de"));
    EXPECT_EQ(k2, array_of<AES_Block>("f7ddac306ae266ccf90bc11ee46d513b"));

    // clang-format off
    const struct { std::size_t length; const char* mac; } examples[] = {
        {0,  "bb1d6929e95937287fa37d129b756746"},
        {16, "070a16b46b4d4144f79bdd9dd04a287c"},
        {40, "dfa66747de9ae63030ca32611497c827"},
        {64, "51f0bebf7e3b9d92fc49741779363cfe"},
    };
    // clang-format on
    for (const auto& e : examples) {
        const std::span message(Sp_Plain.data(), e.length);
        const auto mac = array_of<AES_Block>(e.mac);
        EXPECT_EQ(AES_CMAC_Stream(message, Rfc_Key), mac) << e.length << " bytes";
        // CMAC only ever encrypts, so the expanded form takes the encryption schedule.
        EXPECT_EQ(AES_CMAC_Stream_Expanded(message, enc), mac) << e.length << " bytes, expanded";
    }
}

TEST_P(Aes_Paths, CbcRefusesPartialBlocksAndShortDestinations) {
    const AES_Block iv{};
    AES_Expanded_Key dec;
    AES_Expand_Key_Dec(Rfc_Key, dec);
    // 1023 bytes are 63 whole blocks and 15 bytes more, enough for a path that works on several
    // blocks at once to begin before it meets the partial one.
    for (std::size_t length : {1u, 15u, 17u, 31u, 1023u}) {
        const Bytes source(length, 0x11);
        Bytes out(1040, 0xEE);
        try {
            AES_Decrypt_Stream_CBC(source, Rfc_Key, iv, out);
            ADD_FAILURE() << length << " bytes accepted";
        } catch (const EAESError& e) {
            EXPECT_STREQ(e.what(), "Invalid buffer size for decryption");
        }
        // The expanded form is a separate entry and must refuse the same lengths.
        EXPECT_THROW(AES_Decrypt_Stream_CBC_Expanded(source, dec, iv, out), EAESError);
        EXPECT_EQ(out, Bytes(1040, 0xEE)) << "destination touched for " << length << " bytes";
    }
    // Three of the four blocks would fit, yet none may be written. The message differs from the
    // one for a partial block, so the two refusals can be told apart.
    Bytes small(48, 0xEE);
    try {
        AES_Decrypt_Stream_CBC(Bytes(64, 0), Rfc_Key, iv, small);
        ADD_FAILURE() << "short destination accepted";
    } catch (const EAESError& e) {
        EXPECT_STREQ(e.what(), "Stream write error");
    }
    EXPECT_EQ(small, Bytes(48, 0xEE));
}

// Random keys, IVs and lengths, out of place at unaligned addresses and in place,
// through the key and through its expanded schedule.
TEST_P(Aes_Paths, CbcAgreesWithOpenSsl) {
    // Fixed lengths from nothing to 256 blocks; the loop adds 40 random ones of 1 to 130 blocks,
    // 16 to 2080 bytes.
    std::vector<std::size_t> lengths = {0, 16, 32, 48, 64, 80, 112, 128, 144, 256, 1024, 4096};
    for (int i = 0; i < 40; ++i)
        lengths.push_back(16 * (1 + random_() % 130));
    for (std::size_t n = 0; n < lengths.size(); ++n) {
        const std::size_t length = lengths[n];
        SCOPED_TRACE(testing::Message() << length << " bytes");
        const auto key = random_array<AES_Key>();
        const auto iv = random_array<AES_Block>();
        const Bytes cipher = random_bytes(length);
        const Bytes expected = scan_test::openssl_cbc_decrypt(key, iv, cipher);
        ASSERT_EQ(expected.size(), length);

        // Shifts the data by 0 to 3 bytes within both buffers, so a path that relies on aligned
        // blocks would fail.
        const std::size_t offset = n % 4;
        // The destination has 16 bytes more than the data need, as a guard checked below.
        Bytes source(offset + length), dest(offset + length + 16, 0xEE);
        std::copy(cipher.begin(), cipher.end(), source.begin() + offset);
        AES_Decrypt_Stream_CBC(std::span(source).subspan(offset), key, iv,
                               std::span(dest).subspan(offset));
        EXPECT_EQ(Bytes(dest.begin() + offset, dest.begin() + offset + length), expected);
        EXPECT_EQ(Bytes(dest.end() - 16, dest.end()), Bytes(16, 0xEE)) << "written past the end";

        AES_Expanded_Key dec;
        AES_Expand_Key_Dec(key, dec);
        Bytes in_place = cipher;
        AES_Decrypt_Stream_CBC_Expanded(in_place, dec, iv, in_place);
        EXPECT_EQ(in_place, expected);
    }
}

TEST_P(Aes_Paths, BlocksAndCmacAgreeWithOpenSsl) {
    // Every length up to four blocks gives each possible size of the last block, empty and full
    // included; the longer ones add many blocks before it.
    std::vector<std::size_t> lengths;
    for (std::size_t length = 0; length <= 64; ++length)
        lengths.push_back(length);
    for (std::size_t length : {65u, 100u, 255u, 1000u, 1024u})
        lengths.push_back(length);
    for (std::size_t length : lengths) {
        SCOPED_TRACE(testing::Message() << length << " bytes");
        const auto key = random_array<AES_Key>();
        const Bytes message = random_bytes(length);
        const AES_Block expected = scan_test::openssl_cmac(key, message);
        EXPECT_EQ(AES_CMAC_Stream(message, key), expected);
        AES_Expanded_Key enc;
        AES_Expand_Key_Enc(key, enc);
        EXPECT_EQ(AES_CMAC_Stream_Expanded(message, enc), expected);

        const auto block = random_array<AES_Block>();
        AES_Expanded_Key dec;
        AES_Expand_Key_Dec(key, dec);
        AES_Block out;
        AES_Encrypt_Block(block, enc, out);
        EXPECT_EQ(bytes_of(out), scan_test::openssl_ecb_encrypt(key, bytes_of(block)));
        AES_Decrypt_Block(block, dec, out);
        EXPECT_EQ(bytes_of(out), scan_test::openssl_ecb_decrypt(key, bytes_of(block)));
    }
}

// The names serve twice: SetUp chooses the path by them, and they end the test names, where
// GoogleTest allows only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Path, Aes_Paths, ::testing::Values("instructions", "portable"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });
