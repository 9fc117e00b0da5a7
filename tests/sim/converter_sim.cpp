/*
 * Simulates over UDP a converter with a wired meter line on one port and a radio module on
 * another. A thread polls both sockets; each datagram is logged, checked against the configured
 * faults, tried as a converter command and otherwise given to the meters or the module, if the
 * current mode allows it. Handlers put their replies in a list, so that one place can send, hold
 * or redirect them. Radio telegrams leave on a timer, on request or around received datagrams. One
 * mutex guards the state shared with callers of the public methods; the private handlers expect it
 * to be held.
 */
#include "converter_sim.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {

namespace {

// The converter's command interface, as its manual gives it.
constexpr std::string_view enable_analyzer = "Korvex_Enable_Analyzer_Mode";
constexpr std::string_view analyzer_enabled = "\n\rAnalyzer_Mode Enabled!\n\r";
constexpr std::string_view disable_analyzer = "Korvex_Disable_Analyzer_Mode";
constexpr std::string_view analyzer_disabled = "\n\rAnalyzer_Mode Disabled!\n\r";
// A prefix: four baud bytes, a comma and a parity byte follow, which makes a datagram of 17 bytes.
constexpr std::string_view line_parameters = "Korvex_S_M:";
constexpr std::string_view line_parameters_done = "\n\rDone!";
constexpr std::string_view enable_configuration = "Korvex_Enable_Configuration_Mode";
constexpr std::string_view configuration_enabled = "\n\rConfiguration_Mode Enabled!\n\r";
constexpr std::string_view type_radio_module = "Korvex_Type_Radio_Module";
constexpr std::string_view module_telit = "\n\rTELIT\n\r";
constexpr std::string_view module_radiocrafts = "\n\rRADIOCRAFTS\n\r";
constexpr std::string_view module_unknown = "\n\rNONE\n\r";
constexpr std::string_view disable_configuration = "Korvex_Disable_Configuration_Mode";
constexpr std::string_view configuration_disabled = "\n\rConfiguration_Mode Disabled!\n\r";
constexpr std::string_view no_slave = "NO_SLAVE\n\r";
constexpr std::string_view telit_ok = "OK\r";
constexpr std::string_view telit_error = "ERROR\r";

constexpr std::uint8_t prompt = '>';
const Bytes e5{0xE5};
const Bytes collision{0xE5, 0xE5}; // two meters answering at once

Bytes bytes_of(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// The whole datagram has to match, so a command with a trailing CR is not recognised.
bool is(const Bytes& d, std::string_view text) {
    return d.size() == text.size() &&
           std::equal(text.begin(), text.end(), d.begin(),
                      [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
}

// An empty prefix fits every datagram, so a fault or chatter entry with an empty match applies to
// all of them.
bool starts_with(const Bytes& d, const Bytes& prefix) {
    return d.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), d.begin());
}

// The frame check sum, modulo 256, over the half-open range [from, to). For 10 40 01 41 16, sum(d,
// 1, 3) adds 0x40 and 0x01 and gives the 0x41 at d[3]. The caller makes sure that `to` is within
// d.
std::uint8_t sum(const Bytes& d, std::size_t from, std::size_t to) {
    std::uint8_t s = 0;
    for (std::size_t i = from; i < to; ++i)
        s = static_cast<std::uint8_t>(s + d[i]);
    return s;
}

// The address is already in network byte order, as recvfrom() delivered it; the port is in host
// order and is converted here.
sockaddr_in endpoint(std::uint32_t address, std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = address;
    a.sin_port = htons(port);
    return a;
}

// Port 0 lets the kernel choose a free one. Any failure throws, with the socket closed first if it
// had been opened.
int bound_socket(const QString& address, std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &a.sin_addr) != 1)
        throw std::runtime_error("converter simulator: bad address " + address.toStdString());
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        // Read before close(), which may change errno.
        const std::string reason = std::strerror(errno);
        if (s >= 0)
            ::close(s);
        throw std::runtime_error("converter simulator: " + address.toStdString() + ":" +
                                 std::to_string(port) + ": " + reason);
    }
    return s;
}

// "ATSnnn=v" without its CR: the register and the value.
std::optional<std::pair<int, int>> register_write(const std::string& text) {
    if (text.rfind("ATS", 0) != 0)
        return std::nullopt;
    const auto equals = text.find('=');
    if (equals == std::string::npos)
        return std::nullopt;
    try {
        std::size_t used = 0;
        // stoi() stops at the first character it can't use, so `used` has to cover the whole text.
        // "ATS460=5" has its '=' at 6 and gives (460, 5); "ATS46x=5" uses 2 of 3 characters and is
        // refused.
        const int reg = std::stoi(text.substr(3, equals - 3), &used);
        if (used != equals - 3)
            return std::nullopt;
        const std::string value = text.substr(equals + 1);
        const int v = std::stoi(value, &used);
        if (used != value.size())
            return std::nullopt;
        return std::pair(reg, v);
    } catch (const std::exception&) {
        // stoi() throws on text without a number, as in "ATS=5", and on a value too large for int.
        return std::nullopt;
    }
}

} // namespace

// fault_seen_ and next_frame_ run parallel to options_.faults and options_.meters, index for
// index. Both sizes are read from options_, which therefore has to be initialised before them.
Converter_Sim::Converter_Sim(Converter_Options options)
    : options_(std::move(options)), fault_seen_(options_.faults.size(), 0),
      next_frame_(options_.meters.size(), 0) {
    wired_ = bound_socket(options_.address, options_.wired_port);
    wireless_ = bound_socket(options_.address, options_.wireless_port);
    // Used as the sender for the Other_Address fault. take() falls back to the normal socket when
    // there is none.
    if (!options_.other_address.isEmpty())
        other_ = bound_socket(options_.other_address, 0);
    wake_ = ::eventfd(0, EFD_CLOEXEC);
    // Started last, since run() uses the sockets and wake_ at once.
    thread_ = std::thread([this] { run(); });
}

// The write makes poll() return even when it waits without a timeout. The descriptors are closed
// after the join, because the thread uses them until it ends.
Converter_Sim::~Converter_Sim() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(wake_, &one, sizeof one);
    thread_.join();
    for (int fd : {wired_, wireless_, other_, wake_})
        if (fd >= 0)
            ::close(fd);
}

void Converter_Sim::run() {
    pollfd fds[3] = {{wired_, POLLIN, 0}, {wireless_, POLLIN, 0}, {wake_, POLLIN, 0}};
    {
        std::lock_guard lock(mutex_);
        next_interval_ = Clock::now() + options_.telegram_interval;
    }
    for (;;) {
        int timeout;
        {
            std::lock_guard lock(mutex_);
            timeout = poll_timeout(Clock::now());
        }
        const int n = ::poll(fds, 3, timeout);
        if (n < 0 && errno != EINTR)
            return;
        // Checked ahead of the sockets, so a stop does not wait for datagrams still queued.
        if (n > 0 && fds[2].revents != 0)
            return;
        // One datagram is taken from a ready socket per round; if more are queued, the next poll()
        // returns at once.
        if (n > 0 && fds[0].revents != 0)
            take(wired_, options_.wired_port);
        if (n > 0 && fds[1].revents != 0)
            take(wireless_, options_.wireless_port);
        // Runs after timeouts and datagrams alike. The timeout is worked out afresh afterwards, so
        // chatter that take() has just delayed is taken into account.
        send_due(Clock::now());
    }
}

// Milliseconds until the next telegrams are due: the interval's or a delayed chatter's.
int Converter_Sim::poll_timeout(Clock::time_point now) const {
    std::optional<Clock::time_point> next;
    if (options_.telegram_interval.count() > 0)
        next = next_interval_;
    for (const Delayed& d : delayed_)
        next = next ? std::min(*next, d.due) : d.due;
    // With nothing scheduled, -1 makes poll() wait until a datagram or the stop arrives.
    if (!next)
        return -1;
    if (*next <= now)
        return 0;
    // Rounded up: 0.4 ms cut to 0 would have poll() return at once, over and over, until the time
    // came.
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*next - now).count());
}

void Converter_Sim::send_due(Clock::time_point now) {
    bool interval_due = false;
    {
        std::lock_guard lock(mutex_);
        for (auto d = delayed_.begin(); d != delayed_.end();) {
            if (d->due > now) {
                ++d;
                continue;
            }
            // Delayed chatter goes to the peer that set it off, without the mode checks that
            // send_telegrams() makes.
            forward_telegrams(d->to);
            d = delayed_.erase(d);
        }
        if (options_.telegram_interval.count() > 0 && now >= next_interval_) {
            interval_due = true;
            // Counted from now, not from the missed deadline, so a late wake-up does not lead to a
            // burst of telegrams catching up.
            next_interval_ = now + options_.telegram_interval;
        }
    }
    // send_telegrams() locks the mutex itself, so it is called after the block above has released
    // it.
    if (interval_due)
        send_telegrams();
}

// take() calls this twice for a datagram on the wireless port: before its replies and after them.
// An entry with both flags sends the telegrams both times. The delay counts only for the second
// call; 0 sends at once, anything else queues the peer for send_due().
void Converter_Sim::chatter(const Bytes& d, const Peer& to, bool before) {
    for (const Chatter& c : options_.chatter) {
        if (!starts_with(d, c.match))
            continue;
        if (before && c.before)
            forward_telegrams(to);
        else if (!before && c.after && c.delay.count() == 0)
            forward_telegrams(to);
        else if (!before && c.after)
            delayed_.push_back({Clock::now() + c.delay, to});
    }
}

// Counted before they leave, so that a test that has seen one arrive sees it counted.
void Converter_Sim::forward_telegrams(const Peer& to) {
    for (const Bytes& t : options_.telegrams) {
        ++telegrams_sent_;
        // Taken back when the send fails, so that the count covers only what left.
        if (!send(wireless_, to, module_datagram(t)))
            --telegrams_sent_;
    }
}

void Converter_Sim::take(int socket, std::uint16_t port) {
    // Larger than any UDP payload over IPv4, so no datagram is cut.
    Bytes buffer(65536);
    sockaddr_in from{};
    socklen_t length = sizeof from;
    // poll() can report a socket ready that then has nothing to read, for instance after a bad
    // checksum. A blocking read would stall the telegrams and the stop.
    const ssize_t n = ::recvfrom(socket, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&from), &length);
    if (n < 0)
        return;
    buffer.resize(static_cast<std::size_t>(n));
    const Peer peer{from.sin_addr.s_addr, ntohs(from.sin_port)};
    // Called on the simulator's thread before the mutex is taken, so the observer may use the
    // public methods that lock it.
    if (options_.observer)
        options_.observer(buffer);
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
    {
        std::lock_guard lock(mutex_);
        const auto fault = match_fault(buffer);
        // Logged, handled and answered under one lock, so received() cannot show a datagram whose
        // replies are still to come.
        log_.push_back({port, QString::fromLatin1(text), peer.port, buffer,
                        fault ? std::optional(fault->kind) : std::nullopt, Clock::now()});
        // The held answer leaves ahead of the new datagram's own reply, so the client reads the
        // old answer where it expects the new one. A datagram on either port releases it; until
        // one comes, it stays held.
        if (held_) { // a late answer goes out now
            send(held_->socket, held_->to, held_->bytes);
            held_.reset();
        }
        const bool module_port = port == options_.wireless_port;
        if (module_port)
            chatter(buffer, peer, true);
        std::vector<Bytes> replies;
        // Late_Answer and Other_Address let the datagram take effect, so a mode change still
        // happens. With Wrong_Answer or another fault handle() is skipped: the state stays as it
        // was, and the client gets the fault's reply or none.
        if (!fault || fault->kind == Fault_Kind::Late_Answer ||
            fault->kind == Fault_Kind::Other_Address)
            handle(port, peer, buffer, replies);
        else if (fault->kind == Fault_Kind::Wrong_Answer)
            replies.push_back(fault->reply);
        for (const Bytes& reply : replies) {
            // One slot is enough: each handler adds at most one reply, and an earlier held one has
            // just been sent.
            if (fault && fault->kind == Fault_Kind::Late_Answer)
                held_ = Reply{socket, peer, reply};
            else if (fault && fault->kind == Fault_Kind::Other_Address && other_ >= 0)
                send(other_, peer, reply);
            else
                send(socket, peer, reply);
        }
        if (module_port)
            chatter(buffer, peer, false);
        // Raised last, so that once wait_received() returns, the replies and the undelayed chatter
        // have been dealt with too.
        ++handled_;
    }
    changed_.notify_all();
}

// Counts matches per fault and fires within a window: occurrence 2 with count 2 hits the 2nd and
// 3rd matching datagrams; count 0 leaves the window open. The first fault that fires ends the
// search, so later entries do not count that datagram.
std::optional<Fault> Converter_Sim::match_fault(const Bytes& d) {
    for (std::size_t i = 0; i < options_.faults.size(); ++i) {
        const Fault& f = options_.faults[i];
        if (!starts_with(d, f.match))
            continue;
        const int seen = ++fault_seen_[i];
        if (seen >= f.occurrence && (f.count == 0 || seen < f.occurrence + f.count))
            return f;
    }
    return std::nullopt;
}

// Success means the whole datagram was handed to the network stack, not that it arrived.
bool Converter_Sim::send(int socket, const Peer& to, const Bytes& bytes) {
    const sockaddr_in a = endpoint(to.address, to.port);
    const ssize_t n = ::sendto(socket, bytes.data(), bytes.size(), 0,
                               reinterpret_cast<const sockaddr*>(&a), sizeof a);
    if (n != static_cast<ssize_t>(bytes.size()))
        return false;
    ++sent_;
    return true;
}

void Converter_Sim::handle(std::uint16_t port, const Peer& from, const Bytes& d,
                           std::vector<Bytes>& replies) {
    // The latest sender on a port is where send_raw() and send_telegrams() send to. A datagram
    // that a fault keeps from handle() does not change it.
    peers_[port] = from;
    // Commands come before the port and mode checks, so they work on both ports and in any mode.
    if (command(d, replies))
        return;
    if (port == options_.wired_port && analyzer_)
        relay_frame(d, replies);
    else if (port == options_.wireless_port && configuration_ &&
             options_.module == Radio_Module::Telit)
        telit(d, replies);
    else if (port == options_.wireless_port && configuration_ &&
             options_.module == Radio_Module::RadioCrafts)
        radiocrafts(d, replies);
}

bool Converter_Sim::command(const Bytes& d, std::vector<Bytes>& replies) {
    if (is(d, enable_analyzer)) {
        analyzer_ = true;
        replies.push_back(bytes_of(analyzer_enabled));
    } else if (is(d, disable_analyzer)) {
        analyzer_ = false;
        replies.push_back(bytes_of(analyzer_disabled));
    } else if (d.size() == 17 && starts_with(d, bytes_of(line_parameters)) && d[15] == ',') {
        // Most significant byte first: 00 00 09 60 gives 2400. The bytes are widened before the
        // shift, since a promoted int could overflow at << 24.
        baud_ = std::uint32_t{d[11]} << 24 | std::uint32_t{d[12]} << 16 |
                std::uint32_t{d[13]} << 8 | d[14];
        parity_ = d[16];
        replies.push_back(bytes_of(line_parameters_done));
    } else if (is(d, enable_configuration)) {
        configuration_ = true;
        replies.push_back(bytes_of(configuration_enabled));
    } else if (is(d, type_radio_module)) {
        replies.push_back(bytes_of(options_.module == Radio_Module::Telit ? module_telit
                                   : options_.module == Radio_Module::RadioCrafts
                                       ? module_radiocrafts
                                       : module_unknown));
    } else if (is(d, disable_configuration)) {
        configuration_ = false;
        // Enabling the configuration mode again does not bring reception back; that takes the
        // module's own ATO or 'X'. The module's command state is left as it is.
        module_receiving_ = false;
        replies.push_back(bytes_of(configuration_disabled));
    } else {
        // Not a command: handle() goes on to the meters or the module.
        return false;
    }
    return true;
}

// A link-layer frame for the meter line (EN 13757-2).
void Converter_Sim::relay_frame(const Bytes& d, std::vector<Bytes>& replies) {
    const std::size_t n = d.size();
    // A short frame is 10 C A sum 16, the sum covering C and A. One with a wrong sum fails the
    // long-frame test as well and gets no answer.
    if (n == 5 && d[0] == 0x10 && d[4] == 0x16 && d[3] == sum(d, 1, 3)) {
        const std::uint8_t c = d[1];
        const std::uint8_t a = d[2];
        // Both values lead to the same call and the bit is not looked at, so each request answered
        // moves on to the next frame.
        if (c == 0x40) // SND_NKE
            answer_meters(a, false, replies);
        else if (c == 0x5B || c == 0x7B) // REQ_UD2, either frame-count bit
            answer_meters(a, true, replies);
        return;
    }
    // L counts the bytes from C up to the sum; four bytes stand before them and two after, hence n
    // == L + 6. The minimum of 9 puts C, A and CI in range. A selection has L = 0x0B, so 17 bytes,
    // and select() may read up to d[14].
    const bool long_frame = n >= 9 && d[0] == 0x68 && d[3] == 0x68 && d[1] == d[2] &&
                            n == d[1] + 6u && d[n - 1] == 0x16 && d[n - 2] == sum(d, 4, n - 2);
    if (!long_frame)
        return;
    const std::uint8_t a = d[5];
    const std::uint8_t ci = d[6];
    // Answered like SND_NKE: the meter starts again at its first frame and sends E5.
    if (ci == 0x50) // application reset
        answer_meters(a, false, replies);
    else if (ci == 0x52 && a == 0xFD && d[1] == 0x0B)
        select(d, replies);
}

// The meters at primary address a (253: the selected one; 254, 255: every meter, which
// do not answer a broadcast) answer E5, or their next frame to a REQ_UD2.
void Converter_Sim::answer_meters(std::uint8_t a, bool is_request, std::vector<Bytes>& replies) {
    std::vector<std::size_t> targets;
    if (a == 253 && selected_)
        targets.push_back(*selected_);
    // The limit of 250 keeps the special addresses from matching a meter's primary address.
    for (std::size_t i = 0; i < options_.meters.size() && a <= 250; ++i)
        if (options_.meters[i].primary == a)
            targets.push_back(i);
    if (!is_request) {
        // A broadcast rewinds every meter but leaves `targets` empty, so nothing is sent.
        if (a >= 254)
            std::fill(next_frame_.begin(), next_frame_.end(), 0);
        for (std::size_t i : targets)
            next_frame_[i] = 0;
    }
    if (targets.empty())
        return;
    // Meters that share an address collide. A reset has already rewound them all; a request moves
    // none of them on.
    if (targets.size() > 1) {
        replies.push_back(collision);
        return;
    }
    const std::size_t i = targets.front();
    if (!is_request) {
        replies.push_back(e5);
        if (a == 253)
            selected_.reset(); // a SND_NKE to the selected meter ends the selection
        return;
    }
    const auto& frames = options_.meters[i].frames;
    if (frames.empty())
        return;
    // The index wraps: with 3 frames, the 4th request gets 3 % 3 = 0, the first frame again.
    replies.push_back(frames[next_frame_[i] % frames.size()]);
    ++next_frame_[i];
}

// A selection by identification number; a nibble 0xF is any digit. Manufacturer, version
// and medium are compared with a meter's first frame unless they are 0xFF wildcards.
void Converter_Sim::select(const Bytes& d, std::vector<Bytes>& replies) {
    // The number comes least significant byte first: 78 56 34 12 is meter 12345678.
    const std::uint32_t wanted =
        std::uint32_t{d[10]} << 24 | std::uint32_t{d[9]} << 16 | std::uint32_t{d[8]} << 8 | d[7];
    std::vector<std::size_t> matches;
    for (std::size_t i = 0; i < options_.meters.size(); ++i) {
        const Wired_Meter& m = options_.meters[i];
        bool match = true;
        for (int digit = 0; digit < 8; ++digit) {
            // Digit 0 is the lowest nibble. A wanted 0x1234FFFF accepts the meters 12340000 to
            // 12349999.
            const std::uint32_t w = wanted >> (4 * digit) & 0xF;
            match = match && (w == 0xF || w == (m.id_bcd >> (4 * digit) & 0xF));
        }
        const Bytes* first = m.frames.empty() ? nullptr : &m.frames.front();
        // These fields stand at the same offsets in the selection and in a meter's long frame, so
        // they compare byte by byte. A meter with no frames, or with a first frame of 14 bytes or
        // fewer, is matched by its number alone.
        for (std::size_t k = 11; k <= 14 && first && first->size() > 14; ++k)
            match = match && (d[k] == 0xFF || d[k] == (*first)[k]);
        if (match)
            matches.push_back(i);
    }
    // A new selection ends the old one even if it finds no meter or several.
    selected_.reset();
    if (matches.empty()) {
        replies.push_back(bytes_of(no_slave));
    } else if (matches.size() > 1) {
        replies.push_back(collision);
    } else {
        selected_ = matches.front();
        // The first request after a selection gets the meter's first frame.
        next_frame_[matches.front()] = 0;
        replies.push_back(e5);
    }
}

void Converter_Sim::telit(const Bytes& d, std::vector<Bytes>& replies) {
    // Comes without a CR and works in both modes, so it is tested before the mode and the "AT"
    // form.
    if (is(d, "+++")) {
        telit_command_mode_ = true;
        module_receiving_ = false;
        replies.push_back(bytes_of(telit_ok));
        return;
    }
    if (!telit_command_mode_)
        return; // data mode: the module sends this over the air
    if (d.size() < 3 || d[0] != 'A' || d[1] != 'T' || d.back() != '\r') {
        replies.push_back(bytes_of(telit_error));
        return;
    }
    const std::string text(d.begin(), d.end() - 1);
    // Back to data mode, where telegrams flow again. The OK below still goes out.
    if (text == "ATO") {
        telit_command_mode_ = false;
        module_receiving_ = true;
    } else if (const auto write = register_write(text)) {
        telit_registers_[write->first] = write->second;
        // Writing 5 to register 460 stores a key made of the registers as they stand, so they have
        // to be written first. Registers not written so far are left out; those written for an
        // earlier key and not changed since are included again.
        if (write->first == 460 && write->second == 5) {
            Telit_Key key;
            for (int reg = 461; reg <= 485; ++reg)
                if (reg != 469 && telit_registers_.count(reg))
                    key.registers[reg] = telit_registers_[reg];
            telit_keys_.push_back(key);
        }
    } else if (text != "ATR") {
        replies.push_back(bytes_of(telit_error));
        return;
    }
    replies.push_back(bytes_of(telit_ok));
}

void Converter_Sim::radiocrafts(const Bytes& d, std::vector<Bytes>& replies) {
    if (!rc_configuration_) {
        // A datagram of a single zero byte opens the configuration and stops reception until 'X'.
        if (d == Bytes{0x00}) {
            rc_configuration_ = true;
            module_receiving_ = false;
            rc_expect_ = Rc_Expect::Command;
            replies.push_back({prompt});
        }
        return; // anything else goes over the air
    }
    switch (rc_expect_) {
    case Rc_Expect::Command:
        // Commands are single bytes; a longer or empty datagram is ignored without a prompt.
        if (d.size() != 1)
            return;
        switch (d[0]) {
        case '0': { // the configuration memory, then the prompt
            // The bytes count up and wrap after 0xFF. Dump and prompt form one datagram, so a size
            // of 256 sends 257 bytes.
            Bytes dump(static_cast<std::size_t>(options_.memory_dump_size));
            for (std::size_t i = 0; i < dump.size(); ++i)
                dump[i] = static_cast<std::uint8_t>(i);
            dump.push_back(prompt);
            replies.push_back(dump);
            break;
        }
        case 'M':
            // Emptied first, so rc_memory_ holds the latest write alone.
            rc_memory_.clear();
            rc_expect_ = Rc_Expect::Memory;
            replies.push_back({prompt});
            break;
        case 'B':
        case 'K':
        case 'A':
            // Kept until the entry arrives two datagrams later, when it decides which field is
            // filled.
            rc_table_ = d[0];
            rc_expect_ = Rc_Expect::Position;
            replies.push_back({prompt});
            break;
        case 'X':
            // The one command known here that gets no prompt: the module goes straight back to
            // receiving.
            rc_configuration_ = false;
            module_receiving_ = true;
            break;
        default:
            break;
        }
        break;
    case Rc_Expect::Memory:
        // The end mark has to be a datagram of its own; 0xFF among other bytes is stored as data.
        if (d == Bytes{0xFF}) {
            rc_expect_ = Rc_Expect::Command;
            replies.push_back({prompt});
        } else {
            rc_memory_.insert(rc_memory_.end(), d.begin(), d.end());
        }
        break;
    case Rc_Expect::Position:
        // No prompt here: it follows the entry. An empty datagram counts as position 0.
        rc_position_ = d.empty() ? 0 : d[0];
        rc_expect_ = Rc_Expect::Entry;
        break;
    case Rc_Expect::Entry: {
        // Created on first use, so 'B', 'K' and 'A' sent for the same position fill one entry.
        // Each needs its own command and position, since the state returns to Command afterwards.
        Key_Entry& entry = rc_keys_[rc_position_];
        (rc_table_ == 'B' ? entry.address : rc_table_ == 'K' ? entry.key : entry.attribute) = d;
        rc_expect_ = Rc_Expect::Command;
        replies.push_back({prompt});
        break;
    }
    }
}

// Adds what the module puts behind a telegram. With RadioCrafts an L of 0x1E becomes 0x1F and the
// signal byte follows; otherwise L stays and two bytes follow, 0x00 and the signal byte.
Bytes Converter_Sim::module_datagram(const Bytes& telegram) const {
    Bytes d = telegram;
    if (options_.module == Radio_Module::RadioCrafts) {
        if (!d.empty())
            ++d[0]; // its L field counts the signal byte
    } else {
        d.push_back(0x00);
    }
    d.push_back(options_.raw_rssi);
    return d;
}

// Needs the configuration mode, a receiving module and a client heard on the wireless port; false
// means one was lacking. True does not tell whether the sends succeeded.
bool Converter_Sim::send_telegrams() {
    std::lock_guard lock(mutex_);
    const auto peer = peers_.find(options_.wireless_port);
    if (!configuration_ || !module_receiving_ || peer == peers_.end())
        return false;
    forward_telegrams(peer->second);
    return true;
}

// Sends the bytes as they are, whatever the mode or the faults. Fails until handle() has seen a
// datagram on that port.
bool Converter_Sim::send_raw(std::uint16_t port, const Bytes& bytes) {
    std::lock_guard lock(mutex_);
    const auto peer = peers_.find(port);
    if (peer == peers_.end())
        return false;
    return send(port == options_.wired_port ? wired_ : wireless_, peer->second, bytes);
}

std::vector<Received> Converter_Sim::received() const {
    std::lock_guard lock(mutex_);
    return log_;
}

// `count` is the total since the start, not the number still to come. It looks at handled_, not at
// the log, and gives false when the limit passes first.
bool Converter_Sim::wait_received(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return handled_.load() >= count; });
}

bool Converter_Sim::analyzer_mode() const {
    std::lock_guard lock(mutex_);
    return analyzer_;
}

bool Converter_Sim::configuration_mode() const {
    std::lock_guard lock(mutex_);
    return configuration_;
}

std::optional<std::uint32_t> Converter_Sim::line_baud() const {
    std::lock_guard lock(mutex_);
    return baud_;
}

std::optional<int> Converter_Sim::line_parity() const {
    std::lock_guard lock(mutex_);
    return parity_;
}

std::map<int, int> Converter_Sim::telit_registers() const {
    std::lock_guard lock(mutex_);
    return telit_registers_;
}

std::vector<Telit_Key> Converter_Sim::telit_keys() const {
    std::lock_guard lock(mutex_);
    return telit_keys_;
}

// Includes the bytes of a write that its 0xFF has not yet ended.
Bytes Converter_Sim::radiocrafts_configuration() const {
    std::lock_guard lock(mutex_);
    return rc_memory_;
}

std::map<int, Key_Entry> Converter_Sim::radiocrafts_key_table() const {
    std::lock_guard lock(mutex_);
    return rc_keys_;
}

// send_telegrams() also needs a known client, so true here does not promise that telegrams leave.
bool Converter_Sim::listening() const {
    std::lock_guard lock(mutex_);
    return configuration_ && module_receiving_;
}

} // namespace sim
