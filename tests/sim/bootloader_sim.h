#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace sim {

// How the simulated converter behaves: a serial one sits in its boot loader; a USB one
// runs its application until it receives "GO_TO_BOOT" and goes back to it on a reset.
enum class Sim_Build { Serial, Usb };

enum class Fault_Kind {
    No_Answer,      // the frame is dropped: nothing stored, no reply
    Wrong_Xor,      // a data reply carries a wrong check; a write is refused as if its
                    // check were wrong
    Bad_Ack,        // the reply says "ERR." where "O.K." belongs; nothing stored
    Lower_Case_Hex, // the reply is sent in lower case
    Short_Reply,    // only the first half of the reply is sent
    Split_Reply,    // the reply is sent in two halves, `delay` apart
    Slow_Reply,     // the reply is sent after `delay`
    Garbage,        // from this frame on the line carries nothing but noise
    Flipped_Byte,   // a write stores one byte changed; a read sends one byte changed, in
                    // both cases with an acknowledgement or a check that looks right
    Hang_Up,        // the converter goes away: the pseudo-terminal is closed
    Held_Reply,     // the reply is held back until release_held() or wait_drained(), and
                    // nothing after it is handled meanwhile
};

// A fault hits the frames that match `command` and `address` (when given), from the
// `occurrence`-th matching frame on, `count` frames long (0: all of them).
struct Fault {
    Fault_Kind kind = Fault_Kind::No_Answer;
    std::optional<int> command{};
    std::optional<quint32> address{};
    int occurrence = 1;
    int count = 1;
    std::chrono::milliseconds delay{300};
};

struct Received_Frame {
    QByteArray text{};          // as received, without its CR
    bool in_boot_loader = true; // false: the application ignored it
    bool well_formed = false;
    int area = -1;
    quint32 address = 0;
    int command = -1;
    int length = 0;
    bool check_ok = true; // write frames: the XOR matched the data
    std::optional<Fault_Kind> fault{};
    std::chrono::steady_clock::time_point at{}; // when its last character came in
};

struct Sim_Options {
    Sim_Build build = Sim_Build::Serial;
    quint32 protection_word = 0;
    int baud = 0; // 0: as fast as the pseudo-terminal goes; else each byte takes its line time
    // false: the boot loader leaves every read of the protection block unanswered, as some
    // converters' boot loaders do
    bool answers_protection_read = true;
};

// A converter's boot loader on a pseudo-terminal. The updater opens port() as its serial
// device. Program memory 0 to 0x3FFFF (protection word at 0x3F000), external memory 0 to
// 0x1FFFF, both erased (0xFF) at start.
class Bootloader_Sim {
public:
    static constexpr quint32 Program_Size = 0x40000;
    static constexpr quint32 External_Size = 0x20000;
    static constexpr quint32 Protection_Address = 0x3F000;

    explicit Bootloader_Sim(Sim_Options options = {});
    ~Bootloader_Sim();
    Bootloader_Sim(const Bootloader_Sim&) = delete;
    Bootloader_Sim& operator=(const Bootloader_Sim&) = delete;

    QString port() const { return port_; }
    void add_fault(const Fault& fault);
    void set_protection_word(quint32 word);
    void load_program_memory(quint32 address, const QByteArray& bytes);

    std::vector<Received_Frame> frames() const;
    // Frames with `command` that the boot loader (not the application) received.
    int count(int command) const;
    // Their addresses in order, a frame sent again right after itself (a resend after an
    // answer that failed or came late, which a loaded machine can cause) counted once.
    std::vector<quint32> addresses(int command) const;
    int boot_jumps() const;
    QByteArray program_memory(quint32 address, int length) const;
    QByteArray external_memory(quint32 address, int length) const;
    bool in_boot_loader() const;
    bool hung_up() const { return hung_up_; }
    // Waits until the boot loader (not the application) has received `n` frames with
    // `command`, at `address` when one is given.
    bool wait_received(int command, int n, std::chrono::milliseconds limit,
                       std::optional<quint32> address = std::nullopt) const;
    // Lets the replies held so far go out.
    void release_held();
    // Waits until everything sent to the converter so far has been received and handled,
    // held replies included (they are released): a marker goes down the line behind it,
    // and the simulator's thread reports when it has come to the marker. For when the
    // updater is sending nothing: its purge of the line would drop the marker too.
    bool wait_drained(std::chrono::milliseconds limit);

private:
    struct Armed_Fault {
        Fault fault;
        int seen = 0;
    };

    void run();
    void take_input();
    void handle(const QByteArray& text);
    Received_Frame parse(const QByteArray& text) const;
    std::optional<Fault> match_fault(const Received_Frame& f);
    void answer_write(const Received_Frame& f, const std::optional<Fault>& fault);
    void answer_read(const Received_Frame& f, const std::optional<Fault>& fault);
    void answer_erase(const Received_Frame& f, const std::optional<Fault>& fault);
    void deliver(QByteArray reply, const std::optional<Fault>& fault);
    void send(const QByteArray& bytes);
    void send_garbage();
    void take_markers();
    void hang_up();
    bool sleep_for(std::chrono::microseconds d);
    std::vector<quint8>* memory_of(int area);
    QByteArray slice(const std::vector<quint8>& m, quint32 address, int length) const;

    const Sim_Options options_;
    // The master end belongs to the simulator's thread alone (and to the constructor and
    // the destructor, outside that thread's life): no other thread can find it closed.
    int master_ = -1;
    int slave_ = -1;  // kept open so the line stays up while the updater is not connected
    int marker_ = -1; // the slave end again, for the drain markers; open until the end
    int wake_[2] = {-1, -1};
    QString port_;

    std::mutex marker_mutex_; // one marker on the line at a time, in the order counted
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_; // stop, frames, markers, hang-up, release
    quint64 markers_sent_ = 0;
    quint64 markers_handled_ = 0;
    quint64 releases_ = 0;
    quint64 releases_at_receipt_ = 0; // of the frame in hand
    std::vector<quint8> program_;
    std::vector<quint8> external_;
    std::vector<Armed_Fault> faults_;
    std::vector<Received_Frame> log_;
    bool boot_loader_;
    int boot_jumps_ = 0;

    QByteArray rx_;
    std::minstd_rand noise_state_;
    std::uniform_int_distribution<int> noise_{0, 255};
    std::chrono::steady_clock::time_point rx_line_free_{};
    std::atomic<bool> garbage_{false};
    std::atomic<bool> hung_up_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace sim
