#include "port_combo.h"

#include "shell/com_ports.h"

#include <QComboBox>

namespace shell {

void fill_port_combo(QComboBox* combo, platform::Serial_Port_Lister& ports) {
    combo->clear();
    for (const QString& path : Get_ComPort_List(ports))
        combo->addItem(platform::serial_port_name(path), path);
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

} // namespace shell
