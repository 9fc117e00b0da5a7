#pragma once

#include "support/hex.h"

#include <array>
#include <cstdint>

namespace scan_test {

// AES-128 through OpenSSL's libcrypto: an independent implementation against which
// our own is checked, and the encryptor of test telegrams.
using Key16 = std::array<std::uint8_t, 16>;

Bytes openssl_ecb_encrypt(const Key16& key, const Bytes& blocks);
Bytes openssl_ecb_decrypt(const Key16& key, const Bytes& blocks);
Bytes openssl_cbc_encrypt(const Key16& key, const Key16& iv, const Bytes& plain);
Bytes openssl_cbc_decrypt(const Key16& key, const Key16& iv, const Bytes& cipher);
Key16 openssl_cmac(const Key16& key, const Bytes& message);

} // namespace scan_test
