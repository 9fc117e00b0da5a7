#include "serial_ports.h"

#include <QSerialPortInfo>

namespace platform {

QStringList Qt_Serial_Port_Lister::device_paths() {
    QStringList paths;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts())
        paths.append(port.systemLocation());
    return paths;
}

QString serial_port_name(const QString& device_path) {
    return device_path.section(u'/', -1);
}

} // namespace platform
