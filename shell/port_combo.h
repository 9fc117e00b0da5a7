#pragma once

#include "platform/serial_ports.h"

class QComboBox;

namespace shell {

// Refills a COM-port list: one item per serial port of the machine in the order of
// Get_ComPort_List, shown by its name ("ttyUSB0") and carrying its device path
// ("/dev/ttyUSB0") as the item's data; the first is selected, none when there is no port.
void fill_port_combo(QComboBox* combo, platform::Serial_Port_Lister& ports);

} // namespace shell
