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

// A long frame of the given body: 68 L L 68, body, check sum, 16.
Bytes long_frame(const Bytes& body) {
    const auto l = static_cast<std::uint8_t>(body.size());
    Bytes frame{0x68, l, l, 0x68};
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

Converter_Link::Converter_Link(Scanned_Meters& meters, Decode_Environment env, Tick tick)
    : meters_(meters), env_(std::move(env)), tick_(std::move(tick)),
      udp_(Answer_Capacity, [this](std::span<const std::uint8_t> d) { UDPRead(d); }) {}

std::optional<QString> Converter_Link::activate(const QString& bind_address,
                                                std::uint16_t local_port) {
    return udp_.start(bind_address, local_port);
}

void Converter_Link::set_wireless_callback(Wireless_Callback callback) {
    std::lock_guard lock(receive_);
    wireless_callback_ = std::move(callback);
}

void Converter_Link::send_bytes(std::span<const std::uint8_t> bytes, std::uint16_t port) {
    answer_arrived_.store(false, std::memory_order_release);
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

Bytes Converter_Link::Answer() const {
    std::lock_guard lock(receive_);
    return Bytes(Ans_Array.begin(), Ans_Array.begin() + Ans_Len);
}

bool Converter_Link::Answer_Is(std::string_view text) const {
    std::lock_guard lock(receive_);
    return static_cast<std::size_t>(Ans_Len) == text.size() &&
           std::equal(text.begin(), text.end(), Ans_Array.begin(),
                      [](char c, std::uint8_t b) { return static_cast<std::uint8_t>(c) == b; });
}

void Converter_Link::UDPRead(std::span<const std::uint8_t> datagram) {
    if (datagram.size() > Answer_Capacity)
        return; // the UDP link drops these already; nothing is ever cut
    std::lock_guard lock(receive_);
    if (MBusType.load() == TMBusType::mtWireless && Wireless_Receive_Message.load()) {
        // A radio telegram from its L field on, then the module's trailer.
        if (datagram.empty())
            return;
        const bool radiocrafts = RadioModule.load() == TRadioModule::rmRadioCrafts;
        const std::size_t expected = datagram[0] + (radiocrafts ? 1u : 3u);
        if (datagram.size() == expected)
            Decode_Wireless_Frame(datagram, radiocrafts, meters_, env_, wireless_callback_);
        return;
    }
    std::copy(datagram.begin(), datagram.end(), Ans_Array.begin());
    Ans_Len = static_cast<std::int32_t>(datagram.size());
    answer_arrived_.store(true, std::memory_order_release);
}

} // namespace scan
