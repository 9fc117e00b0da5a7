// AES-128-CBC decryption and AES-CMAC: our routines on the path the program takes
// ("dispatch": the processor's AES instructions where present), on the portable
// bitsliced path, and OpenSSL's EVP interface, on the same inputs in the same run.
// A summary at the end gives each of ours as a multiple of OpenSSL's speed.
//
// What each side does per message:
// - key_per_message: the key schedule is made from the 16-byte key for every message,
//   as the telegram decoder does. Ours: AES_Decrypt_Stream_CBC / AES_CMAC_Stream.
//   OpenSSL: EVP_DecryptInit_ex2 (or EVP_MAC_init) with the key on a context and a
//   cipher (or MAC) fetched once, then update and final.
// - key_kept: the schedule is made once before the loop. Ours: the _Expanded routines
//   with the words of the schedule (the path still converts them into its round keys
//   per message: a byte swap for the instructions, bit planes for the portable path).
//   OpenSSL: the context keeps its key; only the IV is set again (CBC), or the MAC is
//   restarted without a key (CMAC).
#include "scan/aes.h"
#include "scan/aes_paths.h"
#include "support/hex.h"

#include <benchmark/benchmark.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

using namespace scan;
using scan_test::Bytes;

namespace {

enum class Side { Dispatch, Portable, OpenSsl };
enum class Keying { Per_Message, Kept };

const char* side_name(Side side) {
    switch (side) {
    case Side::Dispatch:
        return "dispatch";
    case Side::Portable:
        return "portable";
    case Side::OpenSsl:
        return "openssl";
    }
    return "";
}

const AES_Key Key = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                     0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
const AES_Block Iv = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

Bytes message(std::size_t bytes) {
    Bytes m(bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        m[i] = static_cast<std::uint8_t>(i * 37 + 11);
    return m;
}

// Our routines on the chosen side; the portable side forces that path.
class Ours {
public:
    explicit Ours(Side side) {
        if (side == Side::Portable)
            forced_.emplace(aes_detail::portable_path());
        AES_Expand_Key_Dec(Key, dec_);
        AES_Expand_Key_Enc(Key, enc_);
    }

    void decrypt(const Bytes& cipher, Bytes& plain, Keying keying) const {
        if (keying == Keying::Per_Message)
            AES_Decrypt_Stream_CBC(cipher, Key, Iv, plain);
        else
            AES_Decrypt_Stream_CBC_Expanded(cipher, dec_, Iv, plain);
    }

    AES_Block mac(const Bytes& data, Keying keying) const {
        return keying == Keying::Per_Message ? AES_CMAC_Stream(data, Key)
                                             : AES_CMAC_Stream_Expanded(data, enc_);
    }

private:
    std::optional<aes_detail::Forced_Aes_Path> forced_;
    AES_Expanded_Key dec_, enc_;
};

class OpenSsl_Cbc {
public:
    OpenSsl_Cbc()
        : cipher_(EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr), EVP_CIPHER_free),
          ctx_(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free) {
        ok_ = cipher_ && ctx_ &&
              EVP_DecryptInit_ex2(ctx_.get(), cipher_.get(), Key.data(), Iv.data(), nullptr) == 1;
    }

    bool decrypt(const Bytes& cipher, Bytes& plain, Keying keying) {
        const bool init =
            keying == Keying::Per_Message
                ? EVP_DecryptInit_ex2(ctx_.get(), cipher_.get(), Key.data(), Iv.data(), nullptr)
                : EVP_DecryptInit_ex2(ctx_.get(), nullptr, nullptr, Iv.data(), nullptr);
        int n = 0, tail = 0;
        return ok_ && init == 1 && EVP_CIPHER_CTX_set_padding(ctx_.get(), 0) == 1 &&
               EVP_DecryptUpdate(ctx_.get(), plain.data(), &n, cipher.data(),
                                 static_cast<int>(cipher.size())) == 1 &&
               EVP_DecryptFinal_ex(ctx_.get(), plain.data() + n, &tail) == 1 &&
               static_cast<std::size_t>(n + tail) == cipher.size();
    }

private:
    std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> cipher_;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx_;
    bool ok_ = false;
};

class OpenSsl_Cmac {
public:
    OpenSsl_Cmac()
        : mac_(EVP_MAC_fetch(nullptr, "CMAC", nullptr), EVP_MAC_free),
          ctx_(mac_ ? EVP_MAC_CTX_new(mac_.get()) : nullptr, EVP_MAC_CTX_free) {
        char cipher_name[] = "AES-128-CBC";
        const OSSL_PARAM params[] = {
            OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_CIPHER, cipher_name, 0),
            OSSL_PARAM_construct_end()};
        ok_ = ctx_ && EVP_MAC_init(ctx_.get(), Key.data(), Key.size(), params) == 1;
    }

    bool mac(const Bytes& data, AES_Block& out, Keying keying) {
        const bool init = keying == Keying::Per_Message
                              ? EVP_MAC_init(ctx_.get(), Key.data(), Key.size(), nullptr)
                              : EVP_MAC_init(ctx_.get(), nullptr, 0, nullptr);
        std::size_t length = 0;
        return ok_ && init == 1 && EVP_MAC_update(ctx_.get(), data.data(), data.size()) == 1 &&
               EVP_MAC_final(ctx_.get(), out.data(), &length, out.size()) == 1 && length == 16;
    }

private:
    std::unique_ptr<EVP_MAC, decltype(&EVP_MAC_free)> mac_;
    std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> ctx_;
    bool ok_ = false;
};

void cbc_decrypt(benchmark::State& state, std::size_t bytes, Keying keying, Side side) {
    const Bytes cipher = message(bytes);
    Bytes plain(bytes), reference(bytes);
    Ours ours(side);
    OpenSsl_Cbc openssl;
    // Both sides must give the same plaintext, or the times mean nothing.
    ours.decrypt(cipher, reference, keying);
    if (!openssl.decrypt(cipher, plain, keying) || plain != reference) {
        state.SkipWithError("OpenSSL failed or disagrees with ours");
        return;
    }
    if (side == Side::OpenSsl) {
        for (auto _ : state) {
            benchmark::DoNotOptimize(openssl.decrypt(cipher, plain, keying));
            benchmark::ClobberMemory();
        }
    } else {
        for (auto _ : state) {
            ours.decrypt(cipher, plain, keying);
            benchmark::DoNotOptimize(plain.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void cmac(benchmark::State& state, std::size_t bytes, Keying keying, Side side) {
    const Bytes data = message(bytes);
    Ours ours(side);
    OpenSsl_Cmac openssl;
    AES_Block mac{};
    if (!openssl.mac(data, mac, keying) || mac != ours.mac(data, keying)) {
        state.SkipWithError("OpenSSL failed or disagrees with ours");
        return;
    }
    if (side == Side::OpenSsl) {
        for (auto _ : state) {
            benchmark::DoNotOptimize(openssl.mac(data, mac, keying));
            benchmark::ClobberMemory();
        }
    } else {
        for (auto _ : state) {
            mac = ours.mac(data, keying);
            benchmark::DoNotOptimize(mac);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// Prints the usual table, then each of our sides as a multiple of OpenSSL's speed
// (OpenSSL's CPU time per message over ours: above 1 is faster than OpenSSL).
class Ratio_Reporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so the output can be kept in a file.
    Ratio_Reporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred ||
                (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median"))
                continue;
            const std::string name = run.run_name.str();
            const auto cut = name.rfind('/');
            times_[name.substr(0, cut)][name.substr(cut + 1)] = run.GetAdjustedCPUTime();
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nSpeed as a multiple of OpenSSL's (same inputs, same run):\n");
        for (const auto& [name, sides] : times_) {
            const auto openssl = sides.find("openssl");
            if (openssl == sides.end())
                continue;
            std::printf("  %-36s", name.c_str());
            for (const char* side : {"dispatch", "portable"}) {
                const auto ours = sides.find(side);
                if (ours != sides.end() && ours->second > 0)
                    std::printf("  %s %6.2fx", side, openssl->second / ours->second);
            }
            std::printf("\n");
        }
    }

private:
    std::map<std::string, std::map<std::string, double>> times_;
};

void register_benchmarks() {
    const struct {
        const char* operation;
        void (*run)(benchmark::State&, std::size_t, Keying, Side);
        std::size_t bytes;
    } cases[] = {{"cbc_decrypt", cbc_decrypt, 16},
                 {"cbc_decrypt", cbc_decrypt, 64},
                 {"cbc_decrypt", cbc_decrypt, 1024},
                 {"cmac", cmac, 16}};
    for (const auto& c : cases)
        for (Keying keying : {Keying::Per_Message, Keying::Kept})
            for (Side side : {Side::Dispatch, Side::Portable, Side::OpenSsl}) {
                const std::string name =
                    std::string(c.operation) + "/" + std::to_string(c.bytes) + "B/" +
                    (keying == Keying::Per_Message ? "key_per_message" : "key_kept") + "/" +
                    side_name(side);
                benchmark::RegisterBenchmark(name.c_str(), c.run, c.bytes, keying, side);
            }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    register_benchmarks();
    std::printf("AES path taken by the program: %s\n", aes_detail::active_path().name);
    Ratio_Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
