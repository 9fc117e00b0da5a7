#include "scan/scan_callbacks.h"

namespace scan {

void Update_Wireless_List(const Wireless_Callback& UpdateListWirelessSlave, int Index,
                          const TSlave_wMBus& Meter) {
    if (UpdateListWirelessSlave)
        UpdateListWirelessSlave(Index, Meter);
}

void Update_Wired_List(const Wired_Callback& Update_Slave_List, int Kind, int Value, int Found,
                       int Scan_Type) noexcept {
    if (!Update_Slave_List)
        return;
    try {
        Update_Slave_List(Kind, Value, Found, Scan_Type);
    } catch (...) {
        // A failing window procedure must not stop the scan.
    }
}

} // namespace scan
