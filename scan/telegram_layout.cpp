#include "scan/telegram_layout.h"

namespace scan {

namespace {

constexpr std::size_t CI_At = 10;

// A transport header (or none, for 0x78) whose CI sits at `at`.
std::optional<Telegram_Layout> transport(std::span<const std::uint8_t> t, std::size_t at,
                                         Telegram_Layout layout) {
    if (at >= t.size())
        return std::nullopt;
    layout.tpl_ci = t[at];
    switch (layout.tpl_ci) {
    case 0x78:
        layout.data_start = at + 1;
        break;
    case 0x7A:
        layout.access = at + 1;
        layout.config = at + 3;
        layout.data_start = at + 5;
        break;
    case 0x72:
        layout.access = at + 9;
        layout.config = at + 11;
        layout.data_start = at + 13;
        break;
    default:
        return std::nullopt;
    }
    if (layout.data_start > t.size())
        return std::nullopt;
    return layout;
}

std::optional<Telegram_Layout> afl_layout(std::span<const std::uint8_t> t) {
    constexpr std::size_t Length_At = 14;
    if (Length_At >= t.size())
        return std::nullopt;
    Telegram_Layout layout;
    layout.ell_ci = 0x8C;
    layout.afl = true;
    layout.afl_length = t[Length_At];
    const std::size_t tpl_at = Length_At + 1 + layout.afl_length;
    // Short transport header and the configuration field extension.
    if (tpl_at + 6 > t.size() || t[tpl_at] != 0x7A)
        return std::nullopt;
    layout.tpl_ci = 0x7A;
    layout.access = tpl_at + 1;
    layout.config = tpl_at + 3;
    layout.data_start = tpl_at + 6;
    // Bit 5 of the configuration's high byte announces four more bytes before the data.
    if (t[tpl_at + 4] & 0x20)
        layout.data_start += 4;
    if (layout.data_start > t.size())
        return std::nullopt;
    return layout;
}

} // namespace

std::optional<Telegram_Layout> read_telegram_layout(std::span<const std::uint8_t> t) {
    if (CI_At >= t.size())
        return std::nullopt;
    switch (t[CI_At]) {
    case 0x7A:
    case 0x72:
        return transport(t, CI_At, {});
    case 0x8C: {
        // Communication control and access number, then the inner CI.
        Telegram_Layout ell;
        ell.ell_ci = 0x8C;
        if (13 < t.size() && t[13] == 0x90)
            return afl_layout(t);
        return transport(t, 13, ell);
    }
    case 0x8D: {
        // Communication control, access number, session number and payload checksum.
        // An authentication and fragmentation layer after it is not read.
        Telegram_Layout ell;
        ell.ell_ci = 0x8D;
        return transport(t, 19, ell);
    }
    default:
        return std::nullopt;
    }
}

namespace {

std::size_t mac_length_of(std::uint8_t authentication_type) {
    switch (authentication_type) {
    case 3:
        return 2;
    case 4:
        return 4;
    case 5:
        return 8;
    case 6:
        return 12;
    case 7:
        return 16;
    default:
        return 0; // none, reserved, or not a CMAC (8 is a GMAC)
    }
}

} // namespace

std::optional<Afl_Fields> walk_afl(std::span<const std::uint8_t> t) {
    constexpr std::size_t Start = 15;
    std::size_t at = Start;
    auto take = [&](std::size_t count) -> std::optional<std::size_t> {
        if (count > t.size() || at > t.size() - count)
            return std::nullopt;
        const std::size_t here = at;
        at += count;
        return here;
    };
    const auto fcl_at = take(2);
    if (!fcl_at)
        return std::nullopt;
    const unsigned fcl = t[*fcl_at] | (t[*fcl_at + 1] << 8);
    Afl_Fields f;
    if (fcl & 0x2000) {
        const auto p = take(1);
        if (!p)
            return std::nullopt;
        f.mcl = t[*p];
    }
    if ((fcl & 0x0200) && !take(2)) // key information
        return std::nullopt;
    if (fcl & 0x0800) {
        const auto p = take(4);
        if (!p)
            return std::nullopt;
        f.mcr = std::array<std::uint8_t, 4>{t[*p], t[*p + 1], t[*p + 2], t[*p + 3]};
    }
    if (fcl & 0x0400) {
        f.mac_present = true;
        f.mac_length = f.mcl ? mac_length_of(*f.mcl & 0x0F) : 0;
        const auto p = take(f.mac_length);
        if (!p)
            return std::nullopt;
        f.mac_at = *p;
    }
    if (fcl & 0x1000) {
        const auto p = take(2);
        if (!p)
            return std::nullopt;
        f.ml = std::array<std::uint8_t, 2>{t[*p], t[*p + 1]};
    }
    f.walked_length = at - Start;
    return f;
}

} // namespace scan
