#include "scan/scanned_meters.h"

#include <stdexcept>
#include <string>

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

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    throw std::invalid_argument("'" + std::string(1, c) + "' is not a hexadecimal digit");
}

} // namespace

QByteArray Hex_To_Bin(QByteArrayView Hex) {
    QByteArray bytes;
    bytes.reserve((Hex.size() + 1) / 2);
    for (qsizetype i = 0; i < Hex.size(); i += 2) {
        int value = hex_digit(Hex[i]);
        if (i + 1 < Hex.size())
            value = value * 16 + hex_digit(Hex[i + 1]);
        bytes.append(static_cast<char>(value));
    }
    return bytes;
}

} // namespace scan
