#pragma once

#include "platform/serial_ports.h"

#include <QStringList>

namespace shell {

// The serial ports of the machine as device paths ("/dev/ttyS0", "/dev/ttyUSB0"),
// sorted by name and then by number, so that ttyS2 comes before ttyS10. No port is
// opened. Windows show each port by its name (platform::serial_port_name).
QStringList Get_ComPort_List(platform::Serial_Port_Lister& ports);

} // namespace shell
