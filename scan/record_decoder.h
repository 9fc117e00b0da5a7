#pragma once

#include "scan/decode_environment.h"
#include "scan/scanned_meters.h"

#include <cstdint>
#include <span>
#include <vector>

namespace scan {

// Which scan runs; a wireless telegram keeps its idle-filler records.
enum class TMBusType { mtWired, mtWireless };

// Parses the data records of Data (EN 13757-3: DIF, DIFEs, VIF, VIFEs, data) and
// appends one record per kept record to List. Parsing stops, keeping the records
// before it, at a record that would cross the end of Data or that it cannot follow.
// Returns false when a DIF 0x1F announced more records in a further frame.
bool Decode_Data_Records(std::vector<TVariable_MBus>& List, std::span<const std::uint8_t> Data,
                         TMBusType MBusType, const Decode_Environment& Env);
// The same, with records stamped with Now, the time the telegram was received.
bool Decode_Data_Records(std::vector<TVariable_MBus>& List, std::span<const std::uint8_t> Data,
                         TMBusType MBusType, const Decode_Environment& Env, const QDateTime& Now);

// Decodes an RSP_UD long frame (start, lengths and checksum already checked by the
// wired scan). Index < 0, or an index that names no listed meter, adds a new meter
// from the frame's fixed data header; otherwise the records go to the meter at Index.
// Returns the meter's index; Last is false when more records follow in a further
// frame. A frame shorter than its fixed header is ignored (Index is returned as it is).
int Decode_Wired_Frame(Scanned_Meters& Meters, int Index, std::span<const std::uint8_t> Frame,
                       bool& Last, const Decode_Environment& Env);

} // namespace scan
