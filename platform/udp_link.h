#pragma once

#include "platform/message.h"

#include <QString>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace platform {

// Datagram counts of a link since it was made.
struct Udp_Counts {
    std::uint64_t sent = 0;     // datagrams the system took for sending
    std::uint64_t read = 0;     // datagrams taken from the socket, handed on or dropped
    std::uint64_t oversize = 0; // dropped: longer than the link's limit
    std::uint64_t foreign = 0;  // dropped: not from the peer's address
};

// Why a socket could not be had: the system's error number (0 when the cause is not the
// system's) and the words the user is shown.
struct Socket_Failure {
    int error_number = 0;
    Message message;
};

// An IPv4 address as four decimal parts 0 to 255 ("192.168.2.205"; leading zeros are
// decimal); the address in network byte order, none for any other text.
std::optional<std::uint32_t> parse_ipv4(const QString& text);

// A UDP socket bound to a local port, talking to one peer. A listener thread hands
// every datagram from the peer's address, and only from it, to the receiver; longer
// datagrams than the limit are dropped and counted, never cut. The receiver runs on
// the listener thread and must not start or stop the link.
class Udp_Link {
public:
    using Receiver = std::function<void(std::span<const std::uint8_t> datagram)>;

    Udp_Link(std::size_t max_datagram, Receiver receiver);
    ~Udp_Link(); // stops the listener
    Udp_Link(const Udp_Link&) = delete;
    Udp_Link& operator=(const Udp_Link&) = delete;

    // Binds local_address (dotted IPv4; empty for every interface) and local_port (0:
    // the system picks one) and starts the listener; a running listener is stopped
    // first. On failure the link is inactive and the platform's reason is returned.
    std::optional<Socket_Failure> start(const QString& local_address, std::uint16_t local_port);
    // Wakes the listener, joins it and closes the socket. Harmless when inactive.
    void stop();
    bool active() const { return active_.load(); }
    // The bound port while active, else 0.
    std::uint16_t local_port() const { return local_port_.load(); }

    // The peer whose datagrams are taken and to which datagrams go. False, and no peer,
    // for a text that is not an IPv4 address.
    bool set_peer(const QString& address);
    // One datagram to the peer at port; false when inactive, without a peer or refused.
    bool send(std::span<const std::uint8_t> bytes, std::uint16_t port);

    Udp_Counts counts() const;

private:
    void stop_listener(); // with control_ held
    void listen(int socket, int wake);
    void take_datagram(int socket, std::vector<std::uint8_t>& buffer);

    const std::size_t max_datagram_;
    const Receiver receiver_;

    std::mutex control_;     // start and stop, one at a time
    std::mutex socket_lock_; // the socket against a send while it closes
    int socket_ = -1;
    int wake_ = -1;
    std::thread listener_;

    std::atomic<bool> active_{false};
    std::atomic<std::uint16_t> local_port_{0};
    std::atomic<std::uint32_t> peer_{0}; // network byte order; 0: none
    std::atomic<std::uint64_t> sent_{0};
    std::atomic<std::uint64_t> read_{0};
    std::atomic<std::uint64_t> oversize_{0};
    std::atomic<std::uint64_t> foreign_{0};
};

} // namespace platform
