#pragma once

// glibc's converters that keep a state from one byte to the next or give several characters
// for one byte sequence, and texts written in them by glibc's iconv, which is the oracle of
// how such a file reads.

#include <QByteArray>
#include <QByteArrayView>
#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <optional>
#include <utility>

namespace test_support {

// clang-format off
inline constexpr const char* stateful_encodings[] = {
    // Two characters for one pair: the converters of JIS X 0213 (glibc's EUC and Shift_JIS
    // ones, out of room between the two, write the second one without end), Big5-HKSCS.
    "SHIFT_JISX0213", "EUC-JISX0213", "ISO-2022-JP-3", "BIG5-HKSCS", "IBM1390", "IBM1399",
    // Characters held back to be combined with the next or put in their order: one TSCII
    // byte stands for up to four characters.
    "TSCII", "CP1255", "CP1258", "TCVN5712-1",
    // Shifts between sets of characters, and base64 runs.
    "UTF-7", "UTF7", "UTF-7-IMAP", "ISO-2022-JP", "ISO-2022-JP-2", "ISO-2022-KR", "ISO-2022-CN",
    "ISO-2022-CN-EXT", "IBM930", "IBM933", "IBM935", "IBM937", "IBM939", "IBM1364", "IBM1371",
    "IBM1388",
    // A byte-order mark that sets the byte order.
    "UNICODE",
};

// Pieces of text in UTF-8: the pairs that stand for two characters (U+00E6 U+0300,
// U+304B U+309A, U+00CA U+0304), Tamil that TSCII writes in one byte or in an order of its
// own, pointed Hebrew, Vietnamese, Japanese, Korean, Chinese, and '+', '-' and '&' (as a reference), which
// UTF-7 writes apart.
inline constexpr const char* sample_texts[] = {
    "\xC3\xA6\xCC\x80", "\xE3\x81\x8B\xE3\x82\x9A", "\xC3\x8A\xCC\x84",
    "\xE0\xAE\xB8\xE0\xAF\x8D\xE0\xAE\xB0\xE0\xAF\x80", "\xE0\xAE\x95\xE0\xAF\x8A",
    "\xD7\xA9\xD6\xB8\xD7\x81\xD7\x9C\xD7\x95\xD6\xB9\xD7\x9D", "Vi\xE1\xBB\x87t",
    "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4",
    "\xE4\xB8\xAD\xE6\x96\x87", "\xE7\xB9\x81\xE9\xAB\x94", "a+b-c &amp; d",
};
// clang-format on

inline bool iconv_knows(const char* encoding) {
    const iconv_t cd = iconv_open("UTF-8", encoding);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    iconv_close(cd);
    return true;
}

struct Iconv_Result {
    bool ok = false;
    QByteArray out;      // what it converted: the whole text, or up to the fault
    qsizetype fault = 0; // where it stopped, when not ok
};

// One call of glibc's iconv over all of `bytes`, with room for all; with `give_back_state`,
// the converter then gives back what its state holds, as at the end of a text.
inline Iconv_Result iconv_call(const char* to, const char* from, QByteArrayView bytes,
                               bool give_back_state) {
    const iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray in = bytes.toByteArray();
    QByteArray out(in.size() * 16 + 64, '\0');
    char* from_at = in.data();
    std::size_t from_left = std::size_t(in.size());
    char* to_at = out.data();
    std::size_t to_left = std::size_t(out.size());
    bool ok = iconv(cd, &from_at, &from_left, &to_at, &to_left) != std::size_t(-1);
    if (ok && give_back_state)
        ok = iconv(cd, nullptr, nullptr, &to_at, &to_left) != std::size_t(-1);
    iconv_close(cd);
    out.resize(to_at - out.data());
    return {ok, out, from_at - in.data()};
}

// A whole text converted by glibc's iconv; nullopt when it refuses any of it.
inline std::optional<QByteArray> iconv_whole(const char* to, const char* from,
                                             QByteArrayView bytes) {
    Iconv_Result result = iconv_call(to, from, bytes, true);
    if (!result.ok)
        return std::nullopt;
    return std::move(result.out);
}

struct Written_Text {
    QByteArray bytes;           // in the encoding
    int samples_beyond_ascii{}; // how many of the samples written are not ASCII alone
};

// The samples that `encoding` can write, over and over until the text has at least
// `least_bytes`, written in one conversion.
inline Written_Text written_in(const char* encoding, qsizetype least_bytes) {
    Written_Text text;
    QByteArray round;
    for (const char* sample : sample_texts) {
        if (iconv_whole(encoding, "UTF-8", sample)) {
            round += sample;
            const QByteArrayView utf8(sample);
            text.samples_beyond_ascii +=
                std::any_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) != 0; });
        }
    }
    QByteArray utf8;
    while (!round.isEmpty() && utf8.size() < least_bytes)
        utf8 += round;
    text.bytes = iconv_whole(encoding, "UTF-8", utf8).value_or(QByteArray());
    return text;
}

// The first sample beyond ASCII that `encoding` can write (those that stand for several
// characters in one byte sequence come first), `count` times over, written in one conversion;
// empty when it can write none. Such a text gives more UTF-8 than it has bytes.
inline QByteArray dense_text(const char* encoding, int count) {
    for (const char* sample : sample_texts) {
        const QByteArrayView utf8(sample);
        if (std::none_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) != 0; }))
            continue;
        if (const auto bytes = iconv_whole(encoding, "UTF-8", QByteArray(sample).repeated(count)))
            return *bytes;
    }
    return {};
}

} // namespace test_support
