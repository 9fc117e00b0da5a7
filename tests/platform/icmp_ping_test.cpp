// ICMP echo to the loopback interface only: 127.0.0.1 answers; an address of a network
// namespace of the test's own, whose loopback ignores echo requests, does not.
#include "platform/icmp_ping.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <net/if.h>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using platform::Icmp_Ping;
using platform::Ping_Outcome;

// A generous wait: the reply on the loopback comes at once, the test waits for it.
constexpr auto Reply_Wait = 10s;

constexpr const char* No_Socket_Note =
    "no ICMP socket can be opened on this machine: the ping socket needs the group in "
    "net.ipv4.ping_group_range, the raw socket CAP_NET_RAW";

TEST(Icmp_Ping, LoopbackAnswersWithOurPayload) {
    Icmp_Ping ping;
    const QByteArray payload("127.0.0.1");
    for (quint16 sequence : {0, 1, 513}) {
        const platform::Ping_Result result =
            ping.echo(QStringLiteral("127.0.0.1"), payload, sequence, Reply_Wait);
        if (result.outcome == Ping_Outcome::Socket_Error)
            GTEST_SKIP() << No_Socket_Note << " (" << result.error.english().toStdString() << ")";
        EXPECT_EQ(result.outcome, Ping_Outcome::Reply) << sequence;
        EXPECT_EQ(result.bytes, payload.size()) << sequence;
    }
}

TEST(Icmp_Ping, AddressThatIsNotAnAddressIsAnError) {
    Icmp_Ping ping;
    for (const char* text : {"", "256.1.1.1", "1.2.3", "localhost", "127.0.0.1 "}) {
        const platform::Ping_Result result = ping.echo(QString::fromLatin1(text), "x", 0, 1s);
        EXPECT_EQ(result.outcome, Ping_Outcome::Socket_Error) << text;
        EXPECT_TRUE(result.error.english().contains("not an IPv4 address")) << text;
    }
}

// Runs in a thread of its own that moves into a new network namespace: its loopback is
// brought up and told to ignore echo requests, which touches nothing outside it.
struct Silent_Namespace_Run {
    std::string setup_error;
    platform::Ping_Result result;
};

Silent_Namespace_Run ping_in_silent_namespace(const char* address) {
    Silent_Namespace_Run run;
    std::thread worker([&] {
        if (::unshare(CLONE_NEWNET) != 0) {
            run.setup_error = std::string("unshare(CLONE_NEWNET): ") + std::strerror(errno);
            return;
        }
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        ifreq request{};
        std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
        const bool up = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &request) == 0 &&
                        (request.ifr_flags |= IFF_UP, ::ioctl(fd, SIOCSIFFLAGS, &request) == 0);
        if (fd >= 0)
            ::close(fd);
        if (!up) {
            run.setup_error = std::string("loopback not brought up: ") + std::strerror(errno);
            return;
        }
        QFile ignore(QStringLiteral("/proc/sys/net/ipv4/icmp_echo_ignore_all"));
        if (!ignore.open(QIODevice::WriteOnly) || ignore.write("1\n") != 2) {
            run.setup_error = "icmp_echo_ignore_all of the namespace not set";
            return;
        }
        ignore.close();
        Icmp_Ping ping;
        run.result = ping.echo(QString::fromLatin1(address), "silent", 7, 1s);
    });
    worker.join();
    return run;
}

QByteArray host_ignore_all() {
    QFile file(QStringLiteral("/proc/sys/net/ipv4/icmp_echo_ignore_all"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(Icmp_Ping, AddressThatDoesNotAnswerGivesNoReply) {
    const QByteArray host_before = host_ignore_all();
    const Silent_Namespace_Run run = ping_in_silent_namespace("127.0.0.9");
    // The setting changed was the namespace's own, never the machine's.
    ASSERT_EQ(host_ignore_all(), host_before);
    if (!run.setup_error.empty())
        GTEST_SKIP() << "a network namespace of the test's own is needed for an address "
                        "that does not answer: "
                     << run.setup_error;
    if (run.result.outcome == Ping_Outcome::Socket_Error)
        GTEST_SKIP() << No_Socket_Note << " (" << run.result.error.english().toStdString() << ")";
    EXPECT_EQ(run.result.outcome, Ping_Outcome::No_Reply);
    EXPECT_EQ(run.result.bytes, 0);
}

} // namespace
