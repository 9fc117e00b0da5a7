#include "xml_encoding.h"

#include "platform/file_access.h"
#include "platform/iconv_converter.h"
#include "platform/xml_scan.h"

#include <QStringList>
#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace platform {
namespace {

enum class Family { Bytes, Utf16, Utf32 }; // "Bytes": ASCII in one byte, UTF-8 among them
enum class Named { Utf8, Utf16, Utf32, Utf7, Other };
enum class Order { Either, Little, Big }; // the byte order a UTF-16 or UTF-32 name fixes

struct Detected {
    Family family = Family::Bytes;
    bool big_endian = false;
    qsizetype mark = 0; // bytes of the byte-order mark
};

struct Known_Name {
    Named named = Named::Other;
    Order order = Order::Either;
    const char* converter = nullptr; // the name glibc's iconv knows it by, if another
};

// clang-format off
struct Encoding_Name { const char* name; Known_Name known; };
constexpr Encoding_Name encoding_names[] = {
    {"UTF-8", {Named::Utf8}},
    {"UTF-16", {Named::Utf16}}, {"UTF-16LE", {Named::Utf16, Order::Little}},
    {"UTF-16BE", {Named::Utf16, Order::Big}},
    {"ISO-10646-UCS-2", {Named::Utf16}}, {"UCS-2", {Named::Utf16}},
    {"UTF-32", {Named::Utf32}}, {"UTF-32LE", {Named::Utf32, Order::Little}},
    {"UTF-32BE", {Named::Utf32, Order::Big}},
    {"ISO-10646-UCS-4", {Named::Utf32}}, {"UCS-4", {Named::Utf32}},
    // glibc's names of UTF-7, whose '+' is checked before glibc reads it.
    {"UTF-7", {Named::Utf7}}, {"UTF7", {Named::Utf7}},
    // Names that glibc's iconv does not know for encodings that it does.
    {"LATIN-1", {Named::Other, Order::Either, "ISO-8859-1"}},
    {"X-CP1252", {Named::Other, Order::Either, "CP1252"}},
    {"WINDOWS-949", {Named::Other, Order::Either, "CP949"}},
};
// clang-format on

Known_Name known(const QByteArray& name) {
    for (const Encoding_Name& e : encoding_names) {
        if (name.compare(e.name, Qt::CaseInsensitive) == 0)
            return e.known;
    }
    return {};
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
    qsizetype declaration_end = 0; // after its "?>"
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
        return Declared_Name{begin, i, close + 2};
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

// A converter into UTF-8: what it wrote so far gives the place of a fault.
class Converter {
public:
    Converter(const QByteArray& in, qsizetype start, qsizetype most_per_byte, const QString& file)
        : in_(reinterpret_cast<const unsigned char*>(in.constData())), size_(in.size()),
          pos_(start), file_(file) {
        // An upper bound, the mark's three bytes too: pages never written are never taken
        // from the system.
        out_.resize((size_ - start) * most_per_byte + 3);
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

    // The byte-order mark, which the text keeps as UTF-8 keeps it: a U+FEFF after it is then
    // a character of the text, as it is in UTF-8.
    void mark() { append_utf8(0xFEFF); }

    QByteArray take() {
        out_.resize(used_);
        out_.squeeze();
        return std::move(out_);
    }

private:
    // Into the room made at the start, which holds the longest form of any input.
    void append_utf8(char32_t c) { used_ += put_utf8(out_.data() + used_, c); }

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

File_Error error_at(const QString& file, const QByteArray& utf8, qsizetype offset,
                    const Message& message) {
    const Text_Place place = place_in_text(utf8, offset);
    return File_Error{.file = file, .line = place.line, .column = place.column, .message = message};
}

// The bytes at `at`, where the converter found no character: as many as it needs to see
// to know (one byte that begins none, or a byte and those after it that do not complete
// the character it begins).
qsizetype bytes_at_fault(const QByteArray& converter, QByteArrayView input, qsizetype at) {
    Iconv_Converter cd(converter);
    qsizetype done = 0;
    qsizetype written = 0;
    cd.measure(input.first(at), done, written);
    QByteArray out;
    qsizetype used = 0;
    constexpr qsizetype longest = 8; // no character of a known encoding takes more
    for (qsizetype n = 1; n < longest && at + n < input.size(); ++n) {
        qsizetype taken = 0;
        if (cd.convert(input.sliced(at, n), taken, out, used) != Iconv_Stop::Cut_Off || taken != 0)
            return n;
    }
    return std::min(longest, input.size() - at);
}

QString hex_bytes(QByteArrayView bytes) {
    QStringList out;
    for (const char b : bytes)
        out.append(hex(static_cast<unsigned char>(b), 2));
    return out.join(u' ');
}

bool is_base64(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

// The first '+' of a UTF-7 text that neither base64 nor '-' follows, which RFC 2152 calls
// ill-formed and glibc drops; -1 when there is none. A '+' at the end is left to the
// converter, which finds the text cut off there.
qsizetype ill_formed_utf7_shift(const QByteArray& bytes) {
    bool base64 = false;
    for (qsizetype i = 0; i + 1 < bytes.size(); ++i) {
        // Any other character ends a run of base64; none of them is a '+'.
        if (base64) {
            base64 = is_base64(bytes[i]);
            continue;
        }
        if (bytes[i] != '+')
            continue;
        const char next = bytes[i + 1];
        if (next != '-' && !is_base64(next))
            return i;
        base64 = next != '-';
        ++i;
    }
    return -1;
}

// Why the converter stopped at `at` (text[0, used) converted before it), in words.
Message iconv_fault(Iconv_Stop stop, const QByteArray& converter, const QByteArray& bytes,
                    qsizetype at, const QString& declared) {
    if (stop == Iconv_Stop::Stalled)
        return Message(u"the system's converter for %1, the encoding the file declares, stops "
                       u"reading here",
                       declared);
    if (stop == Iconv_Stop::Cut_Off)
        return Message(u"the file ends inside a character of %1, the encoding the file declares",
                       declared);
    const QByteArrayView fault = QByteArrayView(bytes).sliced(at);
    const qsizetype n = bytes_at_fault(converter, bytes, at);
    return n == 1 ? Message(u"the byte %1 is not valid %2, the encoding the file declares",
                            hex_bytes(fault.first(1)), declared)
                  : Message(u"the bytes %1 are not valid %2, the encoding the file declares",
                            hex_bytes(fault.first(n)), declared);
}

// The character that follows the file's last byte in the check of its end: a line end, or
// a blank where the encoding has no line end (UTF-7-IMAP); either as the converter writes
// it from its start.
QByteArray closing_character(const QByteArray& converter) {
    for (const char* closing : {"\n", " "}) {
        Iconv_Converter cd(converter);
        QByteArray out;
        qsizetype used = 0;
        qsizetype at = 0;
        if (cd.convert(closing, at, out, used) == Iconv_Stop::None && out.first(used) == closing)
            return closing;
    }
    return "\n";
}

// Whether the text ends between two characters: given the closing character after it, the
// converter reads just that and writes what it held back (a CP1255 letter kept for a mark
// that might follow) and the closing character. What it held back joins the text.
bool ends_between_characters(Iconv_Converter& cd, const QByteArray& converter, QByteArray& text,
                             qsizetype& used) {
    const QByteArray closing = closing_character(converter);
    QByteArray end;
    qsizetype end_used = 0;
    qsizetype end_at = 0;
    if (cd.convert(closing, end_at, end, end_used) != Iconv_Stop::None ||
        !end.first(end_used).endsWith(closing))
        return false;
    const qsizetype held = end_used - closing.size();
    if (text.size() - used < held)
        text.resize(used + held);
    std::memcpy(text.data() + used, end.constData(), std::size_t(held));
    used += held;
    return true;
}

File_Error text_too_long(const QString& file, const QString& declared, qint64 most_text) {
    return File_Error{.file = file,
                      .message = Message(u"the text of the file, converted from %1 (the encoding "
                                         u"the file declares) into UTF-8, would be larger than "
                                         u"%2, the most that is read of it",
                                         declared, size_text(most_text))};
}

// The file's bytes as glibc's iconv reads `converter`, the encoding that the declaration
// `name` names (as it is written: `declared`), into a text of at most `most_text` bytes. A
// byte that it refuses is refused at its place, after the characters the converter held
// back before it, and the file may not end inside a character (ends_between_characters).
// In UTF-7, a '+' that begins no base64 is refused where it stands.
std::optional<File_Error> by_iconv(QByteArray& bytes, const QByteArray& converter,
                                   const QString& declared, const Declared_Name& name, bool utf7,
                                   const QString& file, qint64 most_text) {
    const qsizetype shift = utf7 ? ill_formed_utf7_shift(bytes) : -1;
    const QByteArrayView input = QByteArrayView(bytes).first(shift < 0 ? bytes.size() : shift);
    const auto most = static_cast<qsizetype>(most_text);
    // Measured first, so that a text beyond the limit is never held and the text is held
    // once, in room of its size.
    qsizetype length = 0;
    {
        Iconv_Converter counter(converter);
        qsizetype counted_to = 0;
        if (counter.measure(input, counted_to, length, most) == Iconv_Stop::Too_Long)
            length = name.declaration_end;
    }
    Iconv_Converter cd(converter);
    QByteArray text;
    qsizetype used = 0;
    qsizetype at = 0;
    text.resize(Iconv_Converter::room_for(length));
    const Iconv_Stop stop = cd.convert(input, at, text, used, std::min(length, most));
    if (stop == Iconv_Stop::Stalled)
        return error_at(file, text, used, iconv_fault(stop, converter, bytes, at, declared));
    // An encoding that does not write the declaration's characters as single bytes
    // cannot have been declared by them.
    if (used < name.declaration_end ||
        std::memcmp(text.constData(), bytes.constData(), std::size_t(name.declaration_end)) != 0)
        return encoding_error(file, Message(u"the file declares the encoding %1 but is not "
                                            u"written in it (its first bytes are one byte per "
                                            u"character)",
                                            declared));
    if (stop == Iconv_Stop::Too_Long)
        return text_too_long(file, declared, most_text);
    if (stop != Iconv_Stop::None) {
        cd.flush(text, used);
        return error_at(file, text, used, iconv_fault(stop, converter, bytes, at, declared));
    }
    if (shift >= 0)
        return error_at(file, text, used,
                        Message(u"the byte 2B ('+') before the byte %1 is not valid %2, the "
                                u"encoding the file declares: a '+' begins base64 or is "
                                u"written \"+-\"",
                                hex_bytes(QByteArrayView(bytes).sliced(shift + 1, 1)), declared));
    if (!ends_between_characters(cd, converter, text, used))
        return error_at(file, text, used,
                        iconv_fault(Iconv_Stop::Cut_Off, converter, bytes, at, declared));
    if (used > most)
        return text_too_long(file, declared, most_text);
    text.resize(used);
    bytes = std::move(text);
    return std::nullopt;
}

QString family_name(Family family) {
    return family == Family::Utf16 ? QStringLiteral("UTF-16") : QStringLiteral("UTF-32");
}

QString family_name(Family family, bool big_endian) {
    return family_name(family) + (big_endian ? QStringLiteral("BE") : QStringLiteral("LE"));
}

// A file in UTF-16 or UTF-32: a declaration must name that encoding, in its byte order.
Xml_Encoding_Read wide(QByteArray& bytes, const Detected& detected, const QString& file) {
    Converter converter(bytes, detected.mark, detected.family == Family::Utf16 ? 2 : 1, file);
    if (detected.mark > 0)
        converter.mark();
    const auto fault = detected.family == Family::Utf16 ? converter.utf16(detected.big_endian)
                                                        : converter.utf32(detected.big_endian);
    if (fault)
        return {.declared = false, .error = fault};
    bytes = converter.take();
    const std::optional<Declared_Name> name = declared_name(bytes, detected.mark > 0 ? 3 : 0);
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
    const Known_Name wanted = known(declared);
    const Named family = detected.family == Family::Utf16 ? Named::Utf16 : Named::Utf32;
    if (wanted.named != family)
        return {.declared = true,
                .error = encoding_error(
                    file, Message(u"the file is written in %1 but declares the encoding %2",
                                  family_name(detected.family), QString::fromLatin1(declared)))};
    if (wanted.order != Order::Either && (wanted.order == Order::Big) != detected.big_endian)
        return {.declared = true,
                .error = encoding_error(
                    file, Message(u"the file is written in %1 but declares the encoding %2",
                                  family_name(detected.family, detected.big_endian),
                                  QString::fromLatin1(declared)))};
    return {.declared = true, .error = std::nullopt};
}

// A file whose ASCII characters take one byte each: its declaration says the rest.
Xml_Encoding_Read narrow(QByteArray& bytes, const Detected& detected, const QString& file,
                         qint64 most_text) {
    const std::optional<Declared_Name> name = declared_name(bytes, detected.mark);
    if (!name)
        return {};
    const QByteArray declared = bytes.mid(name->begin, name->end - name->begin);
    const QString declared_text = QString::fromLatin1(declared);
    const Known_Name encoding = known(declared);
    if (encoding.named == Named::Utf8)
        return {.declared = true, .error = std::nullopt};
    if (detected.mark > 0)
        return {
            .declared = true,
            .error = encoding_error(
                file,
                Message(
                    u"the file starts with the UTF-8 byte-order mark but declares the encoding %1",
                    declared_text))};
    if (encoding.named == Named::Utf16 || encoding.named == Named::Utf32)
        return {.declared = true,
                .error = encoding_error(
                    file, Message(u"the file declares the encoding %1 but is not written in it "
                                  u"(its first bytes are one byte per character)",
                                  declared_text))};
    const QByteArray converter = encoding.converter ? QByteArray(encoding.converter) : declared;
    if (!Iconv_Converter(converter).valid())
        return {.declared = true,
                .error = encoding_error(
                    file, Message(u"the encoding %1 that the file declares is not known",
                                  declared_text))};
    return {.declared = true,
            .error = by_iconv(bytes, converter, declared_text, *name, encoding.named == Named::Utf7,
                              file, most_text)};
}

} // namespace

Xml_Encoding_Read to_xml_utf8(QByteArray& bytes, const QString& file, qint64 most_text) {
    const Detected detected = detect(bytes);
    if (detected.family != Family::Bytes) {
        // UTF-16 and UTF-32 give at most three bytes of UTF-8 for two of theirs.
        Xml_Encoding_Read read = wide(bytes, detected, file);
        if (!read.error && bytes.size() > most_text)
            read.error = text_too_long(file, family_name(detected.family), most_text);
        return read;
    }
    return narrow(bytes, detected, file, most_text);
}

} // namespace platform
