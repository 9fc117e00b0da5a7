#pragma once

#include <QString>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <span>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace test_support {

// Loopback addresses of this test process: 127.a.b.(c + n) for n = 0, 1, 2, derived
// from the process id, so tests running side by side never share an address and may
// take the same ports. Always inside 127.0.0.0/8.
inline QString loopback_address(int n) {
    const auto pid = static_cast<std::uint32_t>(::getpid());
    const std::uint32_t a = 1 + ((pid >> 14) & 0x7F);
    const std::uint32_t b = (pid >> 6) & 0xFF;
    const std::uint32_t c = (pid & 0x3F) * 3 + 1;
    return QStringLiteral("127.%1.%2.%3").arg(a).arg(b).arg(c + static_cast<std::uint32_t>(n));
}

struct Datagram {
    std::vector<std::uint8_t> bytes;
    QString from_address;
    std::uint16_t from_port = 0;
};

// A plain UDP socket for tests: bound to an address and port, sending anywhere,
// receiving with a limit.
class Udp_Socket {
public:
    Udp_Socket(const QString& address, std::uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local = endpoint(address, port);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
            throw std::runtime_error("test socket does not bind to " + address.toStdString() + ":" +
                                     std::to_string(port) + ": " +
                                     std::string(std::strerror(errno)));
        socklen_t length = sizeof local;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length);
        port_ = ntohs(local.sin_port);
    }
    ~Udp_Socket() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Udp_Socket(const Udp_Socket&) = delete;
    Udp_Socket& operator=(const Udp_Socket&) = delete;

    std::uint16_t port() const { return port_; }
    int fd() const { return fd_; }

    bool send_to(const QString& address, std::uint16_t port, std::span<const std::uint8_t> bytes) {
        const sockaddr_in to = endpoint(address, port);
        return ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                        sizeof to) == static_cast<ssize_t>(bytes.size());
    }

    // The next datagram, or none when nothing came within limit.
    std::optional<Datagram> receive(std::chrono::milliseconds limit) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0)
            return std::nullopt;
        std::vector<std::uint8_t> buffer(65536);
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = ::recvfrom(fd_, buffer.data(), buffer.size(), 0,
                                     reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0)
            return std::nullopt;
        buffer.resize(static_cast<std::size_t>(n));
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        return Datagram{std::move(buffer), QString::fromLatin1(text), ntohs(from.sin_port)};
    }

    static sockaddr_in endpoint(const QString& address, std::uint16_t port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        ::inet_pton(AF_INET, address.toLatin1().constData(), &a.sin_addr);
        return a;
    }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

} // namespace test_support
