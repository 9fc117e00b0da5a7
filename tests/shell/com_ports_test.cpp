#include "shell/com_ports.h"

#include <gtest/gtest.h>

namespace {

struct Listed_Ports final : platform::Serial_Port_Lister {
    explicit Listed_Ports(QStringList paths) : paths_(std::move(paths)) {}
    QStringList device_paths() override { return paths_; }
    QStringList paths_;
};

TEST(Get_ComPort_List, GivesDevicePathsByNameThenNumber) {
    Listed_Ports ports({"/dev/ttyUSB1", "/dev/ttyS10", "/dev/ttyS2", "/dev/ttyACM0", "/dev/ttyUSB0",
                        "/dev/ttyS0", "/dev/rfcomm"});
    EXPECT_EQ(shell::Get_ComPort_List(ports),
              (QStringList{"/dev/rfcomm", "/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyS2", "/dev/ttyS10",
                           "/dev/ttyUSB0", "/dev/ttyUSB1"}));
}

TEST(Get_ComPort_List, IsEmptyWithoutPorts) {
    Listed_Ports ports({});
    EXPECT_TRUE(shell::Get_ComPort_List(ports).isEmpty());
}

} // namespace
