#include "xml_encoding.h"

#include "platform/text_codec.h"
#include "platform/xml_scan.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>

namespace platform {
namespace {

enum class Family { Bytes, Utf16, Utf32 }; // "Bytes": ASCII in one byte, UTF-8 among them
enum class Named { Utf8, Utf16, Utf32, Latin1, Ascii, Cp1252, Other };

struct Detected {
    Family family = Family::Bytes;
    bool big_endian = false;
    qsizetype mark = 0; // bytes of the byte-order mark
};

// clang-format off
struct Encoding_Name { const char* name; Named named; };
constexpr Encoding_Name encoding_names[] = {
    {"UTF-8", Named::Utf8},
    {"UTF-16", Named::Utf16}, {"UTF-16LE", Named::Utf16}, {"UTF-16BE", Named::Utf16},
    {"ISO-10646-UCS-2", Named::Utf16}, {"UCS-2", Named::Utf16},
    {"UTF-32", Named::Utf32}, {"UTF-32LE", Named::Utf32}, {"UTF-32BE", Named::Utf32},
    {"ISO-10646-UCS-4", Named::Utf32}, {"UCS-4", Named::Utf32},
    {"ISO-8859-1", Named::Latin1}, {"ISO_8859-1", Named::Latin1}, {"ISO8859-1", Named::Latin1},
    {"LATIN1", Named::Latin1}, {"LATIN-1", Named::Latin1}, {"L1", Named::Latin1},
    {"ISO-IR-100", Named::Latin1}, {"IBM819", Named::Latin1}, {"CP819", Named::Latin1},
    {"CSISOLATIN1", Named::Latin1},
    {"US-ASCII", Named::Ascii}, {"ASCII", Named::Ascii}, {"ANSI_X3.4-1968", Named::Ascii},
    {"ISO646-US", Named::Ascii}, {"CSASCII", Named::Ascii},
    {"WINDOWS-1252", Named::Cp1252}, {"CP1252", Named::Cp1252}, {"X-CP1252", Named::Cp1252},
};
// clang-format on

Named named(const QByteArray& name) {
    for (const Encoding_Name& e : encoding_names) {
        if (name.compare(e.name, Qt::CaseInsensitive) == 0)
            return e.named;
    }
    return Named::Other;
}

bool starts(const QByteArray& bytes, std::initializer_list<unsigned char> prefix) {
    if (bytes.size() < static_cast<qsizetype>(prefix.size()))
        return false;
    qsizetype i = 0;
    for (const unsigned char b : prefix) {
        if (static_cast<unsigned char>(bytes[i++]) != b)
            return false;
    }
    return true;
}

// XML 1.0 appendix F: the byte-order mark, or the first characters "<?" of a declaration.
Detected detect(const QByteArray& b) {
    if (starts(b, {0x00, 0x00, 0xFE, 0xFF}))
        return {Family::Utf32, true, 4};
    if (starts(b, {0xFF, 0xFE, 0x00, 0x00}))
        return {Family::Utf32, false, 4};
    if (starts(b, {0xFE, 0xFF}))
        return {Family::Utf16, true, 2};
    if (starts(b, {0xFF, 0xFE}))
        return {Family::Utf16, false, 2};
    if (starts(b, {0xEF, 0xBB, 0xBF}))
        return {Family::Bytes, false, 3};
    if (starts(b, {0x00, 0x00, 0x00, '<'}))
        return {Family::Utf32, true, 0};
    if (starts(b, {'<', 0x00, 0x00, 0x00}))
        return {Family::Utf32, false, 0};
    if (starts(b, {0x00, '<', 0x00, '?'}))
        return {Family::Utf16, true, 0};
    if (starts(b, {'<', 0x00, '?', 0x00}))
        return {Family::Utf16, false, 0};
    return {};
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool is_name_char(char c, bool first) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return letter || (!first && ((c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-'));
}

// The encoding name of the declaration at `start`: its bytes [begin, end). A declaration
// the scan cannot take apart is left to the parser, which refuses it.
struct Declared_Name {
    qsizetype begin = 0;
    qsizetype end = 0;
};

std::optional<Declared_Name> declared_name(const QByteArray& text, qsizetype start) {
    if (text.size() < start + 6 || std::memcmp(text.constData() + start, "<?xml", 5) != 0 ||
        !is_blank(text[start + 5]))
        return std::nullopt;
    const qsizetype close = text.indexOf("?>", start);
    if (close < 0)
        return std::nullopt;
    for (qsizetype at = text.indexOf("encoding", start); at > 0 && at < close;
         at = text.indexOf("encoding", at + 1)) {
        if (!is_blank(text[at - 1]))
            continue;
        qsizetype i = at + 8;
        while (i < close && is_blank(text[i]))
            ++i;
        if (i >= close || text[i] != '=')
            return std::nullopt;
        ++i;
        while (i < close && is_blank(text[i]))
            ++i;
        if (i >= close || (text[i] != '"' && text[i] != '\''))
            return std::nullopt;
        const char quote = text[i];
        const qsizetype begin = ++i;
        while (i < close && is_name_char(text[i], i == begin))
            ++i;
        if (i == begin || i >= close || text[i] != quote)
            return std::nullopt;
        return Declared_Name{begin, i};
    }
    return std::nullopt;
}

// Writes `c` in UTF-8 at `out`; returns the bytes written.
int put_utf8(char* out, char32_t c) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

QString hex(unsigned value, int width) {
    return QString::number(value, 16).toUpper().rightJustified(width, u'0');
}

// Byte values that begin no character of an encoding although the platform's table reads
// them: code-page additions (a lone 80 as U+0080, a lone FF as a private-use character)
// that the encoding itself leaves undefined. None of them is a valid second byte either, so
// wherever one stands it is a fault. Named as the platform's decoder names the encoding
// (for every alias), or as the file declares it where the decoder has no such name.
// clang-format off
struct Unused_Bytes { const char* encoding; unsigned char low; unsigned char high; };
constexpr Unused_Bytes unused_bytes[] = {
    {"GBK", 0xFF, 0xFF},                            // lead bytes 81-FE, 80 the euro sign
    {"Big5", 0x80, 0x80}, {"Big5", 0xFF, 0xFF},     // lead bytes 81-FE
    {"KSC_5601", 0x80, 0x80}, {"KSC_5601", 0xFF, 0xFF}, // lead bytes 81-FE
    {"GSM0338", 0x80, 0xFF}, {"gsm-03.38-2009", 0x80, 0xFF}, // seven bits a byte
};
// clang-format on

// The first byte of input[0, limit) that `unused_bytes` names for the encoding; -1 for none.
qsizetype first_unused_byte(const char* decoder_name, const QByteArray& declared,
                            QByteArrayView input, qsizetype limit) {
    std::array<bool, 256> unused{};
    bool any = false;
    for (const Unused_Bytes& u : unused_bytes) {
        if ((decoder_name && qstricmp(decoder_name, u.encoding) == 0) ||
            declared.compare(u.encoding, Qt::CaseInsensitive) == 0) {
            for (unsigned b = u.low; b <= u.high; ++b)
                unused[b] = true;
            any = true;
        }
    }
    for (qsizetype i = 0; any && i < limit; ++i) {
        if (unused[static_cast<unsigned char>(input[i])])
            return i;
    }
    return -1;
}

// HZ (RFC 1843): "~{" starts two bytes a character, "~}" ends them, "~~" is '~'. Its
// decoder keeps a character begun at the end of the file to itself, where other decoders
// count it as cut off: true when the file ends inside one.
bool hz_ends_inside(QByteArrayView input) {
    bool two_bytes = false;
    for (qsizetype i = 0; i < input.size();) {
        const auto b = static_cast<unsigned char>(input[i]);
        const bool escape = b == '~';
        if (escape || (two_bytes && b > 0x20 && b < 0x7F)) {
            if (i + 1 == input.size())
                return true;
            if (escape && (input[i + 1] == '{' || input[i + 1] == '}'))
                two_bytes = input[i + 1] == '{';
            i += 2;
        } else {
            ++i;
        }
    }
    return false;
}

// The offset of the byte at which a decoder of `name`, fed the input in order, first
// reports a fault; -1 when it reports none, and so only the end cuts a character off. A
// part at a time finds the part, then a byte at a time the byte.
qsizetype first_fault(const char* name, QByteArrayView input) {
    constexpr qsizetype part = 1 << 16;
    QStringDecoder scout(name);
    qsizetype from = 0;
    for (; from < input.size(); from += part) {
        // decode() converts only when its result is taken as a string.
        const QString taken = scout.decode(input.sliced(from, std::min(part, input.size() - from)));
        if (scout.hasError())
            break;
    }
    if (from >= input.size())
        return -1;
    QStringDecoder decoder(name);
    const QString before = decoder.decode(input.first(from));
    for (qsizetype at = from; at < input.size(); ++at) {
        const QString taken = decoder.decode(input.sliced(at, 1));
        if (decoder.hasError())
            return at;
    }
    return -1;
}

// The place of the character that holds input[offset]: after the characters that the
// bytes before it give (a character still open there gives none yet).
Text_Place place_after(const char* name, QByteArrayView input, qsizetype offset) {
    QStringDecoder decoder(name);
    const QByteArray before = QString(decoder.decode(input.first(offset))).toUtf8();
    return place_in_text(before, before.size());
}

// A converter into UTF-8: what it wrote so far gives the place of a fault.
class Converter {
public:
    Converter(const QByteArray& in, qsizetype start, qsizetype most_per_byte, const QString& file)
        : in_(reinterpret_cast<const unsigned char*>(in.constData())), size_(in.size()),
          pos_(start), file_(file) {
        // An upper bound: pages never written are never taken from the system.
        out_.resize((size_ - start) * most_per_byte);
    }

    std::optional<File_Error> utf16(bool big_endian) {
        while (size_ - pos_ >= 2) {
            const char32_t unit = code_unit(big_endian);
            if (unit >= 0xDC00 && unit <= 0xDFFF)
                return fault(Message(u"the UTF-16 code unit %1 is the second half of a pair whose "
                                     u"first half is missing",
                                     hex(unit, 4)));
            if (unit < 0xD800 || unit > 0xDBFF) {
                append_utf8(unit);
                continue;
            }
            const char32_t low = size_ - pos_ >= 2 ? peek_unit(big_endian) : 0;
            if (low < 0xDC00 || low > 0xDFFF)
                return fault(Message(u"the UTF-16 code unit %1 is the first half of a pair whose "
                                     u"second half is missing",
                                     hex(unit, 4)));
            pos_ += 2;
            append_utf8(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        }
        if (pos_ != size_)
            return fault(Message(u"the file ends inside a UTF-16 character"));
        return std::nullopt;
    }

    std::optional<File_Error> utf32(bool big_endian) {
        while (size_ - pos_ >= 4) {
            const unsigned char* p = in_ + pos_;
            const char32_t c = big_endian ? (char32_t(p[0]) << 24) | (char32_t(p[1]) << 16) |
                                                (char32_t(p[2]) << 8) | p[3]
                                          : (char32_t(p[3]) << 24) | (char32_t(p[2]) << 16) |
                                                (char32_t(p[1]) << 8) | p[0];
            if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
                return fault(Message(u"the UTF-32 value %1 is not a character", hex(c, 8)));
            pos_ += 4;
            append_utf8(c);
        }
        if (pos_ != size_)
            return fault(Message(u"the file ends inside a UTF-32 character"));
        return std::nullopt;
    }

    std::optional<File_Error> single_byte(Named encoding) {
        for (; pos_ < size_; ++pos_) {
            const unsigned char b = in_[pos_];
            if (b >= 0x80 && encoding == Named::Ascii)
                return fault(Message(u"the byte %1 is not US-ASCII, the encoding the file declares",
                                     hex(b, 2)));
            append_utf8(encoding == Named::Cp1252 ? cp1252_char(b) : char32_t(b));
        }
        return std::nullopt;
    }

    // An encoding the platform knows by name, decoded in one call, so that the decoder
    // counts a character that the end of the file cuts off as a fault. A fault is then
    // looked for again for its place (see first_fault).
    std::optional<File_Error> by_name(const QByteArray& name) {
        const QByteArrayView input(reinterpret_cast<const char*>(in_ + pos_), size_ - pos_);
        QStringDecoder decoder(name.constData(), QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(input);
        const QString encoding = QString::fromLatin1(name);
        qsizetype fault_at = decoder.hasError() ? first_fault(name.constData(), input) : -1;
        Message message(u"bytes that are not valid %1, the encoding the file declares", encoding);
        const qsizetype unused =
            first_unused_byte(decoder.name(), name, input, fault_at < 0 ? input.size() : fault_at);
        if (unused >= 0) {
            fault_at = unused;
            message = Message(u"the byte %1 is not valid %2, the encoding the file declares",
                              hex(static_cast<unsigned char>(input[unused]), 2), encoding);
        }
        if (fault_at >= 0) {
            const Text_Place place = place_after(name.constData(), input, fault_at);
            return File_Error{
                .file = file_, .line = place.line, .column = place.column, .message = message};
        }
        if (auto fault = append_utf16(text, encoding))
            return fault;
        const bool hz = decoder.name() && qstrcmp(decoder.name(), "HZ-GB-2312") == 0;
        if (decoder.hasError() || (hz && hz_ends_inside(input)))
            return fault(
                Message(u"the file ends inside a character of %1, the encoding the file declares",
                        encoding));
        return std::nullopt;
    }

    QByteArray take() {
        out_.resize(used_);
        out_.squeeze();
        return std::move(out_);
    }

private:
    // Into the room made at the start, which holds the longest form of any input.
    void append_utf8(char32_t c) { used_ += put_utf8(out_.data() + used_, c); }

    void append_bytes(const QByteArray& bytes) {
        if (used_ + bytes.size() > out_.size())
            out_.resize(std::max(used_ + bytes.size(), out_.size() * 2));
        std::memcpy(out_.data() + used_, bytes.constData(), std::size_t(bytes.size()));
        used_ += bytes.size();
    }

    // UTF-16 from a decoder: a surrogate without its other half is no character, whatever
    // bytes gave it.
    std::optional<File_Error> append_utf16(QStringView text, const QString& encoding) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            char32_t c = text[i].unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(text[i], text[i + 1]);
                ++i;
            } else if (QChar::isSurrogate(c))
                return fault(
                    Message(u"bytes that are not valid %1, the encoding the file declares (half "
                            u"of a UTF-16 surrogate pair)",
                            encoding));
            // Room for the longest character: an encoding may give more than one per byte.
            if (used_ + 4 > out_.size())
                out_.resize(std::max(used_ + 4, out_.size() * 2));
            append_utf8(c);
        }
        return std::nullopt;
    }

    char32_t peek_unit(bool big_endian) const {
        const unsigned char* p = in_ + pos_;
        return big_endian ? (char32_t(p[0]) << 8) | p[1] : (char32_t(p[1]) << 8) | p[0];
    }

    char32_t code_unit(bool big_endian) {
        const char32_t unit = peek_unit(big_endian);
        pos_ += 2;
        return unit;
    }

    File_Error fault(const Message& message) const {
        const Text_Place place = place_in_text(out_, used_);
        return File_Error{
            .file = file_, .line = place.line, .column = place.column, .message = message};
    }

    const unsigned char* in_;
    qsizetype size_;
    qsizetype pos_;
    const QString& file_;
    QByteArray out_;
    qsizetype used_ = 0;
};

File_Error encoding_error(const QString& file, const Message& message) {
    return File_Error{.file = file, .line = 1, .column = 1, .message = message};
}

QString family_name(Family family) {
    return family == Family::Utf16 ? QStringLiteral("UTF-16") : QStringLiteral("UTF-32");
}

// The converted text's declaration names UTF-8, in no more bytes than it had, so that the
// places of what follows stay where they were.
void name_utf8(QByteArray& text) {
    const std::optional<Declared_Name> name = declared_name(text, 0);
    if (!name)
        return;
    const qsizetype length = name->end - name->begin;
    QByteArray replacement = "UTF-8\"";
    replacement[5] = text[name->end];
    if (length > 5)
        replacement.append(QByteArray(length - 5, ' '));
    text.replace(name->begin, length + 1, replacement);
}

// A file in UTF-16 or UTF-32: a declaration must name that encoding.
Xml_Encoding_Read wide(QByteArray& bytes, const Detected& detected, const QString& file) {
    Converter converter(bytes, detected.mark, detected.family == Family::Utf16 ? 2 : 1, file);
    const auto fault = detected.family == Family::Utf16 ? converter.utf16(detected.big_endian)
                                                        : converter.utf32(detected.big_endian);
    if (fault)
        return {.declared = false, .error = fault};
    bytes = converter.take();
    const std::optional<Declared_Name> name = declared_name(bytes, 0);
    // Known by its first bytes alone, the file still needs a mark or a declaration (4.3.3):
    // without both, a file is read as UTF-8, which this one is not.
    if (!name && detected.mark == 0)
        return {.declared = false,
                .error = encoding_error(
                    file, Message(u"the file is written in %1 but has neither a byte-order mark "
                                  u"nor an encoding declaration; a file without either is read "
                                  u"as UTF-8",
                                  family_name(detected.family)))};
    if (!name)
        return {};
    const QByteArray declared = bytes.mid(name->begin, name->end - name->begin);
    const Named wanted = detected.family == Family::Utf16 ? Named::Utf16 : Named::Utf32;
    if (named(declared) != wanted)
        return {.declared = true,
                .error = encoding_error(
                    file, Message(u"the file is written in %1 but declares the encoding %2",
                                  family_name(detected.family), QString::fromLatin1(declared)))};
    name_utf8(bytes);
    return {.declared = true, .error = std::nullopt};
}

// A file whose ASCII characters take one byte each: its declaration says the rest.
Xml_Encoding_Read narrow(QByteArray& bytes, const Detected& detected, const QString& file) {
    const std::optional<Declared_Name> name = declared_name(bytes, detected.mark);
    if (!name)
        return {};
    const QByteArray declared = bytes.mid(name->begin, name->end - name->begin);
    const QString declared_text = QString::fromLatin1(declared);
    const Named encoding = named(declared);
    if (encoding == Named::Utf8)
        return {.declared = true, .error = std::nullopt};
    if (detected.mark > 0)
        return {
            .declared = true,
            .error = encoding_error(
                file,
                Message(
                    u"the file starts with the UTF-8 byte-order mark but declares the encoding %1",
                    declared_text))};
    if (encoding == Named::Utf16 || encoding == Named::Utf32)
        return {.declared = true,
                .error = encoding_error(
                    file, Message(u"the file declares the encoding %1 but is not written in it "
                                  u"(its first bytes are one byte per character)",
                                  declared_text))};
    std::optional<File_Error> fault;
    QByteArray text;
    if (encoding == Named::Other) {
        if (!QStringDecoder(declared.constData()).isValid())
            return {.declared = true,
                    .error = encoding_error(
                        file, Message(u"the encoding %1 that the file declares is not known",
                                      declared_text))};
        Converter converter(bytes, 0, 4, file);
        fault = converter.by_name(declared);
        text = converter.take();
    } else {
        Converter converter(bytes, 0, encoding == Named::Cp1252 ? 3 : 2, file);
        fault = converter.single_byte(encoding);
        text = converter.take();
    }
    if (fault)
        return {.declared = true, .error = fault};
    bytes = std::move(text);
    name_utf8(bytes);
    return {.declared = true, .error = std::nullopt};
}

} // namespace

Xml_Encoding_Read to_xml_utf8(QByteArray& bytes, const QString& file) {
    const Detected detected = detect(bytes);
    if (detected.family != Family::Bytes)
        return wide(bytes, detected, file);
    return narrow(bytes, detected, file);
}

} // namespace platform
