#pragma once

#include "scan/decode_environment.h"
#include "scan/scanned_meters.h"

#include <QLocale>
#include <array>
#include <cstdint>

namespace scan {

// The bytes of the record in hand: its data bytes (least significant first, zero
// past the record's length) and its VIFEs (zero past the last one).
struct Record_Bytes {
    std::array<std::uint8_t, 256> App_Data_Val{};
    std::array<std::uint8_t, 10> App_Vife_Val{};
};

// Gives a record its quantity, description, scale, VIFE-list index and value text
// from its VIF, first VIFE, data field (and LVAR for data field 13) and bytes.
void Decode_VIF(std::uint8_t VIF, std::uint8_t FirstVIFE, std::uint8_t DataField, std::uint8_t LVAR,
                std::int32_t NByte, TVariable_MBus& Record, const Record_Bytes& Bytes,
                const QLocale& Locale);
// The same, with the value texts of a format read once for many records, and the texts
// it makes in a block shared with other records' texts.
void Decode_VIF(std::uint8_t VIF, std::uint8_t FirstVIFE, std::uint8_t DataField, std::uint8_t LVAR,
                std::int32_t NByte, TVariable_MBus& Record, const Record_Bytes& Bytes,
                const Value_Format& Format, Shared_Texts& Texts);

} // namespace scan
