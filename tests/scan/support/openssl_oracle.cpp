#include "support/openssl_oracle.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace scan_test {

namespace {

Bytes run_cipher(const EVP_CIPHER* cipher, const Key16& key, const std::uint8_t* iv,
                 const Bytes& in, bool encrypt) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(), iv, encrypt ? 1 : 0) != 1)
        throw std::runtime_error("OpenSSL cipher set-up failed");
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    Bytes out(in.size() + 16);
    int n = 0;
    int tail = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &n, in.data(), static_cast<int>(in.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), out.data() + n, &tail) != 1)
        throw std::runtime_error("OpenSSL cipher failed");
    out.resize(static_cast<std::size_t>(n + tail));
    return out;
}

} // namespace

Bytes openssl_ecb_encrypt(const Key16& key, const Bytes& blocks) {
    return run_cipher(EVP_aes_128_ecb(), key, nullptr, blocks, true);
}

Bytes openssl_ecb_decrypt(const Key16& key, const Bytes& blocks) {
    return run_cipher(EVP_aes_128_ecb(), key, nullptr, blocks, false);
}

Bytes openssl_cbc_encrypt(const Key16& key, const Key16& iv, const Bytes& plain) {
    return run_cipher(EVP_aes_128_cbc(), key, iv.data(), plain, true);
}

Bytes openssl_cbc_decrypt(const Key16& key, const Key16& iv, const Bytes& cipher) {
    return run_cipher(EVP_aes_128_cbc(), key, iv.data(), cipher, false);
}

Key16 openssl_cmac(const Key16& key, const Bytes& message) {
    std::unique_ptr<EVP_MAC, decltype(&EVP_MAC_free)> mac(EVP_MAC_fetch(nullptr, "CMAC", nullptr),
                                                          EVP_MAC_free);
    std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> ctx(
        mac ? EVP_MAC_CTX_new(mac.get()) : nullptr, EVP_MAC_CTX_free);
    char cipher_name[] = "AES-128-CBC";
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_CIPHER, cipher_name, 0),
        OSSL_PARAM_construct_end()};
    Key16 out{};
    std::size_t length = 0;
    if (!ctx || EVP_MAC_init(ctx.get(), key.data(), key.size(), params) != 1 ||
        EVP_MAC_update(ctx.get(), message.data(), message.size()) != 1 ||
        EVP_MAC_final(ctx.get(), out.data(), &length, out.size()) != 1 || length != 16)
        throw std::runtime_error("OpenSSL CMAC failed");
    return out;
}

} // namespace scan_test
