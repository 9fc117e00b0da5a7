#include "iconv_converter.h"

#include <algorithm>
#include <cerrno>

namespace platform {
namespace {

// Input bytes given to the converter at once.
constexpr qsizetype piece_bytes = 4096;
// Room for what a converter holds back from one piece and writes with the next: TSCII keeps
// characters to put them in their order, CP1255 and CP1258 one to combine it with the next.
constexpr qsizetype held_back_bytes = 64;

} // namespace

Iconv_Converter::Iconv_Converter(const QByteArray& from, qsizetype per_byte)
    : cd_(iconv_open("UTF-8", from.constData())), per_byte_(per_byte) {}

Iconv_Converter::~Iconv_Converter() {
    if (valid())
        iconv_close(cd_);
}

Iconv_Stop Iconv_Converter::convert(QByteArrayView input, qsizetype& at, QByteArray& out,
                                    qsizetype& used, qsizetype most) {
    return run(input, at, out, used, most, nullptr);
}

Iconv_Stop Iconv_Converter::measure(QByteArrayView input, qsizetype& at, qsizetype& written,
                                    qsizetype most) {
    QByteArray out;
    qsizetype used = 0;
    return run(input, at, out, used, most, &written);
}

qsizetype Iconv_Converter::room_for(qsizetype written) {
    return written + piece_bytes * most_utf8_per_byte + held_back_bytes;
}

void Iconv_Converter::flush(QByteArray& out, qsizetype& used) {
    for (int tries = 0; tries < 4; ++tries) {
        if (out.size() - used < held_back_bytes)
            out.resize(used + held_back_bytes * (tries + 1));
        char* to = out.data() + used;
        std::size_t to_left = static_cast<std::size_t>(out.size() - used);
        const std::size_t result = iconv(cd_, nullptr, nullptr, &to, &to_left);
        used = to - out.data();
        if (result != static_cast<std::size_t>(-1) || errno != E2BIG)
            return;
    }
}

// With `written`, what the converter writes is counted there and not kept.
Iconv_Stop Iconv_Converter::run(QByteArrayView input, qsizetype& at, QByteArray& out,
                                qsizetype& used, qsizetype most, qsizetype* written) {
    qsizetype piece = piece_bytes;
    while (at < input.size()) {
        if (written)
            used = 0;
        const qsizetype rest = input.size() - at;
        const qsizetype given = std::min(piece, rest);
        const qsizetype room = given * per_byte_ + held_back_bytes;
        if (out.size() - used < room) {
            // Grown by half at least, so that the pieces cost no copy each, but never past
            // what the rest of the input can give, nor the most the text may take.
            const qsizetype whole = std::min(used + rest * per_byte_, most) + held_back_bytes;
            out.resize(std::max(used + room, std::min(out.size() + out.size() / 2, whole)));
        }
        char* in = const_cast<char*>(input.data()) + at;
        std::size_t in_left = static_cast<std::size_t>(given);
        char* to = out.data() + used;
        std::size_t to_left = static_cast<std::size_t>(out.size() - used);
        const std::size_t result = iconv(cd_, &in, &in_left, &to, &to_left);
        const int cause = errno;
        const qsizetype read = (in - input.data()) - at;
        const qsizetype written_now = (to - out.data()) - used;
        if ((result == static_cast<std::size_t>(-1) && cause == E2BIG && read == 0) ||
            written_now > read * per_byte_ + held_back_bytes)
            return Iconv_Stop::Stalled;
        at += read;
        used += written_now;
        if (written)
            *written += written_now;
        if ((written ? *written : used) > most)
            return Iconv_Stop::Too_Long;
        if (result != static_cast<std::size_t>(-1) || cause == E2BIG) {
            piece = piece_bytes;
            continue;
        }
        if (cause != EINVAL)
            return Iconv_Stop::Ill_Formed;
        if (at + static_cast<qsizetype>(in_left) == input.size())
            return Iconv_Stop::Cut_Off;
        // The piece, not the input, ends inside a character: the next one holds it whole.
        if (read == 0)
            piece *= 2;
    }
    return Iconv_Stop::None;
}

} // namespace platform
