#include "icmp_ping.h"

#include "platform/descriptor.h"
#include "platform/system_cause.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr quint8 Echo_Request = 8;
constexpr quint8 Echo_Reply = 0;
constexpr int Header_Size = 8;
constexpr int Max_Payload = 1024;

using Socket = Owned_Descriptor;

quint16 checksum(const QByteArray& bytes) {
    quint32 sum = 0;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        sum += (quint32(quint8(bytes[i])) << 8) | quint8(bytes[i + 1]);
    if (bytes.size() % 2)
        sum += quint32(quint8(bytes.back())) << 8;
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum);
}

bool is_permission_error(int error) {
    return error == EACCES || error == EPERM;
}

// Neither socket: the system's causes and, when it lacks a permission, how to give it.
Message sockets_refused(int datagram_error, int raw_error) {
    if (!is_permission_error(datagram_error) || !is_permission_error(raw_error))
        return Message(u"no ICMP socket can be opened (ping socket: %1; raw socket: %2)",
                       system_cause(datagram_error), system_cause(raw_error));
    const QString program = QCoreApplication::applicationFilePath();
    return Message(u"no ICMP socket can be opened (ping socket: %1; raw socket: %2). To allow "
                   u"echo requests, put the user's group (%3) in the range of the kernel setting "
                   u"net.ipv4.ping_group_range, or give the program the capability CAP_NET_RAW: "
                   u"sudo setcap cap_net_raw=ep %4",
                   system_cause(datagram_error), system_cause(raw_error),
                   static_cast<qint64>(::getgid()),
                   program.isEmpty() ? QStringLiteral("<program>") : program);
}

quint16 next_identifier() {
    static std::atomic<quint16> counter{0};
    return quint16((::getpid() & 0xFFFF) ^ (counter.fetch_add(1) * 0x9E37));
}

} // namespace

Ping_Result Icmp_Ping::echo(const QString& address, const QByteArray& payload, quint16 sequence,
                            std::chrono::milliseconds timeout) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &target.sin_addr) != 1)
        return {Ping_Outcome::Socket_Error, 0, Message(u"not an IPv4 address: %1", address)};
    if (payload.size() > Max_Payload)
        return {Ping_Outcome::Socket_Error, 0, Message(u"echo payload too long")};

    bool raw = false;
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) {
        const int datagram_error = errno;
        fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (fd < 0)
            return {Ping_Outcome::Socket_Error, 0, sockets_refused(datagram_error, errno)};
        raw = true;
    }
    const Socket socket(fd);

    // A ping socket's identifier is its local port, which the kernel chooses on bind.
    quint16 identifier = next_identifier();
    if (!raw) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        socklen_t length = sizeof local;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0)
            identifier = ntohs(local.sin_port);
    }

    QByteArray request(Header_Size, '\0');
    request[0] = char(Echo_Request);
    request[4] = char(identifier >> 8);
    request[5] = char(identifier & 0xFF);
    request[6] = char(sequence >> 8);
    request[7] = char(sequence & 0xFF);
    request += payload;
    const quint16 sum = checksum(request);
    request[2] = char(sum >> 8);
    request[3] = char(sum & 0xFF);
    if (::sendto(fd, request.constData(), size_t(request.size()), 0,
                 reinterpret_cast<const sockaddr*>(&target), sizeof target) < 0)
        return {Ping_Outcome::Socket_Error, 0,
                Message(u"echo request not sent: %1", system_cause(errno))};

    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + timeout;
    char buffer[65536];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
        if (left.count() < 0)
            return {Ping_Outcome::No_Reply, 0, {}};
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left.count()) + 1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return {Ping_Outcome::No_Reply, 0, {}};
        sockaddr_in from{};
        socklen_t from_length = sizeof from;
        const ssize_t got = ::recvfrom(fd, buffer, sizeof buffer, MSG_DONTWAIT,
                                       reinterpret_cast<sockaddr*>(&from), &from_length);
        if (got < 0)
            continue;
        if (from.sin_addr.s_addr != target.sin_addr.s_addr)
            continue;
        qsizetype offset = 0;
        if (raw) { // the IP header comes first; its length is in its first byte
            if (got < 1)
                continue;
            offset = qsizetype(quint8(buffer[0]) & 0x0F) * 4;
        }
        if (got < offset + Header_Size)
            continue;
        const auto* icmp = reinterpret_cast<const quint8*>(buffer + offset);
        const quint16 reply_id = quint16((icmp[4] << 8) | icmp[5]);
        const quint16 reply_sequence = quint16((icmp[6] << 8) | icmp[7]);
        if (icmp[0] != Echo_Reply || reply_id != identifier || reply_sequence != sequence)
            continue;
        return {Ping_Outcome::Reply, int(got - offset - Header_Size), {}};
    }
}

} // namespace platform
