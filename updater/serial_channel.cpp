#include "serial_channel.h"

#include "platform/system_cause.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

namespace updater {
namespace {

// Input buffer size of the port, as the converter's tools have always used it: a line
// full of noise cannot grow the buffer further.
constexpr qint64 input_buffer_size = 4096;

// Errors that only the writing of a file gives: the device itself never fails so.
bool is_write_error(int error_number) {
    constexpr int write_errors[] = {EFBIG, ENOSPC, EDQUOT, EROFS, EACCES, EPERM};
    return std::find(std::begin(write_errors), std::end(write_errors), error_number) !=
           std::end(write_errors);
}

// What Qt's kind of failure says where its errno tells nothing: Qt's own words are English
// and no text of the program.
platform::Message failure_kind(QSerialPort::SerialPortError error) {
    switch (error) {
    case QSerialPort::OpenError:
        return platform::Message(u"it is open already");
    case QSerialPort::UnsupportedOperationError:
        return platform::Message(u"the device does not take the line settings of the update "
                                 u"(115200 baud, 8 data bits, no parity, one stop bit)");
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::TimeoutError:
        return platform::Message(u"the device is gone or does not answer");
    default:
        return platform::Message(u"the system gave no cause");
    }
}

// Why the port refused to open or to take its settings. Qt tells the kind and its own
// English; the errno it leaves is the system's cause only where the two agree: the
// device's own failure, told in the errno's words, or a lock file that could not be
// written, which only a failed write gives.
Port_Failure failure_of(const QSerialPort& port, int error_number) {
    if (port.error() == QSerialPort::DeviceNotFoundError)
        return {true, platform::system_cause(error_number == ENODEV ? ENODEV : ENOENT)};
    if (error_number != 0 &&
        port.errorString() == QString::fromLocal8Bit(std::strerror(error_number)))
        return {false, platform::system_cause(error_number)};
    // Qt takes a lock file for the port first (LCK.. and the port's name, in /var/lock or
    // the first lock folder it may write), and tells no cause when it cannot.
    if (port.error() == QSerialPort::PermissionError) {
        if (is_write_error(error_number))
            return {false, platform::Message(u"its lock file could not be written: %1",
                                             platform::system_cause(error_number))};
        return {false, platform::Message(u"its lock file could not be taken: another program "
                                         u"may be using the port")};
    }
    return {false, failure_kind(port.error())};
}

} // namespace

std::optional<Port_Failure> Serial_Channel::open(const QString& device) {
    port_.setPortName(device);
    port_.setReadBufferSize(input_buffer_size);
    errno = 0;
    if (!port_.open(QIODevice::ReadWrite))
        return failure_of(port_, errno);
    errno = 0;
    const bool configured =
        port_.setBaudRate(QSerialPort::Baud115200) && port_.setDataBits(QSerialPort::Data8) &&
        port_.setParity(QSerialPort::NoParity) && port_.setStopBits(QSerialPort::OneStop) &&
        port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!configured) {
        const Port_Failure why = failure_of(port_, errno);
        port_.close();
        return why;
    }
    // Not every device has a DTR line (a pseudo-terminal has none); that is no reason
    // to refuse the port.
    port_.setDataTerminalReady(true);
    port_.clearError();
    return std::nullopt;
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
