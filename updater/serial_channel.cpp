#include "serial_channel.h"

#include <thread>

namespace updater {
namespace {

// Input buffer size of the port, as the converter's tools have always used it: a line
// full of noise cannot grow the buffer further.
constexpr qint64 input_buffer_size = 4096;

} // namespace

bool Serial_Channel::open(const QString& device) {
    port_.setPortName(device);
    port_.setReadBufferSize(input_buffer_size);
    if (!port_.open(QIODevice::ReadWrite))
        return false;
    const bool configured =
        port_.setBaudRate(QSerialPort::Baud115200) && port_.setDataBits(QSerialPort::Data8) &&
        port_.setParity(QSerialPort::NoParity) && port_.setStopBits(QSerialPort::OneStop) &&
        port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!configured) {
        port_.close();
        return false;
    }
    // Not every device has a DTR line (a pseudo-terminal has none); that is no reason
    // to refuse the port.
    port_.setDataTerminalReady(true);
    port_.clearError();
    return true;
}

void Serial_Channel::close() {
    if (port_.isOpen())
        port_.close();
}

bool Serial_Channel::lost() const {
    switch (port_.error()) {
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::NotOpenError:
        return true;
    default:
        return !port_.isOpen();
    }
}

void Serial_Channel::purge() {
    port_.clear(QSerialPort::AllDirections);
    port_.clearError();
}

bool Serial_Channel::send(const QByteArray& bytes, std::chrono::milliseconds timeout) {
    if (port_.write(bytes) != bytes.size())
        return false;
    while (port_.bytesToWrite() > 0) {
        if (!port_.waitForBytesWritten(static_cast<int>(timeout.count())))
            return false;
    }
    return true;
}

qint64 Serial_Channel::waiting() {
    // A zero wait moves what the device holds into the port's buffer.
    if (!lost()) {
        port_.waitForReadyRead(0);
        if (port_.error() == QSerialPort::TimeoutError)
            port_.clearError();
    }
    return port_.bytesAvailable();
}

bool Serial_Channel::wait_for_more(std::chrono::milliseconds interval) {
    const auto deadline = std::chrono::steady_clock::now() + interval;
    const qint64 before = port_.bytesAvailable();
    if (!lost() && port_.waitForReadyRead(static_cast<int>(interval.count())) &&
        port_.bytesAvailable() > before)
        return true;
    if (port_.error() == QSerialPort::TimeoutError)
        port_.clearError();
    // The port may give up at once (buffer full, device gone): keep the interval anyway.
    std::this_thread::sleep_until(deadline);
    return false;
}

QByteArray Serial_Channel::take(qint64 max) {
    return port_.read(max);
}

void Serial_Channel::discard_waiting() {
    waiting();
    port_.readAll();
}

} // namespace updater
