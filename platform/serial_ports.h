#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The serial ports of the machine.
class Serial_Port_Lister {
public:
    virtual ~Serial_Port_Lister() = default;
    // Device paths ("/dev/ttyUSB0") of the serial ports that the system knows. No port
    // is opened to find them: opening a port can reset a converter on it.
    virtual QStringList device_paths() = 0;
};

class Qt_Serial_Port_Lister final : public Serial_Port_Lister {
public:
    QStringList device_paths() override;
};

// The name a window shows for a port: its device file's name ("ttyUSB0").
QString serial_port_name(const QString& device_path);

} // namespace platform
