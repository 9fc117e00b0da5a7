#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace sim {

using Bytes = std::vector<std::uint8_t>;

// A meter on the converter's wired M-Bus line.
struct Wired_Meter {
    int primary = 0;          // primary address 0 to 250
    std::uint32_t id_bcd = 0; // identification number as its eight BCD digits, 0x12345678
    // RSP_UD answers to successive REQ_UD2, over and over; a frame whose records end in
    // DIF 0x1F announces the next one. A SND_NKE or a selection starts again at the first.
    std::vector<Bytes> frames;
};

enum class Radio_Module { Telit, RadioCrafts, Unknown };

enum class Fault_Kind {
    No_Answer,     // the datagram is lost: nothing happens, nothing is answered
    Wrong_Answer,  // the datagram is not carried out; `reply` is the answer
    Late_Answer,   // carried out, but the answer goes out just before the answer to the
                   // next datagram, when that one arrives
    Other_Address, // carried out, and answered from the other address
};

// A fault hits the datagrams that start with `match` (every datagram when empty), from
// the `occurrence`-th such datagram on, `count` datagrams long (0: all of them).
struct Fault {
    Fault_Kind kind = Fault_Kind::No_Answer;
    Bytes match{};
    int occurrence = 1;
    int count = 1;
    Bytes reply{'E', 'R', 'R', 'O', 'R', '\r'};
};

// Radio telegrams that the module forwards around its answers, whatever mode it is in,
// as a module does that hears a meter while it is being configured: the whole telegram
// list goes out before the answers to a datagram on the wireless port that starts with
// `match` (every one when empty), after them, or both. Those after go out at once, or
// `delay` later from the simulator's own loop.
struct Chatter {
    Bytes match{};
    bool before = false;
    bool after = true;
    std::chrono::milliseconds delay{0};
};

struct Converter_Options {
    QString address = QStringLiteral("127.0.0.1"); // where the converter listens
    QString other_address{};                       // source of Other_Address answers
    std::uint16_t wired_port = 10000;
    std::uint16_t wireless_port = 502;
    Radio_Module module = Radio_Module::Telit;
    int memory_dump_size = 256; // Radiocrafts configuration memory sent before the prompt
    std::vector<Wired_Meter> meters{};
    // Radio telegrams from their L field on, L counting the telegram's bytes after it;
    // the module adds its trailer (Telit: two bytes; Radiocrafts: the signal byte,
    // counted in L) when it forwards them.
    std::vector<Bytes> telegrams{};
    std::uint8_t raw_rssi = 0xC0;
    // While the module receives: 0 sends the telegrams only through send_telegrams();
    // otherwise the whole list again at every interval.
    std::chrono::milliseconds telegram_interval{0};
    std::vector<Chatter> chatter{};
    std::vector<Fault> faults{};
    // Called on the simulator's thread with every datagram, before it is handled.
    std::function<void(const Bytes&)> observer{};
};

// One datagram that reached the converter.
struct Received {
    std::uint16_t port = 0; // the converter's port
    QString from_address{};
    std::uint16_t from_port = 0;
    Bytes bytes{};
    std::optional<Fault_Kind> fault{};
    std::chrono::steady_clock::time_point at{}; // when it arrived
};

// A key entry of the Radiocrafts module's table.
struct Key_Entry {
    Bytes address{};   // 8 bytes: identification number, manufacturer, version, type
    Bytes key{};       // 16 bytes
    Bytes attribute{}; // 2 bytes
};

// A key committed to the Telit module ("ATS460=5"): registers 461 to 468 and 470 to 485.
struct Telit_Key {
    std::map<int, int> registers;
};

// The converter on loopback UDP: its command interface, the analyzer mode that relays
// link-layer frames to simulated wired meters, and the configuration mode that relays
// bytes to a simulated radio module, which forwards radio telegrams once it receives.
// Every datagram is recorded.
class Converter_Sim {
public:
    explicit Converter_Sim(Converter_Options options);
    ~Converter_Sim();
    Converter_Sim(const Converter_Sim&) = delete;
    Converter_Sim& operator=(const Converter_Sim&) = delete;

    const Converter_Options& options() const { return options_; }

    std::vector<Received> received() const;
    // Waits until count datagrams have arrived and been handled.
    bool wait_received(std::size_t count, std::chrono::milliseconds limit) const;

    bool analyzer_mode() const;
    bool configuration_mode() const;
    std::optional<std::uint32_t> line_baud() const; // from the set-line-parameters command
    std::optional<int> line_parity() const;         // the converter's code
    std::map<int, int> telit_registers() const;     // last value written to each register
    std::vector<Telit_Key> telit_keys() const;
    Bytes radiocrafts_configuration() const; // the bytes written after "M"
    std::map<int, Key_Entry> radiocrafts_key_table() const;
    // The module forwards telegrams: configuration mode, module receiving.
    bool listening() const;

    // Sends the telegram list to the peer of the wireless port now; false when the
    // module does not receive.
    bool send_telegrams();
    // Sends bytes to the peer last heard on port (any bytes, any size).
    bool send_raw(std::uint16_t port, const Bytes& bytes);

    // Datagrams handled and sent, for clocks that wait until nothing is in flight.
    std::uint64_t handled_count() const { return handled_.load(); }
    std::uint64_t sent_count() const { return sent_.load(); }
    // Telegrams forwarded so far, by send_telegrams(), the interval and the chatter.
    std::uint64_t telegrams_sent() const { return telegrams_sent_.load(); }

private:
    struct Peer {
        std::uint32_t address = 0; // network byte order
        std::uint16_t port = 0;    // host byte order
    };
    struct Reply {
        int socket;
        Peer to;
        Bytes bytes;
    };
    using Clock = std::chrono::steady_clock;
    struct Delayed {
        Clock::time_point due;
        Peer to;
    };
    enum class Rc_Expect { Command, Memory, Position, Entry };

    void run();
    int poll_timeout(Clock::time_point now) const; // with mutex_ held
    void send_due(Clock::time_point now);
    void chatter(const Bytes& d, const Peer& to, bool before);
    void forward_telegrams(const Peer& to); // with mutex_ held
    void take(int socket, std::uint16_t port);
    void handle(std::uint16_t port, const Peer& from, const Bytes& d, std::vector<Bytes>& replies);
    bool command(const Bytes& d, std::vector<Bytes>& replies);
    void relay_frame(const Bytes& d, std::vector<Bytes>& replies);
    void answer_meters(std::uint8_t a, bool is_request, std::vector<Bytes>& replies);
    void select(const Bytes& d, std::vector<Bytes>& replies);
    void telit(const Bytes& d, std::vector<Bytes>& replies);
    void radiocrafts(const Bytes& d, std::vector<Bytes>& replies);
    Bytes module_datagram(const Bytes& telegram) const;
    std::optional<Fault> match_fault(const Bytes& d);
    bool send(int socket, const Peer& to, const Bytes& bytes);

    const Converter_Options options_;
    int wired_ = -1;
    int wireless_ = -1;
    int other_ = -1;
    int wake_ = -1;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Received> log_;
    std::vector<int> fault_seen_;
    std::optional<Reply> held_;
    std::vector<Delayed> delayed_;
    Clock::time_point next_interval_{};
    std::map<std::uint16_t, Peer> peers_;
    bool analyzer_ = false;
    bool configuration_ = false;
    std::optional<std::uint32_t> baud_;
    std::optional<int> parity_;
    std::vector<std::size_t> next_frame_;
    std::optional<std::size_t> selected_;
    bool telit_command_mode_ = false;
    bool module_receiving_ = false;
    std::map<int, int> telit_registers_;
    std::vector<Telit_Key> telit_keys_;
    bool rc_configuration_ = false;
    Rc_Expect rc_expect_ = Rc_Expect::Command;
    std::uint8_t rc_table_ = 0; // 'B', 'K' or 'A'
    int rc_position_ = 0;
    Bytes rc_memory_;
    std::map<int, Key_Entry> rc_keys_;

    std::atomic<std::uint64_t> handled_{0};
    std::atomic<std::uint64_t> sent_{0};
    std::atomic<std::uint64_t> telegrams_sent_{0};
    std::thread thread_;
};

} // namespace sim
