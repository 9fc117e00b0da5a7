#include "scan/aes.h"
#include "support/hex.h"
#include "support/openssl_oracle.h"

#include <gtest/gtest.h>

#include <random>

using namespace scan;
using scan_test::Bytes;
using scan_test::hex_bytes;

namespace {

template <typename Array> Array array_of(std::string_view hex) {
    const Bytes b = hex_bytes(hex);
    Array a{};
    EXPECT_EQ(b.size(), a.size());
    std::copy_n(b.begin(), std::min(b.size(), a.size()), a.begin());
    return a;
}

Bytes bytes_of(const AES_Block& b) {
    return Bytes(b.begin(), b.end());
}

const auto Rfc_Key = array_of<AES_Key>("2b7e151628aed2a6abf7158809cf4f3c");
const Bytes Sp_Plain = hex_bytes("6bc1bee22e409f96e93d7e117393172a"
                                 "ae2d8a571e03ac9c9eb76fac45af8e51"
                                 "30c81c46a35ce411e5fbc1191a0a52ef"
                                 "f69f2445df4f9b17ad2b417be66c3710");

} // namespace

TEST(Aes, Fips197AppendixC1BothDirections) {
    const auto key = array_of<AES_Key>("000102030405060708090a0b0c0d0e0f");
    const auto plain = array_of<AES_Block>("00112233445566778899aabbccddeeff");
    const auto cipher = array_of<AES_Block>("69c4e0d86a7b0430d8cdb78070b4c55a");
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
    EXPECT_EQ(enc[43], 0x4d2b30c5u);
}

TEST(Aes, Sp80038aCbcDecryption) {
    const auto iv = array_of<AES_Block>("000102030405060708090a0b0c0d0e0f");
    const Bytes cipher = hex_bytes("7649abac8119b246cee98e9b12e9197d"
                                   "5086cb9b507219ee95db113a917678b2"
                                   "73bed6b8e3c1743b7116e69e22229516"
                                   "3ff1caa1681fac09120eca307586e1a7");
    Bytes out(cipher.size(), 0xEE);
    AES_Decrypt_Stream_CBC(cipher, Rfc_Key, iv, out);
    EXPECT_EQ(out, Sp_Plain);
    // In place, as the telegram decoder uses it.
    Bytes in_place = cipher;
    AES_Decrypt_Stream_CBC(in_place, Rfc_Key, iv, in_place);
    EXPECT_EQ(in_place, Sp_Plain);
}

TEST(Aes, CbcRefusesPartialBlocksAndShortDestinations) {
    const AES_Block iv{};
    Bytes out(32, 0xEE);
    AES_Decrypt_Stream_CBC(Bytes{}, Rfc_Key, iv, out); // nothing to do
    EXPECT_EQ(out, Bytes(32, 0xEE));
    for (std::size_t length : {1u, 15u, 17u, 31u}) {
        const Bytes source(length, 0x11);
        try {
            AES_Decrypt_Stream_CBC(source, Rfc_Key, iv, out);
            ADD_FAILURE() << length << " bytes accepted";
        } catch (const EAESError& e) {
            EXPECT_STREQ(e.what(), "Invalid buffer size for decryption");
        }
        EXPECT_EQ(out, Bytes(32, 0xEE)) << "destination touched for " << length << " bytes";
    }
    Bytes small(16);
    EXPECT_THROW(AES_Decrypt_Stream_CBC(Bytes(32, 0), Rfc_Key, iv, small), EAESError);
}

TEST(Aes, Rfc4493SubkeysAndExamples) {
    AES_Expanded_Key enc;
    AES_Expand_Key_Enc(Rfc_Key, enc);
    AES_Block k1, k2;
    CMAC_Subkeys(enc, k1, k2);
    EXPECT_EQ(k1, array_of<AES_Block>("fbeed618357133667c85e08f7236a8de"));
    EXPECT_EQ(k2, array_of<AES_Block>("f7ddac306ae266ccf90bc11ee46d513b"));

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
    EXPECT_EQ(CMAC_Shift_Left(block), array_of<AES_Block>("00000000000000000000000000000002"));
    const Bytes three = hex_bytes("010203");
    EXPECT_EQ(CMAC_Pad_Block(three), array_of<AES_Block>("01020380000000000000000000000000"));
    EXPECT_EQ(CMAC_Pad_Block(Bytes{}), array_of<AES_Block>("80000000000000000000000000000000"));
}

// Random keys and inputs of many lengths against OpenSSL's implementation.
TEST(Aes, AgreesWithOpenSsl) {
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
        AES_Decrypt_Block(in, dec, out);
        EXPECT_EQ(bytes_of(out), scan_test::openssl_ecb_decrypt(key, block));

        for (std::size_t length = 0; length <= 70; length += 1 + round % 5) {
            const Bytes message = random_bytes(length);
            EXPECT_EQ(AES_CMAC_Stream(message, key), scan_test::openssl_cmac(key, message))
                << "CMAC of " << length << " bytes";
        }
        const Bytes cipher = random_bytes(16 * (1 + round % 6));
        Bytes plain(cipher.size());
        AES_Decrypt_Stream_CBC(cipher, key, iv, plain);
        EXPECT_EQ(plain, scan_test::openssl_cbc_decrypt(key, iv, cipher));
    }
}
