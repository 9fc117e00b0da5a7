// The UDP link on loopback addresses of this test process.
#include "platform/udp_link.h"
#include "support/udp_socket.h"

#include <arpa/inet.h>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;
using platform::Udp_Link;
using test_support::loopback_address;
using test_support::Udp_Socket;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t Limit = 2051;

// What the link handed on, for the test thread to wait for.
struct Inbox {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Bytes> datagrams;

    Udp_Link::Receiver receiver() {
        return [this](std::span<const std::uint8_t> d) {
            {
                std::lock_guard lock(mutex);
                datagrams.emplace_back(d.begin(), d.end());
            }
            arrived.notify_all();
        };
    }
    bool wait_for(std::size_t count) {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, 10s, [&] { return datagrams.size() >= count; });
    }
    std::vector<Bytes> taken() {
        std::lock_guard lock(mutex);
        return datagrams;
    }
};

class UdpLink : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(link_.start(local_, 0), std::nullopt);
        ASSERT_TRUE(link_.set_peer(peer_address_));
    }
    // Sends from the peer to the link.
    void from_peer(const Bytes& bytes) {
        ASSERT_TRUE(peer_.send_to(local_, link_.local_port(), bytes));
    }

    const QString local_ = loopback_address(0);
    const QString peer_address_ = loopback_address(1);
    Udp_Socket peer_{peer_address_, 0};
    Inbox inbox_;
    Udp_Link link_{Limit, inbox_.receiver()};
};

TEST_F(UdpLink, DatagramsOfEverySizeUpToTheLimitArriveWhole) {
    const std::size_t sizes[] = {0, 1, 261, Limit};
    for (std::size_t size : sizes) {
        Bytes d(size);
        for (std::size_t i = 0; i < size; ++i)
            d[i] = static_cast<std::uint8_t>(i * 7);
        from_peer(d);
    }
    ASSERT_TRUE(inbox_.wait_for(4));
    const auto got = inbox_.taken();
    ASSERT_EQ(got.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(got[i].size(), sizes[i]);
        for (std::size_t k = 0; k < got[i].size(); ++k)
            ASSERT_EQ(got[i][k], static_cast<std::uint8_t>(k * 7));
    }
}

TEST_F(UdpLink, LongerDatagramsAreDroppedAndCountedNotCut) {
    from_peer(Bytes(Limit + 1, 0x11));
    from_peer(Bytes(65000, 0x22));
    from_peer(Bytes{0x33}); // a marker: the queue is read in order
    ASSERT_TRUE(inbox_.wait_for(1));
    EXPECT_EQ(inbox_.taken(), std::vector<Bytes>{Bytes{0x33}});
    EXPECT_EQ(link_.counts().oversize, 2u);
}

TEST_F(UdpLink, DatagramsFromAnotherAddressAreIgnored) {
    Udp_Socket stranger(loopback_address(2), 0);
    ASSERT_TRUE(stranger.send_to(local_, link_.local_port(), Bytes{0xE5}));
    from_peer(Bytes{0x16});
    ASSERT_TRUE(inbox_.wait_for(1));
    EXPECT_EQ(inbox_.taken(), std::vector<Bytes>{Bytes{0x16}});
    EXPECT_EQ(link_.counts().foreign, 1u);
}

TEST_F(UdpLink, WithoutAPeerNothingIsTakenAndNothingSent) {
    EXPECT_FALSE(link_.set_peer("192.168.2"));
    EXPECT_FALSE(link_.send(Bytes{1}, peer_.port()));
    from_peer(Bytes{0x16});
    // The listener reads the datagram in its own time; look until it has.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (link_.counts().read == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(link_.counts().foreign, 1u);
    EXPECT_TRUE(inbox_.taken().empty());
}

TEST_F(UdpLink, SendsGoToThePeerFromTheBoundPort) {
    ASSERT_TRUE(link_.send(Bytes{0x10, 0x40, 0xFD, 0x3D, 0x16}, peer_.port()));
    const auto d = peer_.receive(10s);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->bytes, (Bytes{0x10, 0x40, 0xFD, 0x3D, 0x16}));
    EXPECT_EQ(d->from_address, local_);
    EXPECT_EQ(d->from_port, link_.local_port());
    EXPECT_EQ(link_.counts().sent, 1u);
}

TEST_F(UdpLink, RebindReleasesTheOldPortAndListensOnTheNew) {
    const std::uint16_t old_port = link_.local_port();
    const std::uint16_t new_port = [&] { return Udp_Socket(local_, 0).port(); }();
    ASSERT_EQ(link_.start(local_, new_port), std::nullopt);
    EXPECT_TRUE(link_.active());
    EXPECT_EQ(link_.local_port(), new_port);
    Udp_Socket takes_old_port(local_, old_port); // throws while the link still holds it
    from_peer(Bytes{0x68});
    ASSERT_TRUE(inbox_.wait_for(1));
}

TEST_F(UdpLink, PortInUseIsRefusedWithThePlatformsReason) {
    Udp_Socket holder(local_, 0);
    Udp_Link other(Limit, [](std::span<const std::uint8_t>) {});
    const auto error = other.start(local_, holder.port());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->error_number, EADDRINUSE);
    EXPECT_EQ(error->message.english(), QString::fromLocal8Bit(std::strerror(EADDRINUSE)));
    EXPECT_FALSE(other.active());
    EXPECT_EQ(other.local_port(), 0);
}

TEST_F(UdpLink, StopIsCleanAndRepeatable) {
    from_peer(Bytes{1});
    ASSERT_TRUE(inbox_.wait_for(1));
    link_.stop();
    EXPECT_FALSE(link_.active());
    EXPECT_EQ(link_.local_port(), 0);
    EXPECT_FALSE(link_.send(Bytes{1}, peer_.port()));
    link_.stop();
    ASSERT_EQ(link_.start(local_, 0), std::nullopt);
    from_peer(Bytes{2});
    ASSERT_TRUE(inbox_.wait_for(2));
}

struct Address_Case {
    const char* name;
    const char* text;
    std::optional<std::uint32_t> host; // host byte order
};

// clang-format off
const Address_Case address_cases[] = {
    {"plain",            "192.168.2.205",   0xC0A802CD},
    {"leading_zeros",    "192.168.002.010", 0xC0A8020A},
    {"loopback",         "127.0.0.1",       0x7F000001},
    {"part_over_255",    "192.168.2.256",   std::nullopt},
    {"three_parts",      "192.168.2",       std::nullopt},
    {"five_parts",       "1.2.3.4.5",       std::nullopt},
    {"empty_part",       "1..3.4",          std::nullopt},
    {"four_digits",      "1.2.3.0004",      std::nullopt},
    {"hex_part",         "0x1.2.3.4",       std::nullopt},
    {"blank",            "1.2.3. 4",        std::nullopt},
    {"sign",             "1.2.3.+4",        std::nullopt},
    {"host_name",        "localhost",       std::nullopt},
    {"empty",            "",                std::nullopt},
};
// clang-format on

class Address : public ::testing::TestWithParam<Address_Case> {};

TEST_P(Address, IsReadAsFourDecimalParts) {
    const auto& c = GetParam();
    const auto parsed = platform::parse_ipv4(QString::fromLatin1(c.text));
    ASSERT_EQ(parsed.has_value(), c.host.has_value());
    if (parsed) {
        EXPECT_EQ(ntohl(*parsed), *c.host);
    }
}

INSTANTIATE_TEST_SUITE_P(Udp, Address, ::testing::ValuesIn(address_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
