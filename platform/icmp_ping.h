#pragma once

#include "platform/message.h"

#include <QByteArray>
#include <QString>
#include <chrono>

namespace platform {

enum class Ping_Outcome {
    Reply,        // an echo reply from the target with our identifier and sequence
    No_Reply,     // nothing matching arrived within the time-out
    Socket_Error, // no ICMP socket could be opened or the request could not be sent
};

struct Ping_Result {
    Ping_Outcome outcome = Ping_Outcome::No_Reply;
    int bytes = 0; // payload bytes of the reply
    Message error; // with Socket_Error: why
};

// One ICMP echo request and the wait for its reply.
class Echo_Pinger {
public:
    virtual ~Echo_Pinger() = default;
    // `address` is a dotted IPv4 address.
    virtual Ping_Result echo(const QString& address, const QByteArray& payload, quint16 sequence,
                             std::chrono::milliseconds timeout) = 0;
};

// ICMP echo over a datagram ping socket, or a raw ICMP socket when the system refuses
// the ping socket (net.ipv4.ping_group_range). Blocks the calling thread for at most
// the time-out. When the system refuses both for want of a permission, the error says
// how to allow them.
class Icmp_Ping final : public Echo_Pinger {
public:
    Ping_Result echo(const QString& address, const QByteArray& payload, quint16 sequence,
                     std::chrono::milliseconds timeout) override;
};

} // namespace platform
