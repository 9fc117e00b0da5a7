#include "scan/telegram_decoder.h"

#include "scan/aes.h"
#include "scan/mbus_codes.h"
#include "scan/record_decoder.h"
#include "scan/telegram_layout.h"

#include <array>
#include <optional>
#include <vector>

namespace scan {

std::int8_t Telit_RSSI(std::uint8_t raw) {
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(254 - raw));
}

std::int8_t RadioCrafts_RSSI(std::uint8_t raw) {
    return static_cast<std::int8_t>(static_cast<std::int8_t>(raw) / 2 + 1);
}

namespace {

// The longest datagram: L = 255 with a Telit module, the telegram's 256 bytes and a
// 2-byte trailer.
constexpr std::size_t Max_Datagram = 258;

struct Address {
    std::uint16_t manufacturer = 0;
    std::int32_t number = 0;
    std::uint8_t version = 0;
    std::uint8_t device_type = 0;
};

std::int32_t le32(std::span<const std::uint8_t> t, std::size_t at) {
    return static_cast<std::int32_t>(t[at] | (t[at + 1] << 8) | (t[at + 2] << 16) |
                                     (std::uint32_t{t[at + 3]} << 24));
}

Address link_layer_address(std::span<const std::uint8_t> t) {
    return {static_cast<std::uint16_t>(t[2] | (t[3] << 8)), le32(t, 4), t[8], t[9]};
}

// The long transport header's address, right after CI 0x72.
Address long_header_address(std::span<const std::uint8_t> t) {
    return {static_cast<std::uint16_t>(t[15] | (t[16] << 8)), le32(t, 11), t[17], t[18]};
}

bool starts_plain(std::span<const std::uint8_t> t, std::size_t at) {
    return at + 2 <= t.size() && t[at] == 0x2F && t[at + 1] == 0x2F;
}

std::uint8_t security_mode(std::span<const std::uint8_t> t, const Telegram_Layout& l) {
    return l.config ? (t[*l.config + 1] & 0x1F) : 0;
}

std::size_t encrypted_bytes(std::span<const std::uint8_t> t, const Telegram_Layout& l) {
    return static_cast<std::size_t>(t[*l.config] >> 4) * 16;
}

enum class Decryption { none, done, refused };

// Mode 5: AES-CBC with the meter's key; the IV is the link-layer M and A fields and
// eight copies of the access number.
Decryption decrypt_mode_5(std::span<std::uint8_t> t, const Telegram_Layout& l, const AES_Key& key) {
    const std::size_t n = encrypted_bytes(t, l);
    if (n == 0 || n > t.size() - l.data_start)
        return Decryption::none;
    AES_Block iv;
    std::copy(t.begin() + 2, t.begin() + 10, iv.begin());
    std::fill(iv.begin() + 8, iv.end(), t[l.access]);
    const auto region = t.subspan(l.data_start, n);
    AES_Decrypt_Stream_CBC(region, key, iv, region);
    return Decryption::done;
}

// Key derivation of EN 13757-7 (mode 7): CMAC of the constant, the message counter,
// the meter's identification number and seven bytes 0x07.
AES_Key derive_key(const AES_Key& key, std::uint8_t constant,
                   const std::array<std::uint8_t, 4>& mcr, std::span<const std::uint8_t> t) {
    std::array<std::uint8_t, 16> input;
    input[0] = constant;
    std::copy(mcr.begin(), mcr.end(), input.begin() + 1);
    std::copy(t.begin() + 4, t.begin() + 8, input.begin() + 5);
    std::fill(input.begin() + 9, input.end(), 0x07);
    return AES_CMAC_Stream(input, key);
}

bool mac_matches(std::span<const std::uint8_t> t, const Telegram_Layout& l, const Afl_Fields& f,
                 const AES_Key& key) {
    const AES_Key kmac = derive_key(key, 0x01, *f.mcr, t);
    // MCL, MCR, ML when present, then the telegram after the authentication layer.
    std::array<std::uint8_t, 1 + 4 + 2 + Max_Datagram> message;
    std::size_t size = 0;
    message[size++] = *f.mcl;
    size = std::copy(f.mcr->begin(), f.mcr->end(), message.begin() + size) - message.begin();
    if (f.ml)
        size = std::copy(f.ml->begin(), f.ml->end(), message.begin() + size) - message.begin();
    const auto rest = t.subspan(std::min(t.size(), 15 + l.afl_length));
    size = std::copy(rest.begin(), rest.end(), message.begin() + size) - message.begin();
    const AES_Block mac = AES_CMAC_Stream(std::span(message).first(size), kmac);
    std::uint8_t difference = 0;
    for (std::size_t i = 0; i < f.mac_length; ++i)
        difference |= mac[i] ^ t[f.mac_at + i];
    return difference == 0;
}

// Mode 7: AES-CBC with a zero IV under a key derived from the meter's key and the
// message counter of the authentication layer, whose MAC, when it carries one, is
// checked first.
Decryption decrypt_mode_7(std::span<std::uint8_t> t, const Telegram_Layout& l, const AES_Key& key) {
    const auto f = walk_afl(t);
    if (!f || !f->mcr || f->walked_length != l.afl_length)
        return Decryption::none;
    if (f->mac_present) {
        if (f->mac_length == 0)
            return Decryption::none; // an authentication that cannot be checked
        if (!mac_matches(t, l, *f, key))
            return Decryption::refused;
    }
    const std::size_t n = encrypted_bytes(t, l);
    if (n == 0 || n > t.size() - l.data_start)
        return Decryption::none;
    const AES_Key kenc = derive_key(key, 0x00, *f->mcr, t);
    std::array<std::uint8_t, Max_Datagram> plain;
    AES_Decrypt_Stream_CBC(t.subspan(l.data_start, n), kenc, AES_Block{},
                           std::span(plain).first(n));
    if (!starts_plain(plain, 0))
        return Decryption::refused;
    std::copy_n(plain.begin(), n, t.begin() + l.data_start);
    return Decryption::done;
}

Decryption decrypt(std::span<std::uint8_t> t, const Telegram_Layout& l, const TSlave_wMBus& m) {
    if (!m.Enable_Key || !l.config || starts_plain(t, l.data_start))
        return Decryption::none;
    const std::uint8_t mode = security_mode(t, l);
    if (l.ell_ci == 0x8C && !l.afl && l.tpl_ci == 0x7A && mode == 5)
        return decrypt_mode_5(t, l, m.Key);
    if (l.ell_ci == 0x8C && l.afl && mode == 7)
        return decrypt_mode_7(t, l, m.Key);
    return Decryption::none;
}

// The plain-telegram rule: no transport header is always plain; behind an
// authentication layer only the 0x2F 0x2F at the data start count; a long transport
// header right after the link layer is plain in mode 0 or with 0x2F 0x2F in any mode;
// every other transport header in mode 0, or in mode 5 with 0x2F 0x2F.
bool is_plain(std::span<const std::uint8_t> t, const Telegram_Layout& l) {
    if (l.tpl_ci == 0x78)
        return true;
    const bool filler_first = starts_plain(t, l.data_start);
    if (l.afl)
        return filler_first;
    const std::uint8_t mode = security_mode(t, l);
    if (l.ell_ci == 0 && l.tpl_ci == 0x72)
        return mode == 0 || filler_first;
    return mode == 0 || (mode == 5 && filler_first);
}

TSlave_wMBus new_meter(std::span<const std::uint8_t> t, const Address& lla, const Address& ala) {
    TSlave_wMBus m;
    m.Message_Type = t[1];
    m.LLA_Manufacturer = lla.manufacturer;
    m.LLA_Address = lla.number;
    m.LLA_Version = lla.version;
    m.LLA_DeviceType = lla.device_type;
    m.ALA_Manufacturer = ala.manufacturer;
    m.ALA_Address = ala.number;
    m.ALA_Version = ala.version;
    m.ALA_DeviceType = ala.device_type;
    m.LLA_Manu_str = Trova_Man(lla.manufacturer);
    m.ALA_Manu_str = Trova_Man(ala.manufacturer);
    m.RadioCrafts_Ind_Tab_Decript = -1;
    return m;
}

} // namespace

int Decode_Wireless_Frame(std::span<const std::uint8_t> Datagram, bool IsRadioCrafts,
                          Scanned_Meters& Meters, const Decode_Environment& Env,
                          const Wireless_Callback& UpdateListWirelessSlave) {
    // A Telit module adds two bytes that the L field does not count; a Radiocrafts
    // module adds the signal-strength byte and counts it in the L field.
    if (Datagram.empty() || Datagram.size() != Datagram[0] + (IsRadioCrafts ? 1u : 3u))
        return -1;
    const std::size_t trailer = IsRadioCrafts ? 1 : 2;
    std::array<std::uint8_t, Max_Datagram> buffer; // our own copy, decrypted in place
    std::copy(Datagram.begin(), Datagram.end(), buffer.begin());
    const std::span<std::uint8_t> t = std::span(buffer).first(Datagram.size() - trailer);

    constexpr std::size_t Link_Header = 10; // L, C, M, A
    if (t.size() < Link_Header)
        return -1;
    const bool long_header = t.size() > 10 && t[10] == 0x72;
    if (long_header && t.size() < 19)
        return -1;
    const Address lla = link_layer_address(t);
    const Address ala = long_header ? long_header_address(t) : lla;
    const std::uint8_t raw_rssi = Datagram.back();
    const std::int8_t rssi = IsRadioCrafts ? RadioCrafts_RSSI(raw_rssi) : Telit_RSSI(raw_rssi);
    const QDateTime now = Env.Now();
    const auto layout = read_telegram_layout(t);

    std::optional<TSlave_wMBus> report;
    int index;
    {
        auto lists = Meters.lock();
        auto& meters = lists.List_Slave_Wireless;
        index =
            Find_Slave_Wireless(meters, ala.manufacturer, ala.number, ala.version, ala.device_type);
        Decryption decryption = Decryption::none;
        if (index < 0) {
            meters.push_back(new_meter(t, lla, ala));
            index = static_cast<int>(meters.size() - 1);
        } else if (layout) {
            decryption = decrypt(t, *layout, meters[index]);
        }
        TSlave_wMBus& meter = meters[index];
        if (decryption != Decryption::refused) {
            meter.Cancel_Var();
            meter.DateTime = now;
            meter.RSSI = rssi;
            meter.Cripted = !(layout && is_plain(t, *layout));
            if (!meter.Cripted)
                Decode_Data_Records(meter.List_Var, t.subspan(layout->data_start),
                                    TMBusType::mtWireless, Env, now);
        }
        if (UpdateListWirelessSlave)
            report = meter;
    }
    if (report)
        Update_Wireless_List(UpdateListWirelessSlave, index, *report);
    return index;
}

} // namespace scan
