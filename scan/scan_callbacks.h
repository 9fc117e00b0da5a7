#pragma once

#include "scan/scanned_meters.h"

#include <functional>

namespace scan {

// The scan window's procedures, handed to the engine at the start of a scan. Both
// run on an engine-side thread and must only pass the news on to the GUI thread.
// The wireless one gets a copy of the meter, taken under the lists' lock.
using Wireless_Callback = std::function<void(int Index, const TSlave_wMBus& Meter)>;
using Wired_Callback = std::function<void(int Kind, int Value, int Found, int Scan_Type)>;

void Update_Wireless_List(const Wireless_Callback& UpdateListWirelessSlave, int Index,
                          const TSlave_wMBus& Meter);

// Calls the wired progress procedure when there is one; anything it throws is
// dropped, so the scan goes on.
void Update_Wired_List(const Wired_Callback& Update_Slave_List, int Kind, int Value, int Found,
                       int Scan_Type) noexcept;

} // namespace scan
