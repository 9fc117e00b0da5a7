#include "scan/scanned_meters.h"

#include "platform/hex.h"

namespace scan {

int Find_Slave_Wireless(const std::vector<TSlave_wMBus>& List_Slave_Wireless,
                        std::uint16_t Manufacturer, std::int32_t Address, std::uint8_t Version,
                        std::uint8_t DeviceType) {
    for (std::size_t i = 0; i < List_Slave_Wireless.size(); ++i) {
        const TSlave_wMBus& m = List_Slave_Wireless[i];
        if (m.ALA_Manufacturer == Manufacturer && m.ALA_Address == Address &&
            m.ALA_Version == Version && m.ALA_DeviceType == DeviceType)
            return static_cast<int>(i);
    }
    return -1;
}

QByteArray Hex_To_Bin(QByteArrayView Hex) {
    return platform::hex_to_bytes(Hex, platform::Odd_Digit::own_byte);
}

} // namespace scan
