#include "platform/serial_ports.h"

#include <gtest/gtest.h>

namespace {

TEST(Serial_Ports, APortIsShownByItsDeviceName) {
    EXPECT_EQ(platform::serial_port_name("/dev/ttyUSB0"), "ttyUSB0");
    EXPECT_EQ(platform::serial_port_name("/dev/serial/by-id/usb-FTDI_A1-if00"), "usb-FTDI_A1-if00");
    EXPECT_EQ(platform::serial_port_name("ttyS0"), "ttyS0");
}

TEST(Serial_Ports, QtListsDevicePaths) {
    platform::Qt_Serial_Port_Lister lister;
    for (const QString& path : lister.device_paths())
        EXPECT_TRUE(path.startsWith(u"/dev/")) << path.toStdString();
}

} // namespace
