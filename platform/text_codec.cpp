/*
 * Converts between bytes and text and cuts text into lines. Decoding a file tries the byte-order
 * marks first, then strict UTF-8, and last Windows-1252, which accepts every byte and so cannot
 * fail. Loading joins the bounded file read to that decoding, and both line functions share one
 * scanner. No state outlives a call.
 */
#include "text_codec.h"

#include "platform/file_access.h"

#include <QStringDecoder>
#include <array>

namespace platform {
namespace {

// 0x80..0x9F of Windows-1252; the five holes map to the C1 controls, as Windows does.
constexpr std::array<char16_t, 32> cp1252_high = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The bytes whole, a U+FEFF at their start included.
QString decode_every_character(QStringConverter::Encoding encoding, QByteArrayView bytes) {
    // Without ConvertInitialBom the decoder would swallow a leading U+FEFF. Stateless makes a
    // sequence cut off at the end an error at once, rather than bytes held back for a next call.
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless |
                                         QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

} // namespace

char16_t cp1252_char(unsigned char byte) {
    // Only 0x80 to 0x9F differ from Latin-1: 0x80 takes entry 0, U+20AC, and 0x9F entry 31,
    // U+0178, while 0xE9 stays U+00E9.
    return byte >= 0x80 && byte < 0xA0 ? cp1252_high[byte - 0x80] : char16_t(byte);
}

QString decode_cp1252(QByteArrayView bytes) {
    QString out;
    out.reserve(bytes.size());
    for (const char ch : bytes)
        out.append(QChar(cp1252_char(static_cast<unsigned char>(ch))));
    return out;
}

QByteArray encode_cp1252(QStringView text) {
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // U+0080 to U+009F must go through the table: U+0081 is found at entry 1 and gives byte
        // 0x81, but U+0080 has no entry and gives '?'. The loop sees UTF-16 units, so a character
        // beyond U+FFFF gives two '?'.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(static_cast<char>(u));
            continue;
        }
        char mapped = '?';
        for (std::size_t i = 0; i < cp1252_high.size(); ++i) {
            if (cp1252_high[i] == u) {
                mapped = static_cast<char>(0x80 + i);
                break;
            }
        }
        out.append(mapped);
    }
    return out;
}

bool is_valid_utf8(QByteArrayView bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() is lazy: the conversion runs only when its result becomes a QString, so without
    // this otherwise unread variable hasError() would have nothing to report.
    const QString s = decoder.decode(bytes);
    return !decoder.hasError();
}

QString from_utf8(QByteArrayView bytes) {
    // QString::fromUtf8 reads every other text the same and is the quicker for short ones.
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes);
    return decode_every_character(QStringConverter::Utf8, bytes);
}

QString decode_text(QByteArrayView bytes) {
    const auto starts = [&](std::initializer_list<unsigned char> bom) {
        if (bytes.size() < static_cast<qsizetype>(bom.size()))
            return false;
        qsizetype i = 0;
        for (const unsigned char b : bom)
            if (static_cast<unsigned char>(bytes[i++]) != b)
                return false;
        return true;
    };
    // The mark is the file's; a U+FEFF after it belongs to the text.
    if (starts({0xEF, 0xBB, 0xBF}))
        return from_utf8(bytes.sliced(3));
    if (starts({0xFF, 0xFE}))
        return decode_every_character(QStringConverter::Utf16LE, bytes.sliced(2));
    if (starts({0xFE, 0xFF}))
        return decode_every_character(QStringConverter::Utf16BE, bytes.sliced(2));
    // One decoding serves as the check, so a large file is not decoded twice.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // The bytes 63 61 66 E9 end in a lead byte without its continuation, so they fail here and are
    // read as Windows-1252, "café".
    if (!utf8.hasError())
        return text;
    // Frees the failed decoding before the second one is built, so a large file does not hold
    // both.
    text.clear();
    text.squeeze();
    return decode_cp1252(bytes);
}

void for_each_line(QStringView text, const std::function<void(qsizetype, QStringView)>& line) {
    qsizetype start = 0;
    qsizetype number = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        line(++number, text.sliced(start, i - start));
        if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        line(++number, text.sliced(start));
}

QStringList split_lines(QStringView text) {
    QStringList lines;
    for_each_line(text, [&lines](qsizetype, QStringView line) { lines.append(line.toString()); });
    return lines;
}

Text_File load_text_file(const QString& path, qint64 max_bytes) {
    QByteArray bytes;
    if (auto error = read_regular_file(path, max_bytes, bytes))
        return {{}, std::move(error)};
    return {decode_text(bytes), std::nullopt};
}

} // namespace platform
