#include "support/meter_frames.h"

namespace scan_test {

namespace {

// Element by element: g++ 12 warns falsely on vector::insert of a short list at -O2.
void append(Bytes& b, std::initializer_list<std::uint8_t> values) {
    for (std::uint8_t v : values)
        b.push_back(v);
}

void put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

Key16 derive(const Key16& key, std::uint8_t constant, std::uint32_t counter, std::uint32_t id) {
    Bytes input{constant};
    put32(input, counter);
    put32(input, id);
    input.insert(input.end(), 7, 0x07);
    return openssl_cmac(key, input);
}

} // namespace

Bytes wired_frame(const Wired_Header& h, const Bytes& records) {
    Bytes body{h.c, h.a, 0x72};
    put32(body, h.id_bcd);
    put16(body, h.manufacturer);
    append(body, {h.version, h.medium, h.access, h.status, 0x00, 0x00});
    body.insert(body.end(), records.begin(), records.end());
    std::uint8_t sum = 0;
    for (std::uint8_t b : body)
        sum = static_cast<std::uint8_t>(sum + b);
    const auto l = static_cast<std::uint8_t>(body.size());
    Bytes frame;
    frame.reserve(body.size() + 6);
    append(frame, {0x68, l, l, 0x68});
    frame.insert(frame.end(), body.begin(), body.end());
    frame.push_back(sum);
    frame.push_back(0x16);
    return frame;
}

Bytes link_bytes(const Link_Header& link) {
    Bytes b{link.c};
    put16(b, link.manufacturer);
    put32(b, link.id);
    b.push_back(link.version);
    b.push_back(link.device_type);
    return b;
}

Bytes with_length(const Bytes& body) {
    Bytes t;
    t.reserve(body.size() + 1);
    t.push_back(static_cast<std::uint8_t>(body.size()));
    t.insert(t.end(), body.begin(), body.end());
    return t;
}

Bytes datagram(const Bytes& telegram, bool radiocrafts, std::uint8_t raw_rssi) {
    Bytes d = telegram;
    if (radiocrafts) {
        // The Radiocrafts module's L field counts the signal-strength byte. Cut and
        // changed telegrams of the robustness tests pass through as they are (an L
        // of 0xFF wraps to 0, a length that no module sends).
        if (!d.empty())
            ++d[0];
    } else {
        d.push_back(0x5A); // the Telit module's other trailer byte
    }
    d.push_back(raw_rssi);
    return d;
}

Bytes padded(const Bytes& plain) {
    Bytes p = plain;
    while (p.size() % 16 != 0)
        p.push_back(0x2F);
    return p;
}

Bytes plain_short_telegram(const Link_Header& link, std::uint8_t access, const Bytes& records) {
    Bytes body = link_bytes(link);
    append(body, {0x7A, access, 0x00, 0x00, 0x00});
    body.insert(body.end(), records.begin(), records.end());
    return with_length(body);
}

Bytes mode5_telegram(const Link_Header& link, std::uint8_t access, const Key16& key,
                     const Bytes& records) {
    const Bytes plain = padded(concat({{0x2F, 0x2F}, records}));
    Key16 iv{};
    const Bytes ma = link_bytes(link);
    std::copy(ma.begin() + 1, ma.end(), iv.begin());
    std::fill(iv.begin() + 8, iv.end(), access);
    const Bytes cipher = openssl_cbc_encrypt(key, iv, plain);
    Bytes body = link_bytes(link);
    const auto blocks = static_cast<std::uint8_t>(plain.size() / 16);
    append(body,
           {0x8C, 0x20, access, 0x7A, access, 0x00, static_cast<std::uint8_t>(blocks << 4), 0x05});
    body.insert(body.end(), cipher.begin(), cipher.end());
    return with_length(body);
}

Bytes mode7_telegram(const Link_Header& link, std::uint8_t access, const Key16& key,
                     const Bytes& records, const Mode7_Options& o) {
    const Bytes plain = padded(concat({{0x2F, 0x2F}, records}));
    const Bytes cipher = openssl_cbc_encrypt(derive(key, 0x00, o.counter, link.id), Key16{}, plain);
    const auto blocks = static_cast<std::uint8_t>(plain.size() / 16);
    Bytes tpl{0x7A, access, 0x00, static_cast<std::uint8_t>(blocks << 4), 0x07, 0x10};
    tpl.insert(tpl.end(), cipher.begin(), cipher.end());

    const std::size_t mac_length = o.authentication_type == 5 ? 8 : 0;
    std::uint16_t fcl = 0x2000 | 0x0800; // message control, message counter
    if (mac_length)
        fcl |= 0x0400;
    if (o.message_length)
        fcl |= 0x1000;
    const std::uint8_t mcl = o.authentication_type;
    Bytes afl;
    put16(afl, fcl);
    afl.push_back(mcl);
    put32(afl, o.counter);
    Bytes ml;
    if (o.message_length)
        put16(ml, static_cast<std::uint16_t>(tpl.size()));
    if (mac_length) {
        Bytes message{mcl};
        put32(message, o.counter);
        message.insert(message.end(), ml.begin(), ml.end());
        message.insert(message.end(), tpl.begin(), tpl.end());
        const Key16 mac = openssl_cmac(derive(key, 0x01, o.counter, link.id), message);
        afl.insert(afl.end(), mac.begin(), mac.begin() + static_cast<long>(mac_length));
    }
    afl.insert(afl.end(), ml.begin(), ml.end());

    Bytes body = link_bytes(link);
    append(body, {0x8C, 0x20, access, 0x90, static_cast<std::uint8_t>(afl.size())});
    body.insert(body.end(), afl.begin(), afl.end());
    body.insert(body.end(), tpl.begin(), tpl.end());
    return with_length(body);
}

} // namespace scan_test
