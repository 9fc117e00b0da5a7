#pragma once

#include "platform/message.h"

#include <QByteArray>
#include <QSerialPort>
#include <QString>
#include <chrono>
#include <optional>

namespace updater {

// Why a port could not be opened.
struct Port_Failure {
    bool device_missing = false; // no device of that name: nothing is plugged in there
    platform::Message cause;     // in the system's words
};

// The serial port as the link thread uses it: blocking calls only, no event loop.
// Created, used and destroyed on the link thread.
class Serial_Channel {
public:
    // 115200 bit/s, 8 data bits, no parity, 1 stop bit, no flow control; DTR raised.
    // Nothing when the port is open, else why it is not.
    std::optional<Port_Failure> open(const QString& device);
    void close();
    bool is_open() const { return port_.isOpen(); }
    // The device is gone (unplugged, hung up): nothing more will pass.
    bool lost() const;

    // Drops everything not yet sent and everything received but not read.
    void purge();
    bool send(const QByteArray& bytes, std::chrono::milliseconds timeout);
    // Number of received bytes waiting to be read.
    qint64 waiting();
    // Blocks until more bytes arrive or `interval` has passed; never returns early
    // without new bytes, so callers can count intervals.
    bool wait_for_more(std::chrono::milliseconds interval);
    QByteArray take(qint64 max);
    void discard_waiting();

private:
    QSerialPort port_;
};

} // namespace updater
