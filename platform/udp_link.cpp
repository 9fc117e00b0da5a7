/*
 * Sends and receives IPv4 datagrams for one peer at a time. start binds a socket and runs a thread
 * that polls it together with an eventfd; stop writes to the eventfd, joins the thread and closes
 * both. Datagrams from the peer go to the receiver on that thread, while send uses the same socket
 * from the caller's. One mutex puts starts and stops in order, another guards the descriptors
 * against a send during a close.
 */
#include "platform/udp_link.h"

#include "platform/system_cause.h"

#include <QStringList>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

Socket_Failure system_reason(int error) {
    return {error, system_cause(error)};
}

} // namespace

std::optional<std::uint32_t> parse_ipv4(const QString& text) {
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4)
        return std::nullopt;
    std::uint32_t host = 0;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return std::nullopt;
        int value = 0;
        for (const QChar c : part) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
            value = value * 10 + (c.unicode() - u'0');
        }
        if (value > 255)
            return std::nullopt;
        host = host << 8 | static_cast<std::uint32_t>(value);
    }
    return htonl(host);
}

Udp_Link::Udp_Link(std::size_t max_datagram, Receiver receiver)
    : max_datagram_(max_datagram), receiver_(std::move(receiver)) {}

Udp_Link::~Udp_Link() {
    // A std::thread destroyed while still joinable ends the program, so the listener has to be
    // joined before the members go.
    stop();
}

std::optional<Socket_Failure> Udp_Link::start(const QString& local_address,
                                              std::uint16_t local_port) {
    std::lock_guard control(control_);
    stop_listener(); // a rebind: the old socket goes first

    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(local_port);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (!local_address.isEmpty()) {
        const auto address = parse_ipv4(local_address);
        if (!address)
            return Socket_Failure{0, Message(u"%1 is not an IPv4 address", local_address)};
        local.sin_addr.s_addr = *address;
    }
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return system_reason(errno);
    if (::bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        // Kept before close, which may overwrite errno.
        const int error = errno;
        ::close(s);
        return system_reason(error);
    }
    // With local_port 0 the system picks the port, and only getsockname tells which one it was.
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&bound), &length);
    const int wake = ::eventfd(0, EFD_CLOEXEC);
    if (wake < 0) {
        const int error = errno;
        ::close(s);
        return system_reason(error);
    }
    {
        std::lock_guard lock(socket_lock_);
        socket_ = s;
        wake_ = wake;
    }
    local_port_ = ntohs(bound.sin_port);
    active_ = true;
    // The thread gets its descriptors by value and so needs no lock to read them; they stay open
    // until it has been joined.
    listener_ = std::thread([this, s, wake] { listen(s, wake); });
    return std::nullopt;
}

void Udp_Link::stop() {
    std::lock_guard control(control_);
    stop_listener();
}

void Udp_Link::stop_listener() {
    // Not joinable means never started or already stopped, so a repeated stop does nothing. The
    // caller holds control_. The receiver must not call start or stop, since the listener would
    // then be joining itself.
    if (!listener_.joinable())
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(wake_, &one, sizeof one);
    // The join comes before the closes: a descriptor closed while still polled could be given out
    // again by the system, and the thread would read from a stranger's file.
    listener_.join();
    std::lock_guard lock(socket_lock_);
    ::close(socket_);
    ::close(wake_);
    socket_ = wake_ = -1;
    active_ = false;
    local_port_ = 0;
}

bool Udp_Link::set_peer(const QString& address) {
    const auto parsed = parse_ipv4(address);
    // Zero stands for no peer: a text that does not parse clears the former peer, after which send
    // refuses and every arriving datagram counts as foreign.
    peer_ = parsed.value_or(0);
    return parsed.has_value();
}

bool Udp_Link::send(std::span<const std::uint8_t> bytes, std::uint16_t port) {
    // Read once, so that the address checked is the one sent to even if set_peer runs meanwhile.
    const std::uint32_t peer = peer_.load();
    if (peer == 0)
        return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = peer;
    // Held across sendto, so that stop_listener cannot close the socket in the middle of a send.
    std::lock_guard lock(socket_lock_);
    if (socket_ < 0)
        return false;
    const ssize_t n = ::sendto(socket_, bytes.data(), bytes.size(), 0,
                               reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (n < 0)
        return false;
    ++sent_;
    return true;
}

Udp_Counts Udp_Link::counts() const {
    return {sent_.load(), read_.load(), oversize_.load(), foreign_.load()};
}

void Udp_Link::listen(int socket, int wake) {
    // One byte more than the limit shows a longer datagram even where MSG_TRUNC would not.
    std::vector<std::uint8_t> buffer(max_datagram_ + 1);
    pollfd fds[2] = {{socket, POLLIN, 0}, {wake, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Looked at before the socket, so a steady stream of datagrams cannot delay a stop.
        if (fds[1].revents != 0)
            return;
        if (fds[0].revents != 0)
            take_datagram(socket, buffer);
    }
}

void Udp_Link::take_datagram(int socket, std::vector<std::uint8_t>& buffer) {
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t n = ::recvfrom(socket, buffer.data(), buffer.size(), MSG_TRUNC | MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&from), &length);
    if (n < 0)
        return; // nothing waiting, or an error the socket has now cleared
    // MSG_TRUNC makes n the datagram's full length, even beyond the buffer. With a limit of 4 the
    // buffer holds 5 bytes; a datagram of 9 gives n = 9 and is counted as oversize, so the span
    // below never reaches past the buffer. An empty datagram from the peer is delivered as an
    // empty span.
    const auto size = static_cast<std::size_t>(n);
    if (from.sin_family != AF_INET || from.sin_addr.s_addr != peer_.load() || peer_.load() == 0)
        ++foreign_;
    else if (size > max_datagram_)
        ++oversize_;
    else
        receiver_(std::span<const std::uint8_t>(buffer.data(), size));
    // Counts foreign and oversize datagrams as well, and a delivered one only after the receiver
    // has returned.
    ++read_;
}

} // namespace platform
