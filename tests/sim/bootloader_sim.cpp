#include "bootloader_sim.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace sim {
namespace {

using std::chrono::steady_clock;

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads `digits` upper-case hex digits at `pos`; -1 when any is not one.
long long hex_field(const QByteArray& text, int pos, int digits) {
    long long v = 0;
    for (int i = 0; i < digits; ++i) {
        const int n = hex_value(text[pos + i]);
        if (n < 0)
            return -1;
        v = v << 4 | n;
    }
    return v;
}

QByteArray two_digit(int command) {
    return QByteArray::number(command, 16).rightJustified(2, '0').toUpper();
}

QByteArray ack_of(int command) {
    return two_digit(command) + " O.K.\r";
}
QByteArray refusal_of(int command) {
    return two_digit(command) + " ERR.\r";
}

// Noise that holds neither hex digits nor the dots of an acknowledgement.
constexpr char noise[] = "GHIJLMNQRSTUVWXYZ#*?!";

// The drain marker: a control character that the updater never sends.
constexpr char drain_marker = '\x1D';

} // namespace

Bootloader_Sim::Bootloader_Sim(Sim_Options options)
    : options_(options), program_(Program_Size, 0xFF), external_(External_Size, 0xFF),
      boot_loader_(options.build == Sim_Build::Serial) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
        throw std::runtime_error("no pseudo-terminal");
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0)
        throw std::runtime_error("no pseudo-terminal name");
    port_ = QString::fromLocal8Bit(name);
    slave_ = ::open(name, O_RDWR | O_NOCTTY);
    marker_ = ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK);
    if (slave_ < 0 || marker_ < 0)
        throw std::runtime_error("pseudo-terminal slave does not open");
    termios t{};
    tcgetattr(slave_, &t);
    cfmakeraw(&t);
    tcsetattr(slave_, TCSANOW, &t);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    if (pipe(wake_) != 0)
        throw std::runtime_error("no pipe");
    set_protection_word(options.protection_word);
    if (!options.answers_protection_read)
        add_fault({.kind = Fault_Kind::No_Answer,
                   .command = 0x03,
                   .address = Protection_Address,
                   .count = 0});
    thread_ = std::thread([this] { run(); });
}

Bootloader_Sim::~Bootloader_Sim() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    const char c = 0;
    [[maybe_unused]] const auto n = ::write(wake_[1], &c, 1);
    thread_.join();
    hang_up();
    ::close(marker_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

void Bootloader_Sim::add_fault(const Fault& fault) {
    std::lock_guard lock(mutex_);
    faults_.push_back({fault, 0});
}

void Bootloader_Sim::set_protection_word(quint32 word) {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < 4; ++i)
        program_[Protection_Address + i] = static_cast<quint8>(word >> (24 - 8 * i));
}

void Bootloader_Sim::load_program_memory(quint32 address, const QByteArray& bytes) {
    std::lock_guard lock(mutex_);
    for (int i = 0; i < bytes.size(); ++i)
        program_.at(address + i) = static_cast<quint8>(bytes[i]);
}

std::vector<Received_Frame> Bootloader_Sim::frames() const {
    std::lock_guard lock(mutex_);
    return log_;
}

int Bootloader_Sim::count(int command) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& f : log_)
        n += f.in_boot_loader && f.command == command ? 1 : 0;
    return n;
}

std::vector<quint32> Bootloader_Sim::addresses(int command) const {
    std::lock_guard lock(mutex_);
    std::vector<quint32> out;
    for (const auto& f : log_)
        if (f.in_boot_loader && f.command == command && (out.empty() || out.back() != f.address))
            out.push_back(f.address);
    return out;
}

int Bootloader_Sim::boot_jumps() const {
    std::lock_guard lock(mutex_);
    return boot_jumps_;
}

bool Bootloader_Sim::in_boot_loader() const {
    std::lock_guard lock(mutex_);
    return boot_loader_;
}

QByteArray Bootloader_Sim::slice(const std::vector<quint8>& m, quint32 address, int length) const {
    if (address + length > m.size())
        throw std::out_of_range("outside the simulated memory");
    return QByteArray(reinterpret_cast<const char*>(m.data() + address), length);
}

QByteArray Bootloader_Sim::program_memory(quint32 address, int length) const {
    std::lock_guard lock(mutex_);
    return slice(program_, address, length);
}

QByteArray Bootloader_Sim::external_memory(quint32 address, int length) const {
    std::lock_guard lock(mutex_);
    return slice(external_, address, length);
}

bool Bootloader_Sim::wait_received(int command, int n, std::chrono::milliseconds limit,
                                   std::optional<quint32> address) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] {
        int seen = 0;
        for (const auto& f : log_)
            seen += f.in_boot_loader && f.command == command && (!address || f.address == *address)
                        ? 1
                        : 0;
        return seen >= n;
    });
}

void Bootloader_Sim::release_held() {
    {
        std::lock_guard lock(mutex_);
        ++releases_;
    }
    changed_.notify_all();
}

bool Bootloader_Sim::wait_drained(std::chrono::milliseconds limit) {
    const auto deadline = steady_clock::now() + limit;
    quint64 mine = 0;
    {
        // Bytes written to the slave end reach the master end in the order written, so
        // the marker arrives behind everything the updater has sent before this call.
        std::lock_guard marker_lock(marker_mutex_);
        {
            std::lock_guard lock(mutex_);
            mine = ++markers_sent_; // and held replies go out
        }
        changed_.notify_all();
        const auto withdraw = [this] { // no marker went out: later ones do not wait for it
            std::lock_guard lock(mutex_);
            --markers_sent_;
        };
        for (;;) {
            const ssize_t n = ::write(marker_, &drain_marker, 1);
            if (n == 1)
                break;
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN) { // the line is full: wait until it takes more
                const auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(deadline - steady_clock::now());
                pollfd out{marker_, POLLOUT, 0};
                if (left.count() > 0 && poll(&out, 1, int(left.count())) >= 0)
                    continue;
                withdraw();
                return false;
            }
            withdraw();
            return hung_up_.load(); // the master end is gone: nothing more passes
        }
    }
    std::unique_lock lock(mutex_);
    return changed_.wait_until(lock, deadline,
                               [&] { return markers_handled_ >= mine || hung_up_.load(); });
}

// ---- the simulator's thread ----

bool Bootloader_Sim::sleep_for(std::chrono::microseconds d) {
    std::unique_lock lock(mutex_);
    return !changed_.wait_for(lock, d, [this] { return stop_.load(); });
}

void Bootloader_Sim::run() {
    while (!stop_ && !hung_up_) {
        pollfd fds[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(fds, 2, garbage_ ? 1 : -1) < 0 && errno != EINTR)
            return;
        if (fds[1].revents)
            return; // woken to stop
        if (garbage_) {
            send_garbage();
            take_input(); // and ignored, but for the markers
            take_markers();
            rx_.clear();
            continue;
        }
        if (fds[0].revents & POLLIN)
            take_input();
        while (!hung_up_ && !garbage_) {
            const auto cr = rx_.indexOf('\r');
            const auto marker = rx_.indexOf(drain_marker);
            if (marker >= 0 && (cr < 0 || marker < cr)) {
                // Every frame before the marker is handled; a frame not yet complete
                // goes on behind it.
                rx_.remove(marker, 1);
                {
                    std::lock_guard lock(mutex_);
                    ++markers_handled_;
                }
                changed_.notify_all();
                continue;
            }
            if (cr < 0)
                break;
            const QByteArray frame = rx_.left(cr);
            rx_.remove(0, cr + 1);
            handle(frame);
        }
        if (garbage_)
            take_markers();
    }
}

void Bootloader_Sim::take_markers() {
    const auto n = rx_.count(drain_marker);
    if (n == 0)
        return;
    rx_.replace(QByteArray(1, drain_marker), QByteArray());
    {
        std::lock_guard lock(mutex_);
        markers_handled_ += quint64(n);
    }
    changed_.notify_all();
}

void Bootloader_Sim::take_input() {
    char buf[4096];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0)
        return;
    rx_.append(buf, n);
    if (options_.baud > 0) {
        // The bytes came in no faster than the line carries them.
        const auto byte_time = std::chrono::nanoseconds(10'000'000'000LL / options_.baud);
        rx_line_free_ = std::max(steady_clock::now(), rx_line_free_) + n * byte_time;
    }
}

Received_Frame Bootloader_Sim::parse(const QByteArray& text) const {
    Received_Frame f{.text = text, .in_boot_loader = boot_loader_};
    if (text.size() < 14)
        return f;
    const long long area = hex_field(text, 0, 2);
    const long long address = hex_field(text, 2, 6);
    const long long command = hex_field(text, 8, 2);
    const long long length = hex_field(text, 10, 4);
    if (area < 0 || address < 0 || command < 0 || length < 0)
        return f;
    f.area = int(area);
    f.address = quint32(address);
    f.command = int(command);
    f.length = int(length);
    if (command != 0x02) {
        f.well_formed = text.size() == 14;
        return f;
    }
    f.well_formed = text.size() == 14 + 2 * length + 2;
    if (!f.well_formed)
        return f;
    int check = 0;
    for (int i = 0; i < length; ++i) {
        const long long b = hex_field(text, 14 + 2 * i, 2);
        if (b < 0) {
            f.well_formed = false;
            return f;
        }
        check ^= int(b);
    }
    f.check_ok = hex_field(text, 14 + 2 * length, 2) == check;
    return f;
}

std::optional<Fault> Bootloader_Sim::match_fault(const Received_Frame& f) {
    for (auto& armed : faults_) {
        const Fault& fault = armed.fault;
        if ((fault.command && *fault.command != f.command) ||
            (fault.address && *fault.address != f.address))
            continue;
        const int n = ++armed.seen;
        if (n >= fault.occurrence && (fault.count == 0 || n < fault.occurrence + fault.count))
            return fault;
    }
    return std::nullopt;
}

void Bootloader_Sim::handle(const QByteArray& text) {
    if (options_.baud > 0)
        std::this_thread::sleep_until(rx_line_free_);
    const auto at = steady_clock::now();
    std::optional<Fault> fault;
    Received_Frame f;
    {
        std::lock_guard lock(mutex_);
        if (text == "GO_TO_BOOT") {
            f = Received_Frame{
                .text = text, .in_boot_loader = boot_loader_, .well_formed = true, .at = at};
            if (options_.build == Sim_Build::Usb) {
                boot_loader_ = true;
                ++boot_jumps_;
            }
            log_.push_back(f);
            changed_.notify_all();
            return;
        }
        f = parse(text);
        f.at = at;
        if (f.well_formed && boot_loader_) {
            fault = match_fault(f);
            if (fault)
                f.fault = fault->kind;
        }
        log_.push_back(f);
        releases_at_receipt_ = releases_; // a release from here on lets its reply go
        changed_.notify_all();
        if (!f.well_formed || !boot_loader_)
            return; // a boot loader stays silent on what it cannot read
    }
    if (fault && fault->kind == Fault_Kind::Hang_Up) {
        hang_up();
        return;
    }
    if (fault && fault->kind == Fault_Kind::Garbage) {
        garbage_ = true;
        return;
    }
    if (fault && fault->kind == Fault_Kind::No_Answer)
        return;
    switch (f.command) {
    case 0x02:
        answer_write(f, fault);
        break;
    case 0x03:
        answer_read(f, fault);
        break;
    case 0x04:
        answer_erase(f, fault);
        break;
    case 0x41:
        if (options_.build == Sim_Build::Usb) {
            std::lock_guard lock(mutex_);
            boot_loader_ = false; // restarts into the application
        }
        break;
    default:
        deliver(refusal_of(f.command), fault);
    }
}

std::vector<quint8>* Bootloader_Sim::memory_of(int area) {
    if (area == 0)
        return &program_;
    if (area == 1)
        return &external_;
    return nullptr;
}

void Bootloader_Sim::answer_write(const Received_Frame& f, const std::optional<Fault>& fault) {
    const bool refused =
        !f.check_ok ||
        (fault && (fault->kind == Fault_Kind::Wrong_Xor || fault->kind == Fault_Kind::Bad_Ack));
    bool stored = false;
    if (!refused) {
        std::lock_guard lock(mutex_);
        std::vector<quint8>* m = memory_of(f.area);
        if (m && f.address + f.length <= m->size()) {
            for (int i = 0; i < f.length; ++i)
                (*m)[f.address + i] = quint8(hex_field(f.text, 14 + 2 * i, 2));
            if (fault && fault->kind == Fault_Kind::Flipped_Byte && f.length > 0)
                (*m)[f.address + std::min(5, f.length - 1)] ^= 0x01;
            stored = true;
        }
    }
    deliver(stored ? ack_of(f.command) : refusal_of(f.command), fault);
}

void Bootloader_Sim::answer_read(const Received_Frame& f, const std::optional<Fault>& fault) {
    QByteArray data;
    {
        std::lock_guard lock(mutex_);
        const std::vector<quint8>* m = memory_of(f.area);
        if (m && f.address + f.length <= m->size())
            data = slice(*m, f.address, f.length);
    }
    if (data.size() != f.length || (fault && fault->kind == Fault_Kind::Bad_Ack)) {
        deliver(refusal_of(f.command), fault);
        return;
    }
    if (fault && fault->kind == Fault_Kind::Flipped_Byte && !data.isEmpty())
        data[std::min(5, int(data.size()) - 1)] ^= 0x01;
    quint8 check = 0;
    for (const char c : data)
        check ^= quint8(c);
    if (fault && fault->kind == Fault_Kind::Wrong_Xor)
        check ^= 0x5A;
    deliver(data.toHex().toUpper() + two_digit(check), fault);
}

void Bootloader_Sim::answer_erase(const Received_Frame& f, const std::optional<Fault>& fault) {
    if (fault && (fault->kind == Fault_Kind::Bad_Ack || fault->kind == Fault_Kind::Wrong_Xor)) {
        deliver(refusal_of(f.command), fault);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        std::fill(external_.begin(), external_.end(), 0xFF);
    }
    deliver(ack_of(f.command), fault);
}

void Bootloader_Sim::deliver(QByteArray reply, const std::optional<Fault>& fault) {
    if (!fault) {
        send(reply);
        return;
    }
    switch (fault->kind) {
    case Fault_Kind::Lower_Case_Hex:
        send(reply.toLower());
        break;
    case Fault_Kind::Short_Reply:
        send(reply.left(reply.size() / 2));
        break;
    case Fault_Kind::Split_Reply:
        send(reply.left(reply.size() / 2));
        if (sleep_for(fault->delay))
            send(reply.mid(reply.size() / 2));
        break;
    case Fault_Kind::Slow_Reply:
        if (sleep_for(fault->delay))
            send(reply);
        break;
    case Fault_Kind::Held_Reply: {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] {
            return stop_.load() || releases_ != releases_at_receipt_ ||
                   markers_handled_ < markers_sent_;
        });
        lock.unlock();
        send(reply);
        break;
    }
    default:
        send(reply);
    }
}

void Bootloader_Sim::send(const QByteArray& bytes) {
    // Unpaced replies go out in one write, as a converter's UART buffer would hand them on.
    const int chunk = options_.baud > 0 ? 16 : int(bytes.size());
    const auto byte_time =
        std::chrono::nanoseconds(options_.baud > 0 ? 10'000'000'000LL / options_.baud : 0);
    const auto start = steady_clock::now();
    int sent = 0;
    while (sent < bytes.size() && !stop_ && !hung_up_) {
        const ssize_t n = ::write(master_, bytes.constData() + sent,
                                  std::min<qsizetype>(chunk, bytes.size() - sent));
        if (n < 0) {
            if (errno != EAGAIN)
                return;
            pollfd out{master_, POLLOUT, 0};
            poll(&out, 1, 10);
            continue;
        }
        sent += int(n);
        if (options_.baud > 0)
            std::this_thread::sleep_until(start + sent * byte_time);
    }
}

void Bootloader_Sim::send_garbage() {
    char buf[16];
    for (char& c : buf)
        c = noise[noise_(noise_state_) % (sizeof noise - 1)];
    [[maybe_unused]] const auto n = ::write(master_, buf, sizeof buf);
}

void Bootloader_Sim::hang_up() {
    if (master_ >= 0)
        ::close(master_);
    if (slave_ >= 0)
        ::close(slave_);
    master_ = slave_ = -1;
    {
        std::lock_guard lock(mutex_);
        hung_up_ = true;
    }
    changed_.notify_all();
}

} // namespace sim
