/*
 * Judges whether text can be stored in XML 1.0 and finds the first place of a pugixml tree that
 * cannot. The tests on strings rest on first_non_xml_char(), which steps over UTF-16 surrogate
 * pairs; the worded reason is built from the character it returns. Values from a tree are decoded
 * from UTF-8 first and then put to the same test, with comments held to a further rule. The walk
 * ends at the first fault, which the walker keeps for its caller.
 */
#include "xml_text.h"

#include "platform/text_codec.h"

#include <QStringDecoder>

namespace platform {
namespace {

struct Unsavable {
    QString element;
    QString attribute;
    Message message;
};

// Why a value read from a document cannot be saved, or nullopt.
std::optional<Message> value_fault(const char* value) {
    // The decoder does its work when the result is turned into a QString, so hasError() may be
    // asked only after that. A bad byte would otherwise pass as a replacement character, which is
    // a valid Char.
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8(QByteArrayView(value));
    if (utf8.hasError())
        return Message(u"the text is not UTF-8");
    if (auto reason = non_xml_text_reason(text))
        return Message(u"the text %1", *reason);
    return std::nullopt;
}

std::optional<Message> comment_fault(const char* value) {
    if (auto fault = value_fault(value))
        return fault;
    const std::string_view text(value);
    // The empty test comes first because back() needs a character. A last "-" would run into the
    // closing mark: "a-" would be written as "<!--a--->".
    if (text.find("--") != std::string_view::npos || (!text.empty() && text.back() == '-'))
        return Message(u"a comment may not hold \"--\" or end in \"-\"");
    return std::nullopt;
}

class Text_Walker final : public pugi::xml_tree_walker {
public:
    bool for_each(pugi::xml_node& node) override {
        switch (node.type()) {
        case pugi::node_element:
            for (const pugi::xml_attribute& attribute : node.attributes()) {
                if (auto fault = value_fault(attribute.value())) {
                    found = Unsavable{from_utf8(node.name()), from_utf8(attribute.name()), *fault};
                    return false;
                }
            }
            return true;
        case pugi::node_pcdata:
        case pugi::node_cdata:
            return keep_going(node, value_fault(node.value()));
        case pugi::node_comment:
            return keep_going(node, comment_fault(node.value()));
        default:
            return true;
        }
    }

    std::optional<Unsavable> found;

private:
    bool keep_going(const pugi::xml_node& node, std::optional<Message> fault) {
        if (!fault)
            return true;
        // A text or comment has no name of its own, so the element around it is reported and the
        // attribute stays empty.
        found = Unsavable{from_utf8(node.parent().name()), QString(), *fault};
        return false;
    }
};

} // namespace

bool is_xml_char(char32_t code) {
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

std::optional<Non_Xml_Char> first_non_xml_char(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // The bound is tested before the next unit is read, so a high surrogate at the very end is
        // not taken for a pair and is reported below.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i; // a pair: U+10000 to U+10FFFF, all of them Chars
            continue;
        }
        if (!is_xml_char(unit)) // a lone surrogate falls in the gap U+D800 to U+DFFF
            return Non_Xml_Char{i, unit};
    }
    return std::nullopt;
}

bool is_xml_text(QStringView text) {
    return !first_non_xml_char(text).has_value();
}

QString character_name(char32_t code) {
    return QStringLiteral("U+") +
           QStringLiteral("%1").arg(static_cast<uint>(code), 4, 16, QLatin1Char('0')).toUpper();
}

std::optional<Message> non_xml_text_reason(QStringView text) {
    const std::optional<Non_Xml_Char> bad = first_non_xml_char(text);
    if (!bad)
        return std::nullopt;
    return Message(u"holds %1, a character that an XML file cannot carry",
                   character_name(bad->code));
}

std::optional<File_Error> first_unsavable_text(const pugi::xml_node& document,
                                               const QString& file) {
    Text_Walker walker;
    // traverse() leaves out the node it starts from.
    pugi::xml_node start = document;
    if (walker.for_each(start))
        start.traverse(walker);
    if (!walker.found)
        return std::nullopt;
    return File_Error{.file = file,
                      .element = Message::verbatim(walker.found->element),
                      .attribute = walker.found->attribute,
                      .message = walker.found->message};
}

} // namespace platform
