#include "xml_scan.h"

#include "platform/message.h"
#include "platform/text_codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace platform {
namespace {

bool is_xml_char(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool is_continuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

bool is_blank(unsigned char b) {
    return b == ' ' || b == '\t' || b == '\n' || b == '\r';
}

// The length of the well-formed UTF-8 sequence at `p` (RFC 3629: no overlong form, no
// surrogate, nothing above U+10FFFF), with its code point; 0 when there is none.
int utf8_sequence(const unsigned char* p, const unsigned char* end, char32_t& c) {
    const unsigned char b = p[0];
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        c = b & 0x0F;
        low = b == 0xE0 ? 0xA0 : 0x80;
        high = b == 0xED ? 0x9F : 0xBF;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        c = b & 0x07;
        low = b == 0xF0 ? 0x90 : 0x80;
        high = b == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (end - p < length || p[1] < low || p[1] > high)
        return 0;
    for (int i = 1; i < length; ++i) {
        if (!is_continuation(p[i]))
            return 0;
        c = (c << 6) | (p[i] & 0x3F);
    }
    return length;
}

qsizetype after_byte_order_mark(const QByteArray& utf8) {
    return utf8.startsWith("\xEF\xBB\xBF") ? 3 : 0;
}

QString hex_digits(unsigned value, int width) {
    return QString::number(value, 16).toUpper().rightJustified(width, u'0');
}

// XML 1.0 (fifth edition) 2.3: NameStartChar and NameChar beyond ASCII.
constexpr bool is_name_start(char32_t c) {
    return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
           (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0xEFFFF);
}

constexpr bool is_name_char(char32_t c) {
    return is_name_start(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// The bytes a context's quick loop stops at: every control character and every byte of a
// multi-byte character (checked one at a time), and the context's own markup.
using Stops = std::array<bool, 256>;

constexpr Stops stops(const char* markup) {
    Stops out{};
    for (int b = 0; b < 256; ++b)
        out[b] = b < 0x20 || b >= 0x80;
    for (const char* p = markup; *p != 0; ++p)
        out[static_cast<unsigned char>(*p)] = true;
    return out;
}

constexpr Stops text_stops = stops("<&] "); // blanks alone are no text
constexpr Stops double_quoted_stops = stops("<&\"");
constexpr Stops single_quoted_stops = stops("<&'");
constexpr Stops comment_stops = stops("-");
constexpr Stops instruction_stops = stops("?");
constexpr Stops cdata_stops = stops("]");

constexpr std::array<bool, 128> ascii_name_chars(bool start) {
    std::array<bool, 128> out{};
    for (char32_t c = 0; c < 128; ++c)
        out[c] = start ? is_name_start(c) : is_name_char(c);
    return out;
}

constexpr std::array<bool, 128> name_start_table = ascii_name_chars(true);

// The bytes that are an ASCII NameChar on their own.
constexpr std::array<bool, 256> ascii_name_bytes = [] {
    std::array<bool, 256> out{};
    for (char32_t c = 0; c < 128; ++c)
        out[c] = is_name_char(c);
    return out;
}();
constexpr std::array<bool, 128> name_char_table = ascii_name_chars(false);

// The bytes of the usual name: ASCII, without a colon.
constexpr std::array<bool, 256> plain_name_bytes(bool start) {
    std::array<bool, 256> out{};
    for (char32_t c = 0; c < 128; ++c)
        out[c] = c != ':' && (start ? is_name_start(c) : is_name_char(c));
    return out;
}

constexpr std::array<bool, 256> plain_name_start = plain_name_bytes(true);
constexpr std::array<bool, 256> plain_name_rest = plain_name_bytes(false);

// A fault of the text: where it is and what.
struct Fault {
    qsizetype offset;
    Message message;
};

// The place of the character at `offset`, walking the text from its start (a byte-order
// mark takes no column).
Text_Place place_at(const unsigned char* data, qsizetype start, qsizetype offset) {
    Text_Place place;
    bool after_cr = false;
    for (qsizetype i = start; i < offset; ++i) {
        const unsigned char b = data[i];
        if (b == '\r' || (b == '\n' && !after_cr)) {
            ++place.line;
            place.column = 1;
        } else if (b != '\n' && !is_continuation(b)) {
            ++place.column;
        }
        after_cr = b == '\r';
    }
    return place;
}

// One pass over the text that checks what XML 1.0 asks of a well-formed document (2.1 to
// 2.10, 3.1, 4.1: characters, the declaration, one root, tags that match, unique
// attributes, declared entities, allowed character references, comments, processing
// instructions, CDATA sections and the document type), counts what the limits bound, and
// finds the place of every element. What pugixml then parses is well-formed.
class Scanner {
public:
    Scanner(const QByteArray& text, const Xml_Limits& limits, bool encoding_declared,
            Xml_Scan& scan)
        : data_(reinterpret_cast<const unsigned char*>(text.constData())), size_(text.size()),
          limits_(limits), encoding_declared_(encoding_declared), elements_(scan.elements),
          blank_texts_(scan.blank_texts), line_start_(after_byte_order_mark(text)) {}

    // Throws a Fault.
    void run() {
        pos_ = size_ >= 3 && std::memcmp(data_, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
        if (at("<?xml") && !is_name_char_at(pos_ + 5))
            declaration();
        prolog();
        element_tree();
        epilog();
    }

private:
    struct Open_Element {
        qsizetype name;
        qsizetype length;
        qint64 text_characters; // of all its texts and CDATA sections
        qsizetype index;        // in elements_
        // Where its blank pieces start in pending_blanks_, while it holds no other data.
        std::size_t pending_from;
        bool has_data = false; // text beyond blanks between markup, or a CDATA section
        bool has_elements = false;
    };

    struct Attribute_Name {
        qsizetype name;
        qsizetype length;
        std::uint32_t hash = 0;
    };

    [[noreturn]] void fail(qsizetype offset, Message message) const {
        throw Fault{offset, std::move(message)};
    }

    bool at(const char* literal) const {
        const auto n = static_cast<qsizetype>(std::strlen(literal));
        return size_ - pos_ >= n && std::memcmp(data_ + pos_, literal, std::size_t(n)) == 0;
    }

    bool at_end() const { return pos_ >= size_; }

    // The character at pos_, checked and taken; `length` its bytes.
    char32_t take_char() {
        char32_t c = data_[pos_];
        int length = 1;
        if (c >= 0x80) {
            length = utf8_sequence(data_ + pos_, data_ + size_, c);
            if (length == 0)
                fail(pos_, not_utf8_message());
        }
        if (!is_xml_char(c))
            fail(pos_, Message(u"the character U+%1 is not allowed in XML", hex_digits(c, 4)));
        pos_ += length;
        continuations_ += length - 1;
        if (c == '\r' || c == '\n')
            line_end(c);
        return c;
    }

    // The LF of a CR LF, which reads as one line end.
    void take_lf_after_cr() {
        if (!at_end() && data_[pos_] == '\n') {
            ++pos_;
            line_end('\n');
        }
    }

    // After a CR or LF at pos_ - 1: a CR LF is one line end.
    void line_end(char32_t c) {
        if (c == '\r' || pos_ < 2 || data_[pos_ - 2] != '\r')
            ++line_;
        line_start_ = pos_;
        continuations_ = 0;
    }

    // Takes characters up to the first one that `table` stops at or that is not plain
    // ASCII; returns how many were taken.
    qsizetype take_plain(const Stops& table) {
        const unsigned char* p = data_ + pos_;
        const unsigned char* const end = data_ + size_;
        while (p < end && !table[*p])
            ++p;
        const qsizetype taken = p - (data_ + pos_);
        pos_ += taken;
        return taken;
    }

    // Takes blanks; true when there was one.
    bool take_blanks() {
        const qsizetype start = pos_;
        if (pos_ < size_ && data_[pos_] == ' ' &&
            (pos_ + 1 >= size_ || !is_blank(data_[pos_ + 1]))) {
            ++pos_; // one space, as between attributes
            return true;
        }
        while (pos_ < size_ && is_blank(data_[pos_])) {
            const unsigned char b = data_[pos_++];
            if (b == '\r' || b == '\n')
                line_end(b);
        }
        return pos_ > start;
    }

    void expect(char c, Own_Text what) {
        if (at_end() || data_[pos_] != static_cast<unsigned char>(c))
            fail(pos_, at_end() ? Message(u"the file ends where %1 is expected", what)
                                : Message(u"%1 is expected here", what));
        ++pos_;
    }

    bool is_name_char_at(qsizetype offset) const {
        if (offset >= size_)
            return false;
        const unsigned char b = data_[offset];
        if (b < 0x80)
            return name_char_table[b];
        char32_t c = 0;
        return utf8_sequence(data_ + offset, data_ + size_, c) != 0 && is_name_char(c);
    }

    // Takes a Name; its length in bytes, 0 when none starts here.
    qsizetype take_name() {
        const qsizetype start = pos_;
        for (bool first = true; pos_ < size_; first = false) {
            // ASCII, as names almost always are, at one byte a step.
            if (!first) {
                const unsigned char* p = data_ + pos_;
                const unsigned char* const end = data_ + size_;
                while (p < end && ascii_name_bytes[*p])
                    ++p;
                pos_ = p - data_;
                if (pos_ >= size_)
                    break;
            }
            const unsigned char b = data_[pos_];
            if (b < 0x80) {
                if (!(first ? name_start_table[b] : name_char_table[b]))
                    break;
                ++pos_;
                continue;
            }
            char32_t c = 0;
            const int length = utf8_sequence(data_ + pos_, data_ + size_, c);
            if (length == 0)
                fail(pos_, not_utf8_message());
            if (!(first ? is_name_start(c) : is_name_char(c)))
                break;
            pos_ += length;
            continuations_ += length - 1;
        }
        return pos_ - start;
    }

    // Takes the usual name, ASCII without a colon, and returns its length; 0, taking
    // nothing, for any other, which the full rules then read.
    qsizetype take_plain_name() {
        const unsigned char* const start = data_ + pos_;
        const unsigned char* const end = data_ + size_;
        if (start == end || !plain_name_start[*start])
            return 0;
        const unsigned char* p = start + 1;
        while (p < end && plain_name_rest[*p])
            ++p;
        if (p < end && (*p >= 0x80 || *p == ':'))
            return 0;
        pos_ += p - start;
        return p - start;
    }

    qsizetype expect_name(Own_Text where) {
        if (const qsizetype length = take_plain_name())
            return length;
        const qsizetype length = take_name();
        if (length == 0) {
            const qsizetype here = pos_;
            if (!at_end())
                take_char(); // a character XML refuses is named as such
            fail(here, Message(u"a name is expected %1", where));
        }
        return length;
    }

    // Namespaces in XML 1.0: a name holds at most one colon, and neither starts nor ends
    // with it, as every XML reader that knows namespaces asks.
    qsizetype expect_qualified_name(Own_Text where) {
        if (const qsizetype length = take_plain_name())
            return length;
        const qsizetype name = pos_;
        const qsizetype length = expect_name(where);
        // Names are short: a loop of their own costs less than a call.
        int colons = 0;
        for (qsizetype i = name; i < name + length; ++i)
            colons += data_[i] == ':' ? 1 : 0;
        if (colons > 1 || (colons == 1 && (data_[name] == ':' || data_[name + length - 1] == ':')))
            fail(name,
                 Message(u"the name %1 has a colon where no prefix ends", text_at(name, length)));
        return length;
    }

    QString text_at(qsizetype offset, qsizetype length) const {
        return from_utf8(QByteArrayView(reinterpret_cast<const char*>(data_ + offset), length));
    }

    // 2.8: '<?xml' version, then optionally encoding and standalone, each after a blank.
    void declaration() {
        pos_ += 5;
        const bool blank = take_blanks();
        if (!at("version") || !blank)
            fail(pos_, Message(u"the XML declaration must name the version first, after a blank"));
        const auto [version, version_length] = pseudo_attribute("version");
        const QString value = text_at(version, version_length);
        // VersionNum: '1.' and digits, read as 1.0; another number is another version, and
        // anything else no version at all.
        const auto digits = [this](qsizetype from, qsizetype to) {
            bool any = from < to;
            for (qsizetype i = from; i < to; ++i)
                any = any && data_[i] >= '0' && data_[i] <= '9';
            return any;
        };
        const qsizetype end = version + version_length;
        qsizetype dot = version;
        while (dot < end && data_[dot] != '.')
            ++dot;
        if (dot == end || !digits(version, dot) || !digits(dot + 1, end))
            fail(version, Message(u"\"%1\" is no value of %2 in the XML declaration", value,
                                  QStringLiteral("version")));
        if (!value.startsWith(QStringLiteral("1.")))
            fail(version, Message(u"the XML version %1 is not read: only 1.0 and the later 1.x "
                                  u"versions, which read as 1.0",
                                  value));
        bool blank_before = take_blanks();
        for (const char* name : {"encoding", "standalone"}) {
            if (!at(name))
                continue;
            if (!blank_before)
                fail(pos_, Message(u"the XML declaration needs a blank before %1",
                                   QString::fromLatin1(name)));
            const auto [value_at, length] = pseudo_attribute(name);
            const QString text = text_at(value_at, length);
            if (std::strcmp(name, "encoding") == 0 ? !encoding_name(value_at, length)
                                                   : text != "yes" && text != "no")
                fail(value_at, Message(u"\"%1\" is no value of %2 in the XML declaration", text,
                                       QString::fromLatin1(name)));
            blank_before = take_blanks();
        }
        if (!at("?>"))
            fail(pos_, at_end()
                           ? Message(u"the file ends inside the XML declaration")
                           : Message(u"the XML declaration holds something it may not hold here"));
        pos_ += 2;
    }

    bool encoding_name(qsizetype at, qsizetype length) const {
        const auto letter = [](unsigned char b) {
            return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
        };
        if (length == 0 || !letter(data_[at]))
            return false;
        for (qsizetype i = at + 1; i < at + length; ++i) {
            const unsigned char b = data_[i];
            if (!letter(b) && !(b >= '0' && b <= '9') && b != '.' && b != '_' && b != '-')
                return false;
        }
        return true;
    }

    // name Eq quoted-value of the declaration; the value's offset and length.
    std::pair<qsizetype, qsizetype> pseudo_attribute(const char* name) {
        pos_ += static_cast<qsizetype>(std::strlen(name));
        take_blanks();
        expect('=', u"'='");
        take_blanks();
        if (at_end() || (data_[pos_] != '"' && data_[pos_] != '\''))
            fail(pos_, Message(u"the value of %1 in the XML declaration must be quoted",
                               QString::fromLatin1(name)));
        const unsigned char quote = data_[pos_++];
        const qsizetype start = pos_;
        while (!at_end() && data_[pos_] != quote) {
            if (data_[pos_] == '>' || data_[pos_] == '?')
                fail(pos_, Message(u"the value of %1 in the XML declaration is not closed",
                                   QString::fromLatin1(name)));
            take_char();
        }
        if (at_end())
            fail(pos_, Message(u"the file ends inside the XML declaration"));
        ++pos_;
        return {start, pos_ - 1 - start};
    }

    // Comments, processing instructions, blanks and one document type before the root.
    void prolog() {
        bool doctype_seen = false;
        for (;;) {
            take_blanks();
            if (at_end())
                fail(pos_, Message(u"the file holds no root element"));
            if (at("<!--")) {
                comment();
            } else if (at("<?")) {
                instruction();
            } else if (at("<!DOCTYPE")) {
                if (doctype_seen)
                    fail(pos_, Message(u"the file declares a second document type"));
                doctype_seen = true;
                doctype();
            } else if (data_[pos_] == '<' && !at("<!")) {
                return;
            } else {
                misplaced(false);
            }
        }
    }

    // After the root: comments, processing instructions and blanks.
    void epilog() {
        for (;;) {
            take_blanks();
            if (at_end())
                return;
            if (at("<!--"))
                comment();
            else if (at("<?"))
                instruction();
            else
                misplaced(true);
        }
    }

    // Something at pos_ that is not allowed before the root element or, `after`, after it.
    [[noreturn]] void misplaced(bool after) {
        const qsizetype start = pos_;
        if (at("<!DOCTYPE"))
            fail(start, Message(u"a document type is allowed only before the root element"));
        if (at("</"))
            fail(start, after ? Message(u"an end tag after the root element")
                              : Message(u"an end tag before the root element"));
        if (data_[pos_] == '<')
            fail(start, after ? Message(u"the file holds a second root element")
                              : Message(u"markup that is not allowed before the root element"));
        take_char(); // a character XML refuses is named as such
        fail(start, after ? Message(u"text is not allowed after the root element")
                          : Message(u"text is not allowed before the root element"));
    }

    // The root element and everything in it.
    void element_tree() {
        start_tag();
        while (!open_.empty()) {
            text();
            if (at_end())
                fail(pos_, Message(u"the file ends before the end tag of %1",
                                   text_at(open_.back().name, open_.back().length)));
            if (at("</"))
                end_tag();
            else if (at("<!--"))
                comment();
            else if (at("<![CDATA["))
                cdata();
            else if (at("<?"))
                instruction();
            else if (at("<!"))
                fail(pos_, Message(u"markup that is not allowed inside an element"));
            else
                start_tag();
        }
    }

    void start_tag() {
        if (!open_.empty())
            open_.back().has_elements = true;
        ++pos_;
        const qsizetype name = pos_;
        // The column before the name is taken, whose own characters beyond ASCII are no
        // part of what stands before it on the line.
        const int column = static_cast<int>(name - line_start_ - continuations_) + 1;
        const qsizetype length = expect_qualified_name(u"after '<'");
        elements_.push_back({name, {line_, column}});
        count_node();
        attributes_.clear();
        seen_ = 0;
        for (;;) {
            const bool blank = take_blanks();
            if (at_end())
                fail(pos_,
                     Message(u"the file ends inside the start tag of %1", text_at(name, length)));
            if (data_[pos_] == '>') {
                ++pos_;
                open_.push_back({name, length, 0, static_cast<qsizetype>(elements_.size()) - 1,
                                 pending_blanks_.size()});
                return;
            }
            if (at("/>")) {
                pos_ += 2;
                return;
            }
            if (!blank)
                fail(pos_, Message(u"a blank must come before each attribute of %1",
                                   text_at(name, length)));
            attribute();
        }
    }

    void attribute() {
        const qsizetype name = pos_;
        const qsizetype length = expect_qualified_name(u"for an attribute");
        if (static_cast<qint64>(attributes_.size()) >= limits_.attributes_per_element)
            fail(name,
                 Message(
                     u"the element has more than %1 attributes, the most that is read in this file",
                     limits_.attributes_per_element));
        if (!remember_attribute({name, length}))
            fail(name,
                 Message(u"the attribute %1 is repeated in one element", text_at(name, length)));
        count_node();
        take_blanks();
        expect('=', u"'=' after an attribute name");
        take_blanks();
        if (at_end() || (data_[pos_] != '"' && data_[pos_] != '\''))
            fail(pos_,
                 Message(u"the value of the attribute %1 must be quoted", text_at(name, length)));
        attribute_value();
    }

    // 3.1 and 3.3.3: no '<', references as in text; every character counts as read, a line
    // end CR LF as one.
    // A repeated name is looked for only among the names whose hash bit is already set in
    // the element's mask, so that each name costs a hash, not a comparison with each other.
    bool remember_attribute(Attribute_Name attribute) {
        // The first and last eight bytes (names are short) and the length, mixed.
        const unsigned char* name = data_ + attribute.name;
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        if (attribute.length >= 8) {
            std::memcpy(&head, name, 8);
            std::memcpy(&tail, name + attribute.length - 8, 8);
        } else if (size_ - attribute.name >= 8) {
            // The eight bytes from the name on, those past it masked off: no loop to
            // mispredict at each name's end.
            std::memcpy(&head, name, 8);
            if constexpr (std::endian::native == std::endian::big)
                head = __builtin_bswap64(head);
            head &= (std::uint64_t(1) << (8 * attribute.length)) - 1;
        } else {
            for (qsizetype i = 0; i < attribute.length; ++i)
                head |= std::uint64_t(name[i]) << (8 * i); // as the masked load packs them
        }
        const std::uint64_t hash =
            ((head ^ (tail * 0xC2B2AE3D27D4EB4FULL) ^ std::uint64_t(attribute.length)) *
             0x9E3779B97F4A7C15ULL) >>
            32;
        attribute.hash = static_cast<std::uint32_t>(hash);
        const std::uint64_t bit = std::uint64_t(1) << (hash >> 26);
        if ((seen_ & bit) != 0) {
            for (const Attribute_Name& other : attributes_) {
                if (other.hash == attribute.hash && other.length == attribute.length &&
                    std::memcmp(data_ + other.name, name, std::size_t(attribute.length)) == 0)
                    return false;
            }
        }
        seen_ |= bit;
        attributes_.push_back(attribute);
        return true;
    }

    void attribute_value() {
        const unsigned char quote = data_[pos_++];
        const Stops& table = quote == '"' ? double_quoted_stops : single_quoted_stops;
        qint64 characters = 0;
        for (;;) {
            const qsizetype start = pos_;
            count_value(characters, take_plain(table), start);
            if (at_end())
                fail(pos_, Message(u"the file ends inside an attribute value"));
            const unsigned char b = data_[pos_];
            if (b == quote) {
                ++pos_;
                return;
            }
            if (b == '<')
                fail(pos_, Message(u"'<' is not allowed in an attribute value"));
            const qsizetype here = pos_;
            if (b == '&')
                reference();
            else if (take_char() == '\r')
                take_lf_after_cr();
            count_value(characters, 1, here);
        }
    }

    // Character data: its characters count towards the element's text. A piece of blanks
    // alone between markup, which the parser drops, is text only in an element that holds
    // other data (blank_piece).
    void text() {
        Open_Element& element = open_.back();
        const qsizetype piece = pos_;
        qint64 blanks = 0;
        bool kept = false; // the piece holds more than blanks
        for (;;) {
            const qsizetype start = pos_;
            const qsizetype plain = take_plain(text_stops);
            if (plain > 0)
                keep_text(element, kept, blanks, plain, start);
            if (at_end() || data_[pos_] == '<') {
                if (!kept && blanks > 0)
                    blank_piece(element, piece, blanks);
                return;
            }
            const qsizetype here = pos_;
            const unsigned char b = data_[pos_];
            if (b == '&') {
                reference();
                keep_text(element, kept, blanks, 1, here);
            } else if (b == ']') {
                if (at("]]>"))
                    fail(pos_, Message(u"\"]]>\" is not allowed in text"));
                ++pos_;
                keep_text(element, kept, blanks, 1, here);
            } else {
                const char32_t c = take_char();
                if (c == '\r')
                    take_lf_after_cr();
                if (is_blank(static_cast<unsigned char>(c < 0x80 ? c : 0)) && !kept)
                    ++blanks;
                else
                    keep_text(element, kept, blanks, 1, here);
            }
        }
    }

    void keep_text(Open_Element& element, bool& kept, qint64& blanks, qsizetype characters,
                   qsizetype at) {
        if (!kept) {
            kept = true;
            has_data(element);
            count_node();
            count_value(element.text_characters, blanks, at - blanks);
            blanks = 0;
        }
        count_value(element.text_characters, characters, at);
    }

    // A piece of blanks alone between markup: part of the element's text where the element
    // holds other character data (text or a CDATA section), else layout between markup that
    // reads as no text. Which of the two is known at the element's first other data, or at
    // its end; until then the piece waits.
    void blank_piece(Open_Element& element, qsizetype offset, qint64 characters) {
        if (element.has_data)
            keep_blank_piece(element, offset, characters);
        else
            pending_blanks_.push_back(offset);
    }

    void keep_blank_piece(Open_Element& element, qsizetype offset, qint64 characters) {
        count_node();
        count_value(element.text_characters, characters, offset);
        blank_texts_.push_back({element.index, offset});
    }

    // The element's first character data beyond blanks: its blank pieces so far are text.
    void has_data(Open_Element& element) {
        if (element.has_data)
            return;
        element.has_data = true;
        for (std::size_t i = element.pending_from; i < pending_blanks_.size(); ++i) {
            const qsizetype offset = pending_blanks_[i];
            keep_blank_piece(element, offset, blank_characters(offset));
        }
        pending_blanks_.resize(element.pending_from);
    }

    // The characters of the blanks from `offset`, a line end CR LF as one.
    qint64 blank_characters(qsizetype offset) const {
        qint64 characters = 0;
        for (qsizetype i = offset; i < size_ && is_blank(data_[i]); ++i)
            characters += data_[i] == '\n' && i > offset && data_[i - 1] == '\r' ? 0 : 1;
        return characters;
    }

    void end_tag() {
        const qsizetype start = pos_;
        pos_ += 2;
        const qsizetype name = pos_;
        const qsizetype length = expect_name(u"after '</'");
        const Open_Element& open = open_.back();
        if (length != open.length ||
            std::memcmp(data_ + name, data_ + open.name, std::size_t(length)) != 0)
            fail(start, Message(u"the end tag %1 does not match the start tag %2",
                                text_at(name, length), text_at(open.name, open.length)));
        take_blanks();
        expect('>', u"'>' to end the end tag");
        // Blanks are layout only between child elements: in an element without any they
        // are its value, as a hand-written <a> </a> means.
        if (!open.has_elements)
            has_data(open_.back());
        pending_blanks_.resize(open.pending_from); // layout, in an element of no other data
        open_.pop_back();
    }

    // 4.1: the five predefined entities, and references to characters XML allows.
    void reference() {
        const qsizetype start = pos_++;
        if (!at_end() && data_[pos_] == '#') {
            ++pos_;
            const bool hex = !at_end() && data_[pos_] == 'x';
            pos_ += hex ? 1 : 0;
            char32_t value = 0;
            const qsizetype digits = pos_;
            for (; !at_end(); ++pos_) {
                const unsigned char b = data_[pos_];
                int digit = -1;
                if (b >= '0' && b <= '9')
                    digit = b - '0';
                else if (hex && b >= 'a' && b <= 'f')
                    digit = b - 'a' + 10;
                else if (hex && b >= 'A' && b <= 'F')
                    digit = b - 'A' + 10;
                if (digit < 0)
                    break;
                value = std::min<char32_t>(value * (hex ? 16 : 10) + char32_t(digit), 0x110000);
            }
            if (pos_ == digits || at_end() || data_[pos_] != ';')
                fail(start, Message(u"a character reference must be &#digits; or &#xhex-digits;"));
            ++pos_;
            if (!is_xml_char(value))
                fail(start, Message(u"the reference %1 names a character that XML does not allow",
                                    text_at(start, pos_ - start)));
            return;
        }
        const qsizetype name = pos_;
        const qsizetype length = take_name();
        if (length == 0 || at_end() || data_[pos_] != ';')
            fail(start,
                 Message(u"'&' must start a reference (the character itself is written &amp;)"));
        ++pos_;
        static constexpr const char* predefined[] = {"lt", "gt", "amp", "apos", "quot"};
        for (const char* entity : predefined) {
            if (std::strlen(entity) == std::size_t(length) &&
                std::memcmp(data_ + name, entity, std::size_t(length)) == 0)
                return;
        }
        fail(start, Message(u"the entity &%1; is not declared", text_at(name, length)));
    }

    // 2.5: no "--" inside, and no '-' just before the end.
    void comment() {
        const qsizetype start = pos_;
        pos_ += 4;
        count_node();
        for (;;) {
            take_plain(comment_stops);
            if (at_end())
                fail(start, Message(u"the comment is not closed"));
            if (at("--")) {
                if (!at("-->"))
                    fail(pos_, Message(u"\"--\" is not allowed inside a comment"));
                pos_ += 3;
                return;
            }
            take_char();
        }
    }

    // 2.6: a name that is not "xml" in any case, then a blank and anything up to "?>".
    void instruction() {
        const qsizetype start = pos_;
        pos_ += 2;
        const qsizetype name = pos_;
        const qsizetype length = expect_name(u"after '<?'");
        if (length == 3 &&
            text_at(name, 3).compare(QStringLiteral("xml"), Qt::CaseInsensitive) == 0)
            fail(start,
                 Message(u"an XML declaration is allowed only at the very start of the file"));
        // Namespaces in XML 1.0, 7: no colon in an instruction's name.
        if (std::memchr(data_ + name, ':', std::size_t(length)) != nullptr)
            fail(start, Message(u"the name of a processing instruction may not hold ':'"));
        if (!take_blanks() && !at("?>")) {
            if (!at_end())
                take_char();
            fail(name + length,
                 Message(u"a blank must follow the name of a processing instruction"));
        }
        for (;;) {
            take_plain(instruction_stops);
            if (at_end())
                fail(start, Message(u"the processing instruction is not closed"));
            if (at("?>")) {
                pos_ += 2;
                return;
            }
            take_char();
        }
    }

    void cdata() {
        const qsizetype start = pos_;
        pos_ += 9;
        has_data(open_.back());
        count_node();
        for (;;) {
            const qsizetype from = pos_;
            count_value(open_.back().text_characters, take_plain(cdata_stops), from);
            if (at_end())
                fail(start, Message(u"the CDATA section is not closed"));
            if (at("]]>")) {
                pos_ += 3;
                return;
            }
            const qsizetype here = pos_;
            if (take_char() == '\r')
                take_lf_after_cr();
            count_value(open_.back().text_characters, 1, here);
        }
    }

    // 2.8: '<!DOCTYPE' name, an external identifier, an internal subset. A subset that
    // declares entities or default attributes would change what the document says, and
    // is never read, so it is refused.
    void doctype() {
        pos_ += 9;
        if (!take_blanks())
            fail(pos_, Message(u"a blank must follow <!DOCTYPE"));
        expect_qualified_name(u"for the document type");
        const bool blank = take_blanks();
        if (blank && (at("SYSTEM") || at("PUBLIC"))) {
            external_id(false);
            take_blanks();
        }
        if (!at_end() && data_[pos_] == '[') {
            ++pos_;
            internal_subset();
            take_blanks();
        }
        expect('>', u"'>' to end the document type");
    }

    // 4.2.2: SYSTEM and a system literal, or PUBLIC, a public identifier and, unless
    // `system_optional` (a notation), a system literal.
    void external_id(bool system_optional) {
        const bool pub = at("PUBLIC");
        pos_ += 6;
        if (!take_blanks())
            fail(pos_, Message(u"a blank must follow SYSTEM or PUBLIC"));
        literal(pub);
        if (!pub)
            return;
        const qsizetype before = pos_;
        const bool blank = take_blanks();
        if (system_optional && (at_end() || (data_[pos_] != '"' && data_[pos_] != '\''))) {
            pos_ = before;
            return;
        }
        if (!blank)
            fail(pos_, Message(u"a blank must come before the system identifier"));
        literal(false);
    }

    // A quoted literal; a public identifier holds only the characters 2.3 allows it.
    void literal(bool public_id) {
        if (at_end() || (data_[pos_] != '"' && data_[pos_] != '\''))
            fail(pos_, Message(u"a quoted identifier is expected"));
        const unsigned char quote = data_[pos_++];
        while (!at_end() && data_[pos_] != quote) {
            const unsigned char b = data_[pos_];
            const bool pubid = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') ||
                               (b >= '0' && b <= '9') || is_blank(b) ||
                               std::strchr("-'()+,./:=?;!*#@$_%", b) != nullptr;
            if (public_id && (!pubid || b == '\t' || b == 0))
                fail(pos_, Message(u"a public identifier may not hold this character"));
            // A system identifier is a URI reference, which never holds '<'.
            if (b == '<')
                fail(pos_, Message(u"an identifier may not hold '<'"));
            take_char();
        }
        if (at_end())
            fail(pos_, Message(u"the file ends inside the document type"));
        ++pos_;
    }

    void internal_subset() {
        for (;;) {
            take_blanks();
            if (at_end())
                fail(pos_, Message(u"the file ends inside the document type"));
            if (data_[pos_] == ']') {
                ++pos_;
                return;
            }
            if (at("<!ENTITY"))
                fail(pos_, Message(u"the document type declares an entity, which this program does "
                                   u"not expand"));
            if (at("<!--")) {
                comment();
            } else if (at("<?")) {
                instruction();
            } else if (at("<!ELEMENT")) {
                element_declaration();
            } else if (at("<!ATTLIST")) {
                attribute_list_declaration();
            } else if (at("<!NOTATION")) {
                notation_declaration();
            } else if (data_[pos_] == '%') {
                fail(pos_, Message(u"the document type refers to a parameter entity, which this "
                                   u"program does not read"));
            } else {
                take_char();
                fail(pos_ - 1,
                     Message(u"the document type holds something that is no declaration"));
            }
        }
    }

    // 3.2: '<!ELEMENT' name, then EMPTY, ANY, mixed content or a content model.
    void element_declaration() {
        pos_ += 9;
        if (!take_blanks())
            fail(pos_, Message(u"a blank must follow <!ELEMENT"));
        expect_qualified_name(u"for the declared element");
        if (!take_blanks())
            fail(pos_, Message(u"a blank must follow the declared element's name"));
        if (at("EMPTY") || at("ANY"))
            pos_ += at("ANY") ? 3 : 5;
        else
            content_model();
        take_blanks();
        expect('>', u"'>' to end the element declaration");
    }

    // 3.2.1 and 3.2.2, with the groups on a stack of their own rather than the call stack:
    // each group's separator, '|' or ',', once it has one.
    void content_model() {
        expect('(', u"'(', EMPTY or ANY");
        take_blanks();
        if (at("#PCDATA")) {
            pos_ += 7;
            bool names = false;
            for (take_blanks(); !at_end() && data_[pos_] == '|'; take_blanks()) {
                ++pos_;
                take_blanks();
                expect_qualified_name(u"in the mixed content");
                names = true;
            }
            expect(')', u"')' to end the mixed content");
            if (names)
                expect('*', u"'*' after mixed content with names");
            else if (!at_end() && data_[pos_] == '*')
                ++pos_;
            return;
        }
        std::vector<unsigned char> groups{0};
        for (;;) {
            take_blanks();
            if (!at_end() && data_[pos_] == '(') {
                ++pos_;
                groups.push_back(0);
                continue;
            }
            expect_qualified_name(u"in the content model");
            take_occurrence();
            for (;;) { // after a particle: a separator, or the end of groups
                take_blanks();
                if (at_end())
                    fail(pos_, Message(u"the file ends inside the document type"));
                const unsigned char b = data_[pos_];
                if (b == '|' || b == ',') {
                    if (groups.back() != 0 && groups.back() != b)
                        fail(pos_, Message(u"a content model group mixes '|' and ','"));
                    groups.back() = b;
                    ++pos_;
                    break;
                }
                expect(')', u"')', '|' or ',' in the content model");
                groups.pop_back();
                take_occurrence();
                if (groups.empty())
                    return;
            }
        }
    }

    void take_occurrence() {
        if (!at_end() && (data_[pos_] == '?' || data_[pos_] == '*' || data_[pos_] == '+'))
            ++pos_;
    }

    // 3.3: '<!ATTLIST' name, then attribute definitions: name, type and default. A default
    // value, #FIXED or not, would add the attribute where the document leaves it out, and a
    // type other than CDATA would change how its values read (3.3.3: blanks trimmed and
    // joined); this program applies neither, so both are refused. #REQUIRED and #IMPLIED
    // with the type CDATA, and a list of no definitions, change nothing the document says.
    void attribute_list_declaration() {
        const qsizetype start = pos_;
        pos_ += 9;
        if (!take_blanks())
            fail(pos_, Message(u"a blank must follow <!ATTLIST"));
        expect_qualified_name(u"for the element whose attributes are declared");
        for (;;) {
            const bool blank = take_blanks();
            if (!at_end() && data_[pos_] == '>') {
                ++pos_;
                return;
            }
            if (!blank) // neither '>' nor a blank: refused as one or the other
                expect('>', u"'>' or a blank in the attribute list declaration");
            const qsizetype name = pos_;
            const qsizetype length = expect_qualified_name(u"for the declared attribute");
            if (!take_blanks())
                fail(pos_, Message(u"a blank must follow the declared attribute's name"));
            const qsizetype type = pos_;
            const bool character_data = attribute_type();
            if (!take_blanks())
                fail(pos_, Message(u"a blank must follow the attribute type"));
            if (at("#FIXED") || (!at_end() && (data_[pos_] == '"' || data_[pos_] == '\'')))
                fail(start, Message(u"the document type declares attributes, whose "
                                    u"defaults this program does not apply"));
            if (at("#REQUIRED"))
                pos_ += 9;
            else if (at("#IMPLIED"))
                pos_ += 8;
            else
                fail(pos_, Message(u"#REQUIRED, #IMPLIED, #FIXED or a default value is "
                                   u"expected"));
            if (is_name_char_at(pos_))
                fail(pos_, Message(u"a blank must follow the attribute default"));
            if (!character_data)
                fail(type,
                     Message(u"the document type gives the attribute %1 a type other than CDATA, "
                             u"whose values this program does not trim as XML reads them",
                             text_at(name, length)));
        }
    }

    // 3.3.1: CDATA, a tokenized type or an enumeration; true for CDATA.
    bool attribute_type() {
        if (!at_end() && data_[pos_] == '(') {
            name_group(false);
            return false;
        }
        const qsizetype keyword = pos_;
        const qsizetype length = take_name();
        const QString type = text_at(keyword, length);
        if (type == QStringLiteral("CDATA"))
            return true;
        if (type == QStringLiteral("NOTATION")) {
            if (!take_blanks())
                fail(pos_, Message(u"a blank must follow NOTATION"));
            name_group(true);
            return false;
        }
        static constexpr const char* tokenized[] = {"ID",       "IDREF",   "IDREFS",  "ENTITY",
                                                    "ENTITIES", "NMTOKEN", "NMTOKENS"};
        for (const char* name : tokenized) {
            if (type == QLatin1String(name))
                return false;
        }
        fail(keyword, Message(u"an attribute type is expected"));
    }

    // '(' names or name tokens apart by '|' ')', of an enumerated attribute type.
    void name_group(bool names) {
        expect('(', u"'('");
        for (;;) {
            take_blanks();
            if (names)
                expect_name(u"in the notation type");
            else if (take_name_token() == 0)
                fail(pos_, Message(u"a name token is expected in the enumeration"));
            take_blanks();
            if (!at_end() && data_[pos_] == '|') {
                ++pos_;
                continue;
            }
            expect(')', u"')' or '|' in the enumeration");
            return;
        }
    }

    // 2.3: Nmtoken, NameChar one or more times; its length in bytes.
    qsizetype take_name_token() {
        const qsizetype start = pos_;
        while (is_name_char_at(pos_)) {
            if (data_[pos_] < 0x80) {
                ++pos_;
                continue;
            }
            char32_t c = 0;
            const int length = utf8_sequence(data_ + pos_, data_ + size_, c);
            pos_ += length;
            continuations_ += length - 1;
        }
        return pos_ - start;
    }

    // 4.7: '<!NOTATION' name, then an external or a public identifier.
    void notation_declaration() {
        pos_ += 10;
        if (!take_blanks())
            fail(pos_, Message(u"a blank must follow <!NOTATION"));
        const qsizetype name = pos_;
        const qsizetype length = expect_name(u"for the notation");
        if (std::memchr(data_ + name, ':', std::size_t(length)) != nullptr)
            fail(name, Message(u"the name of a notation may not hold ':'"));
        if (!take_blanks() || !(at("SYSTEM") || at("PUBLIC")))
            fail(pos_, Message(u"a notation needs SYSTEM or PUBLIC after a blank"));
        external_id(true);
        take_blanks();
        expect('>', u"'>' to end the notation declaration");
    }

    // More characters of one value; past the limit, refused at the first one over.
    // `at` is where the `more` characters start, one byte each where there are several.
    void count_value(qint64& count, qint64 more, qsizetype at) {
        const qint64 before = count;
        count += more;
        if (count > limits_.value_characters)
            fail(at + std::max<qint64>(0, limits_.value_characters - before),
                 Message(u"a value of more than %1 characters, the most that is read in this file",
                         limits_.value_characters));
    }

    void count_node() {
        if (++nodes_ > limits_.nodes)
            fail(pos_, Message(u"the file holds more than %1 elements, attributes, texts and "
                               u"comments, the most that is read of it",
                               limits_.nodes));
    }

    Message not_utf8_message() const {
        const QString byte = hex_digits(data_[pos_], 2);
        if (encoding_declared_)
            return Message(u"the byte %1 is not valid UTF-8, the encoding the file declares", byte);
        return Message(u"the byte %1 is not valid UTF-8, the encoding of a file that declares none",
                       byte);
    }

    const unsigned char* data_;
    qsizetype size_;
    const Xml_Limits& limits_;
    bool encoding_declared_;
    std::vector<Element_Place>& elements_;
    std::vector<Blank_Text>& blank_texts_;
    // The place of what the scan takes, kept as it goes: every line end and every byte
    // that continues a UTF-8 sequence passes through take_char, take_name or take_blanks.
    int line_ = 1;
    qsizetype line_start_;
    qsizetype continuations_ = 0; // since the start of the line

    qsizetype pos_ = 0;
    qint64 nodes_ = 0;
    std::vector<Open_Element> open_;
    std::vector<qsizetype> pending_blanks_;  // blank pieces of open elements that hold no data
    std::vector<Attribute_Name> attributes_; // of the element being read

    std::uint64_t seen_ = 0; // hash bits of its names
};

} // namespace

Text_Place place_in_text(const QByteArray& utf8, qsizetype offset) {
    return place_at(reinterpret_cast<const unsigned char*>(utf8.constData()),
                    after_byte_order_mark(utf8), std::min(offset, utf8.size()));
}

std::optional<File_Error> scan_xml_text(const QByteArray& utf8, const Xml_Limits& limits,
                                        const QString& file, bool encoding_declared,
                                        Xml_Scan& scan) {
    scan.elements.clear();
    scan.blank_texts.clear();
    try {
        Scanner(utf8, limits, encoding_declared, scan).run();
    } catch (const Fault& fault) {
        const Text_Place place = place_in_text(utf8, fault.offset);
        return File_Error{
            .file = file, .line = place.line, .column = place.column, .message = fault.message};
    }
    return std::nullopt;
}

} // namespace platform
