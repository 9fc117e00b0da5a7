#include "xml_scan.h"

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

// One pass over the text: characters, places, and just enough of the markup to count
// elements, attributes, texts and comments (the parser checks the markup itself).
class Scanner {
public:
    Scanner(const QByteArray& text, const Xml_Limits& limits, const QString& file,
            bool encoding_declared, std::vector<Element_Place>& elements)
        : data_(reinterpret_cast<const unsigned char*>(text.constData())), size_(text.size()),
          limits_(limits), file_(file), encoding_declared_(encoding_declared), elements_(elements) {
    }

    std::optional<File_Error> run() {
        pos_ = size_ >= 3 && std::memcmp(data_, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
        while (pos_ < size_) {
            char32_t c = data_[pos_];
            int length = 1;
            if (c >= 0x80) {
                length = utf8_sequence(data_ + pos_, data_ + size_, c);
                if (length == 0)
                    return error(not_utf8_message());
            }
            if (!is_xml_char(c))
                return error(QStringLiteral("the character U+%1 is not allowed in XML")
                                 .arg(hex_digits(c, 4)));
            skip_ = 0;
            if (auto fault = markup(c))
                return fault;
            step(c, length);
            // What `markup` took as one token is plain ASCII on one line.
            pos_ += skip_;
            place_.column += static_cast<int>(skip_);
        }
        return std::nullopt;
    }

private:
    enum class Mode {
        Content,
        Start_Tag,
        Attribute_Value,
        End_Tag,
        Comment,
        CData,
        Instruction,
        Doctype,
        Doctype_Comment,
        Doctype_Instruction,
    };

    bool at(const char* literal) const {
        const auto n = static_cast<qsizetype>(std::strlen(literal));
        return size_ - pos_ >= n && std::memcmp(data_ + pos_, literal, std::size_t(n)) == 0;
    }

    // Takes the rest of `literal`, which starts at the current character, as one token.
    bool take(const char* literal) {
        if (!at(literal))
            return false;
        skip_ = static_cast<qsizetype>(std::strlen(literal)) - 1;
        return true;
    }

    void step(char32_t c, int length) {
        pos_ += length;
        if (c == u'\r') {
            ++place_.line;
            place_.column = 1;
        } else if (c == u'\n') {
            if (!after_cr_) {
                ++place_.line;
                place_.column = 1;
            }
        } else {
            ++place_.column;
        }
        after_cr_ = c == u'\r';
    }

    std::optional<File_Error> markup(char32_t c) {
        switch (mode_) {
        case Mode::Content:
            return content(c);
        case Mode::Start_Tag:
            return start_tag(c);
        case Mode::Attribute_Value:
            if (c == quote_) {
                mode_ = Mode::Start_Tag;
                break;
            }
            return count_value_character();
        case Mode::End_Tag:
            if (c == u'>')
                mode_ = Mode::Content;
            break;
        case Mode::Comment:
            if (take("-->"))
                mode_ = Mode::Content;
            break;
        case Mode::CData:
            if (take("]]>")) {
                mode_ = Mode::Content;
                break;
            }
            return count_value_character();
        case Mode::Instruction:
            if (take("?>"))
                mode_ = Mode::Content;
            break;
        case Mode::Doctype:
            return doctype(c);
        case Mode::Doctype_Comment:
            if (take("-->"))
                mode_ = Mode::Doctype;
            break;
        case Mode::Doctype_Instruction:
            if (take("?>"))
                mode_ = Mode::Doctype;
            break;
        }
        return std::nullopt;
    }

    std::optional<File_Error> content(char32_t c) {
        if (c != u'<') {
            if (auto fault = count_value_character())
                return fault;
            const bool blank = c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
            if (blank || in_text_)
                return std::nullopt;
            in_text_ = true;
            return count_node();
        }
        in_text_ = false;
        value_characters_ = 0;
        if (take("<!--")) {
            mode_ = Mode::Comment;
            return count_node();
        }
        if (take("<![CDATA[")) {
            mode_ = Mode::CData;
            return count_node();
        }
        if (take("<!")) {
            mode_ = Mode::Doctype;
            depth_ = 0;
            quote_ = 0;
        } else if (take("<?")) {
            mode_ = Mode::Instruction;
        } else if (take("</")) {
            mode_ = Mode::End_Tag;
        } else {
            mode_ = Mode::Start_Tag;
            attributes_ = 0;
            elements_.push_back({pos_ + 1, {place_.line, place_.column + 1}});
            return count_node();
        }
        return std::nullopt;
    }

    std::optional<File_Error> start_tag(char32_t c) {
        if (c == u'"' || c == u'\'') {
            quote_ = c;
            mode_ = Mode::Attribute_Value;
            value_characters_ = 0;
        } else if (c == u'=') {
            if (auto fault = count_one(attributes_, limits_.attributes_per_element,
                                       "the element has more than %1 attributes, the most that "
                                       "is read in this file"))
                return fault;
            return count_node();
        } else if (c == u'>') {
            mode_ = Mode::Content;
        }
        return std::nullopt;
    }

    std::optional<File_Error> doctype(char32_t c) {
        if (quote_ != 0) {
            if (c == quote_)
                quote_ = 0;
        } else if (c == u'"' || c == u'\'') {
            quote_ = c;
        } else if (at("<!ENTITY")) {
            return error(QStringLiteral(
                "the document type declares an entity, which this program does not expand"));
        } else if (at("<!ATTLIST")) {
            return error(QStringLiteral("the document type declares attributes, whose "
                                        "defaults this program does not apply"));
        } else if (take("<!--")) {
            mode_ = Mode::Doctype_Comment;
        } else if (take("<?")) {
            mode_ = Mode::Doctype_Instruction;
        } else if (c == u'[') {
            ++depth_;
        } else if (c == u']') {
            --depth_;
        } else if (c == u'>' && depth_ <= 0) {
            mode_ = Mode::Content;
        }
        return std::nullopt;
    }

    // One more of what `count` counts; past `most`, refused in the words of `message`.
    std::optional<File_Error> count_one(qint64& count, qint64 most, const char* message) {
        if (++count <= most)
            return std::nullopt;
        return error(QString::fromLatin1(message).arg(most));
    }

    std::optional<File_Error> count_node() {
        return count_one(nodes_, limits_.nodes,
                         "the file holds more than %1 elements, attributes, texts and comments, "
                         "the most that is read of it");
    }

    // A value's characters as they stand in the file (a reference counts its own), which is
    // no fewer than the value has.
    std::optional<File_Error> count_value_character() {
        return count_one(value_characters_, limits_.value_characters,
                         "a value of more than %1 characters, the most that is read in this file");
    }

    QString not_utf8_message() const {
        const QString byte = hex_digits(data_[pos_], 2);
        if (encoding_declared_)
            return QStringLiteral("the byte %1 is not valid UTF-8, the encoding the file "
                                  "declares")
                .arg(byte);
        return QStringLiteral("the byte %1 is not valid UTF-8, the encoding of a file that "
                              "declares none")
            .arg(byte);
    }

    File_Error error(const QString& message) const {
        return File_Error{
            .file = file_, .line = place_.line, .column = place_.column, .message = message};
    }

    const unsigned char* data_;
    qsizetype size_;
    const Xml_Limits& limits_;
    const QString& file_;
    bool encoding_declared_;
    std::vector<Element_Place>& elements_;

    qsizetype pos_ = 0;
    qsizetype skip_ = 0;
    Text_Place place_;
    bool after_cr_ = false;
    Mode mode_ = Mode::Content;
    char32_t quote_ = 0;
    int depth_ = 0;
    bool in_text_ = false;
    qint64 attributes_ = 0;
    qint64 value_characters_ = 0;
    qint64 nodes_ = 0;
};

} // namespace

Text_Place place_in_text(const QByteArray& utf8, qsizetype offset) {
    Text_Place place;
    const qsizetype end = std::min(offset, utf8.size());
    bool after_cr = false;
    for (qsizetype i = after_byte_order_mark(utf8); i < end; ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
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

std::optional<File_Error> scan_xml_text(const QByteArray& utf8, const Xml_Limits& limits,
                                        const QString& file, bool encoding_declared,
                                        std::vector<Element_Place>& elements) {
    elements.clear();
    return Scanner(utf8, limits, file, encoding_declared, elements).run();
}

} // namespace platform
