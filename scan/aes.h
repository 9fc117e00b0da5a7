#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace scan {

using AES_Key = std::array<std::uint8_t, 16>;
using AES_Block = std::array<std::uint8_t, 16>;
// 44 words, 11 round keys of the AES-128 key schedule.
using AES_Expanded_Key = std::array<std::uint32_t, 44>;

// Raised for a CBC input that is not a whole number of blocks, and for a
// destination too small for the plaintext.
class EAESError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void AES_Expand_Key_Enc(const AES_Key& Key, AES_Expanded_Key& Expanded);
// The encryption schedule with InvMixColumns applied to round keys 1..9, for the
// equivalent inverse cipher.
void AES_Expand_Key_Dec(const AES_Key& Key, AES_Expanded_Key& Expanded);
void AES_Invert_Key_Schedule(AES_Expanded_Key& Expanded);

void AES_Encrypt_Block(const AES_Block& In, const AES_Expanded_Key& Key, AES_Block& Out);
// Key is a decryption schedule (AES_Expand_Key_Dec).
void AES_Decrypt_Block(const AES_Block& In, const AES_Expanded_Key& Key, AES_Block& Out);

// CBC decryption of the whole of Source into the first Source.size() bytes of Dest.
// Source and Dest may be the same bytes. An empty Source writes nothing.
void AES_Decrypt_Stream_CBC(std::span<const std::uint8_t> Source, const AES_Key& Key,
                            const AES_Block& IV, std::span<std::uint8_t> Dest);
void AES_Decrypt_Stream_CBC_Expanded(std::span<const std::uint8_t> Source,
                                     const AES_Expanded_Key& Key, const AES_Block& IV,
                                     std::span<std::uint8_t> Dest);

// AES-CMAC of the whole of Source.
AES_Block AES_CMAC_Stream(std::span<const std::uint8_t> Source, const AES_Key& Key);
AES_Block AES_CMAC_Stream_Expanded(std::span<const std::uint8_t> Source,
                                   const AES_Expanded_Key& Key);

void CMAC_Subkeys(const AES_Expanded_Key& Key, AES_Block& K1, AES_Block& K2);
AES_Block CMAC_Shift_Left(const AES_Block& Block);
// The first Partial.size() (< 16) bytes, then 0x80, then zeros.
AES_Block CMAC_Pad_Block(std::span<const std::uint8_t> Partial);
void AES_Xor_Block(AES_Block& Dest, const AES_Block& Source);

} // namespace scan
