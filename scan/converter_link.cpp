#include "scan/converter_link.h"

#include "scan/telegram_decoder.h"

#include <algorithm>

namespace scan {

namespace {

std::uint8_t sum_of(std::span<const std::uint8_t> bytes) {
    std::uint8_t sum = 0;
    for (std::uint8_t b : bytes)
        sum = static_cast<std::uint8_t>(sum + b);
    return sum;
}

// C of the long frames (application reset and selection).
std::uint8_t long_frame_c(Fixed_C_Field C) {
    return C.Fix_C_Field && C.Fix_C_Field_Value == 0 ? 0x53 : 0x73;
}

// Two digits of the identification number as one BCD byte; a wildcard digit is 0xF.
std::uint8_t bcd_pair(std::int32_t high, std::int32_t low) {
    const auto nibble = [](std::int32_t d) { return d < 0 ? 0xF : d & 0xF; };
    return static_cast<std::uint8_t>(nibble(high) << 4 | nibble(low));
}

// A long frame of the given body: 68 L L 68, body, check sum, 16. The frame gets its whole
// length at once: a vector of the four head bytes that the body is inserted into
// reallocates, and that path moves the elements behind the insertion point (none, at the
// end) from one past the head's last byte, which GCC 12 at -O2 and above cannot tell is
// empty and warns of as a copy out of bounds (-Warray-bounds).
Bytes long_frame(const Bytes& body) {
    const auto l = static_cast<std::uint8_t>(body.size());
    Bytes frame;
    frame.reserve(body.size() + 6);
    frame.assign({0x68, l, l, 0x68});
    frame.insert(frame.end(), body.begin(), body.end());
    frame.push_back(sum_of(body));
    frame.push_back(0x16);
    return frame;
}

Bytes short_frame(std::uint8_t c, std::uint8_t a) {
    return {0x10, c, a, static_cast<std::uint8_t>(c + a), 0x16};
}

} // namespace

bool Check_TimeOut(std::uint32_t now, std::uint32_t Start_Send, std::uint32_t TimeOut_Calc) {
    const std::uint64_t end = std::uint64_t{Start_Send} + TimeOut_Calc;
    if (end < 0xFFFFFFFFu)
        return now > end || now < Start_Send;
    return now < Start_Send && now > TimeOut_Calc;
}

Bytes Build_SND_NKE(std::uint8_t A) {
    return short_frame(0x40, A);
}

Bytes Build_REQ_UD2(std::uint8_t A, std::int32_t Frame_Number, Fixed_C_Field C) {
    std::uint8_t c;
    if (C.Fix_C_Field)
        c = C.Fix_C_Field_Value != 0 ? 0x7B : 0x5B;
    else
        c = Frame_Number % 2 == 0 ? 0x7B : 0x5B; // the first frame has the count bit set
    return short_frame(c, A);
}

Bytes Build_App_Reset(std::uint8_t A, Fixed_C_Field C) {
    return long_frame({long_frame_c(C), A, 0x50});
}

Bytes Build_Sel_Secondary(const std::array<std::int32_t, 8>& Index, Fixed_C_Field C) {
    return long_frame({long_frame_c(C), 0xFD, 0x52, bcd_pair(Index[6], Index[7]),
                       bcd_pair(Index[4], Index[5]), bcd_pair(Index[2], Index[3]),
                       bcd_pair(Index[0], Index[1]), 0xFF, 0xFF, 0xFF, 0xFF});
}

Bytes Build_Set_MBus_Param(std::int32_t Baudrate, std::int32_t Parity) {
    constexpr std::string_view head = "Korvex_S_M:";
    Bytes b(head.begin(), head.end());
    const auto baud = static_cast<std::uint32_t>(Baudrate);
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(static_cast<std::uint8_t>(baud >> shift));
    b.push_back(',');
    // The converter's codes: 0 none, 1 odd, 2 even.
    constexpr std::uint8_t parity_codes[] = {0, 2, 1};
    b.push_back(Parity >= 0 && Parity <= 2 ? parity_codes[Parity] : 0);
    return b;
}

Bytes Build_RC_Config(std::int32_t wMBusMode) {
    std::uint8_t mode;
    switch (wMBusMode) {
    case 5: // T
        mode = 0x01;
        break;
    case 11: // C
        mode = 0x0A;
        break;
    case 15: // N1
        mode = 0x11;
        break;
    case 17: // N2
        mode = 0x10;
        break;
    default: // S
        mode = 0x03;
        break;
    }
    return {0x03, mode, 0x04, 0x00, 0x05, 0x01, 0x12, 0x01,
            0x16, 0x17, 0x3A, 0x01, 0x3D, 0x02, 0x37, 0x01};
}

Bytes Build_RC_Empty_Entry() {
    return Bytes(8, 0x00);
}

Bytes Build_RC_Key_Address(const TSlave_wMBus& Meter) {
    const auto address = static_cast<std::uint32_t>(Meter.ALA_Address);
    return {static_cast<std::uint8_t>(address),
            static_cast<std::uint8_t>(address >> 8),
            static_cast<std::uint8_t>(address >> 16),
            static_cast<std::uint8_t>(address >> 24),
            static_cast<std::uint8_t>(Meter.ALA_Manufacturer),
            static_cast<std::uint8_t>(Meter.ALA_Manufacturer >> 8),
            Meter.ALA_Version,
            Meter.ALA_DeviceType};
}

Bytes Build_RC_Key(const AES_Key& Key) {
    return Bytes(Key.begin(), Key.end());
}

bool is_answer_text(const Bytes& answer, std::string_view text) {
    return std::equal(answer.begin(), answer.end(), text.begin(), text.end(),
                      [](std::uint8_t b, char c) { return b == static_cast<std::uint8_t>(c); });
}

Answer_Test answer_text(std::string_view text) {
    return [text](const Bytes& answer) { return is_answer_text(answer, text); };
}

bool any_answer(const Bytes&) {
    return true;
}

bool is_module_telegram(std::span<const std::uint8_t> datagram, TRadioModule module) {
    const std::size_t trailer = module == TRadioModule::rmRadioCrafts ? 1u : 3u;
    return !datagram.empty() && datagram.size() == datagram[0] + trailer;
}

Converter_Link::Converter_Link(Scanned_Meters& meters, Decode_Environment env, Tick tick)
    : meters_(meters), env_(std::move(env)), tick_(std::move(tick)),
      udp_(Answer_Capacity, [this](std::span<const std::uint8_t> d) { UDPRead(d); }) {}

std::optional<platform::Socket_Failure> Converter_Link::activate(const QString& bind_address,
                                                                 std::uint16_t local_port) {
    return udp_.start(bind_address, local_port);
}

void Converter_Link::set_wireless_callback(Wireless_Callback callback) {
    std::lock_guard lock(receive_);
    wireless_callback_ = std::move(callback);
}

Answer_Counts Converter_Link::answer_counts() const {
    std::lock_guard lock(receive_);
    return answer_counts_;
}

void Converter_Link::begin_scan(TMBusType type) {
    std::lock_guard lock(receive_);
    MBusType = type;
    module_known_ = false;
    for (const Kept& k : queue_)
        ++(k.held_telegram ? answer_counts_.unmatched : answer_counts_.unanswered);
    queue_.clear();
}

std::optional<TRadioModule> Converter_Link::RadioModule() const {
    if (!module_known_.load(std::memory_order_acquire))
        return std::nullopt;
    return module_.load();
}

void Converter_Link::set_radio_module(TRadioModule module) {
    std::lock_guard lock(receive_);
    module_ = module;
    module_known_.store(true, std::memory_order_release);
    for (auto kept = queue_.begin(); kept != queue_.end();) {
        if (!kept->held_telegram) {
            ++kept;
            continue;
        }
        if (is_module_telegram(kept->bytes, module))
            decode(kept->bytes, module);
        else
            ++answer_counts_.unmatched;
        kept = queue_.erase(kept);
    }
}

void Converter_Link::send_bytes(std::span<const std::uint8_t> bytes, std::uint16_t port) {
    {
        // Answers to earlier sends go before this one leaves, so that none is taken for
        // its answer; held telegrams stay until the module is known.
        std::lock_guard lock(receive_);
        const auto stale = std::remove_if(queue_.begin(), queue_.end(),
                                          [](const Kept& k) { return !k.held_telegram; });
        answer_counts_.unanswered += static_cast<std::uint64_t>(queue_.end() - stale);
        queue_.erase(stale, queue_.end());
    }
    udp_.send(bytes, port); // a datagram that goes nowhere shows as a time-out
    Start_Send = tick_();
}

void Converter_Link::Send_Command(std::string_view text, std::uint16_t port) {
    send_bytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), port);
}

void Converter_Link::Send_Command(std::uint16_t port) {
    send_bytes(Req_Array, port);
}

bool Converter_Link::Check_TimeOut() const {
    return scan::Check_TimeOut(tick_(), Start_Send, TimeOut_Calc);
}

Taken_Answer Converter_Link::take_answer(const Answer_Test& expected) {
    std::lock_guard lock(receive_);
    auto other = queue_.end();
    for (auto kept = queue_.begin(); kept != queue_.end(); ++kept) {
        if (kept->held_telegram)
            continue;
        if (expected(kept->bytes)) {
            Taken_Answer taken{Taken_Answer::Kind::Expected, std::move(kept->bytes)};
            queue_.erase(kept);
            return taken;
        }
        if (other == queue_.end())
            other = kept;
    }
    if (other == queue_.end())
        return {};
    Taken_Answer taken{Taken_Answer::Kind::Other, std::move(other->bytes)};
    queue_.erase(other);
    return taken;
}

void Converter_Link::keep(std::span<const std::uint8_t> datagram, bool held_telegram) {
    if (queue_.size() >= Answer_Queue_Capacity) {
        // An answer lost fails the scan; a telegram lost is one of many a meter sends.
        const auto held = std::find_if(queue_.begin(), queue_.end(),
                                       [](const Kept& k) { return k.held_telegram; });
        queue_.erase(held != queue_.end() ? held : queue_.begin());
        ++answer_counts_.overflow;
    }
    queue_.push_back({Bytes(datagram.begin(), datagram.end()), held_telegram});
}

void Converter_Link::decode(std::span<const std::uint8_t> datagram, TRadioModule module) {
    Decode_Wireless_Frame(datagram, module == TRadioModule::rmRadioCrafts, meters_, env_,
                          wireless_callback_);
}

void Converter_Link::UDPRead(std::span<const std::uint8_t> datagram) {
    if (datagram.size() > Answer_Capacity)
        return; // the UDP link drops these already; nothing is ever cut
    std::lock_guard lock(receive_);
    if (MBusType.load() != TMBusType::mtWireless) {
        keep(datagram, false);
        return;
    }
    if (!module_known_.load()) {
        // A telegram of either module's form waits for the converter to name its module.
        keep(datagram, is_module_telegram(datagram, TRadioModule::rmTelit) ||
                           is_module_telegram(datagram, TRadioModule::rmRadioCrafts));
        return;
    }
    const TRadioModule module = module_.load();
    if (is_module_telegram(datagram, module))
        decode(datagram, module);
    else if (!Wireless_Receive_Message.load())
        keep(datagram, false);
    // While listening a datagram of any other length is dropped.
}

} // namespace scan
