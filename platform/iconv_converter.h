#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <iconv.h>
#include <limits>

namespace platform {

// The most UTF-8 bytes that one byte of any encoding that glibc's iconv reads gives: a TSCII
// byte stands for up to four Tamil characters of three bytes each; no other converter gives
// more than three.
inline constexpr qsizetype most_utf8_per_byte = 12;

// Why a conversion stopped before the end of its input.
enum class Iconv_Stop {
    None,       // all was converted
    Ill_Formed, // the bytes at the place are no character of the encoding
    Cut_Off,    // they begin one that the input ends inside
    Stalled,    // the converter wrote without reading
    Too_Long,   // the text would pass the most it may take
};

// glibc's converter from an encoding into UTF-8, held to a memory bound. The input goes to
// it in pieces, each with room for the most its bytes can give, so that it never runs out of
// room between the characters that one byte sequence stands for: glibc's JIS X 0213
// converters, out of room between the two characters of one pair, write the second one
// again and again and read nothing more. The text grows only with the input read, by at most
// `per_byte` bytes for each byte and a few that a converter holds back.
class Iconv_Converter {
public:
    explicit Iconv_Converter(const QByteArray& from, qsizetype per_byte = most_utf8_per_byte);
    ~Iconv_Converter();
    Iconv_Converter(const Iconv_Converter&) = delete;
    Iconv_Converter& operator=(const Iconv_Converter&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts input from `at` on, appending to out[0, used); both move past what was
    // converted, and `out` may be larger than what it holds. A converter that writes without
    // reading stops the conversion: what it wrote then is not kept. The text stops at `most`
    // bytes (Too_Long past them), and `out` never grows beyond them by more than the room
    // of one piece.
    Iconv_Stop convert(QByteArrayView input, qsizetype& at, QByteArray& out, qsizetype& used,
                       qsizetype most = std::numeric_limits<qsizetype>::max() / 2);
    // The same, keeping nothing of what the converter writes but its length, added to
    // `written`: only the state it ends in, the place it reaches and how much it writes
    // count, and the memory taken is that of one piece. Too_Long once `written` passes `most`.
    Iconv_Stop measure(QByteArrayView input, qsizetype& at, qsizetype& written,
                       qsizetype most = std::numeric_limits<qsizetype>::max() / 2);
    // Appends what the converter holds back to put in order or to combine with what comes
    // next (CP1255 and CP1258 a letter, TSCII several), as at the end of the input.
    void flush(QByteArray& out, qsizetype& used);
    // The size of `out` that gives room, at once, for a text of `written` bytes as measure
    // found it, so that convert never grows it: a text that grows is held twice as it moves
    // to a larger block.
    static qsizetype room_for(qsizetype written);

private:
    Iconv_Stop run(QByteArrayView input, qsizetype& at, QByteArray& out, qsizetype& used,
                   qsizetype most, qsizetype* written);

    iconv_t cd_;
    qsizetype per_byte_;
};

} // namespace platform
