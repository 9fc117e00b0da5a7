#include "scan/aes.h"
#include "scan/aes_paths.h"

#include <algorithm>
#include <atomic>

namespace scan {

namespace aes_detail {

namespace {

std::atomic<const Aes_Path*> forced_path{nullptr};

const Aes_Path& chosen_path() {
    static const Aes_Path* const chosen = [] {
        const Aes_Path* instructions = instruction_path();
        return instructions ? instructions : &portable_path();
    }();
    return *chosen;
}

} // namespace

const Aes_Path& active_path() {
    const Aes_Path* forced = forced_path.load(std::memory_order_acquire);
    return forced ? *forced : chosen_path();
}

Forced_Aes_Path::Forced_Aes_Path(const Aes_Path& Path)
    : previous_(forced_path.exchange(&Path, std::memory_order_acq_rel)) {}

Forced_Aes_Path::~Forced_Aes_Path() {
    forced_path.store(previous_, std::memory_order_release);
}

} // namespace aes_detail

using aes_detail::active_path;
using aes_detail::Aes_Path;
using aes_detail::Round_Keys;

namespace {

// K1 and K2 from L = E(0); the conditional XOR is a mask, so the time does not
// depend on the key.
void derive_subkeys(const AES_Block& L, AES_Block& K1, AES_Block& K2) {
    K1 = CMAC_Shift_Left(L);
    K1[15] ^= static_cast<std::uint8_t>(0x87 & (0 - (L[0] >> 7)));
    K2 = CMAC_Shift_Left(K1);
    K2[15] ^= static_cast<std::uint8_t>(0x87 & (0 - (K1[0] >> 7)));
}

AES_Block cmac(const Aes_Path& path, const Round_Keys& keys, std::span<const std::uint8_t> source) {
    AES_Block L{};
    path.encrypt_block(keys, L.data(), L.data());
    AES_Block K1, K2;
    derive_subkeys(L, K1, K2);

    const std::size_t count = source.size();
    std::size_t n = (count + 15) / 16;
    bool complete = false;
    if (n == 0)
        n = 1;
    else
        complete = count % 16 == 0;

    const std::size_t last_at = (n - 1) * 16;
    AES_Block last;
    if (complete) {
        std::copy_n(source.begin() + last_at, 16, last.begin());
        AES_Xor_Block(last, K1);
    } else {
        last = CMAC_Pad_Block(source.subspan(last_at));
        AES_Xor_Block(last, K2);
    }

    AES_Block x{};
    path.cbc_mac(keys, source.data(), n - 1, x.data());
    path.cbc_mac(keys, last.data(), 1, x.data());
    return x;
}

void decrypt_cbc(const Aes_Path& path, const Round_Keys& keys, std::span<const std::uint8_t> source,
                 const AES_Block& iv, std::span<std::uint8_t> dest) {
    path.decrypt_cbc(keys, source.data(), source.size() / 16, iv.data(), dest.data());
}

// False when there is nothing to decrypt; raises for a partial block or a short
// destination before anything is written.
bool check_cbc_sizes(std::span<const std::uint8_t> source, std::span<std::uint8_t> dest) {
    if (source.empty())
        return false;
    if (source.size() % 16 != 0)
        throw EAESError("Invalid buffer size for decryption");
    if (dest.size() < source.size())
        throw EAESError("Stream write error");
    return true;
}

} // namespace

void AES_Expand_Key_Enc(const AES_Key& Key, AES_Expanded_Key& Expanded) {
    active_path().expand_key(Key, Expanded);
}

void AES_Invert_Key_Schedule(AES_Expanded_Key& Expanded) {
    active_path().invert_schedule(Expanded);
}

void AES_Expand_Key_Dec(const AES_Key& Key, AES_Expanded_Key& Expanded) {
    AES_Expand_Key_Enc(Key, Expanded);
    AES_Invert_Key_Schedule(Expanded);
}

void AES_Encrypt_Block(const AES_Block& In, const AES_Expanded_Key& Key, AES_Block& Out) {
    const Aes_Path& path = active_path();
    Round_Keys keys;
    path.keys_from_schedule(Key, keys);
    path.encrypt_block(keys, In.data(), Out.data());
}

void AES_Decrypt_Block(const AES_Block& In, const AES_Expanded_Key& Key, AES_Block& Out) {
    const Aes_Path& path = active_path();
    Round_Keys keys;
    path.keys_from_schedule(Key, keys);
    // One block of CBC with a zero IV is the bare block decryption.
    const AES_Block zero{};
    path.decrypt_cbc(keys, In.data(), 1, zero.data(), Out.data());
}

void AES_Decrypt_Stream_CBC(std::span<const std::uint8_t> Source, const AES_Key& Key,
                            const AES_Block& IV, std::span<std::uint8_t> Dest) {
    if (!check_cbc_sizes(Source, Dest))
        return;
    const Aes_Path& path = active_path();
    Round_Keys keys;
    path.decryption_keys(Key, keys);
    decrypt_cbc(path, keys, Source, IV, Dest);
}

void AES_Decrypt_Stream_CBC_Expanded(std::span<const std::uint8_t> Source,
                                     const AES_Expanded_Key& Key, const AES_Block& IV,
                                     std::span<std::uint8_t> Dest) {
    if (!check_cbc_sizes(Source, Dest))
        return;
    const Aes_Path& path = active_path();
    Round_Keys keys;
    path.keys_from_schedule(Key, keys);
    decrypt_cbc(path, keys, Source, IV, Dest);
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
    derive_subkeys(L, K1, K2);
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
    const Aes_Path& path = active_path();
    Round_Keys keys;
    path.encryption_keys(Key, keys);
    return cmac(path, keys, Source);
}

AES_Block AES_CMAC_Stream_Expanded(std::span<const std::uint8_t> Source,
                                   const AES_Expanded_Key& Key) {
    const Aes_Path& path = active_path();
    Round_Keys keys;
    path.keys_from_schedule(Key, keys);
    return cmac(path, keys, Source);
}

} // namespace scan
