/*
 * Serialises a pugixml tree to bytes, either freely or within a reader's limits. Writer walks the
 * tree in a loop without recursion: open() writes a node's start, or the whole of it when it has
 * no children, and the loop adds the end tags while climbing back. Nodes, attributes and
 * characters are counted on the way and the first excess ends the walk, while the byte total is
 * compared once the text is complete. After an error the buffer still holds what was written, so
 * it is of use only when nullopt comes back.
 */
#include "xml_writer.h"

#include "platform/text_codec.h"

#include <cstring>
#include <string_view>

namespace platform {
namespace {

// Characters as the reader counts them: code points of the UTF-8 value.
qint64 characters_of(std::string_view value) {
    // Bytes of the form 10xxxxxx continue a character and are not counted: "é" is C3 A9 and counts
    // as 1.
    qint64 count = 0;
    for (const char c : value)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool only_blanks(std::string_view value) {
    for (const char c : value) {
        if (!is_blank(c))
            return false;
    }
    return true;
}

bool is_text(const pugi::xml_node& node) {
    return node.type() == pugi::node_pcdata;
}

// Texts side by side read back as one: a run of them made of blanks alone is kept by
// writing its first blank as a reference, in the first text of the run that has one.
bool starts_blank_run(const pugi::xml_node& text) {
    if (*text.value() == 0 || !only_blanks(text.value()))
        return false;
    // An earlier text that is not empty settles the matter: either it carries the reference
    // already or the run is not all blanks. Of "", " " and "\n" side by side, the second alone
    // returns true.
    for (pugi::xml_node before = text.previous_sibling(); is_text(before);
         before = before.previous_sibling()) {
        if (*before.value() != 0)
            return false;
    }
    // " " followed by "a" reads back as " a", which is no blank run and needs no reference. A
    // CDATA section or an element ends the run, as does the null node after the last sibling.
    for (pugi::xml_node after = text.next_sibling(); is_text(after); after = after.next_sibling()) {
        if (!only_blanks(after.value()))
            return false;
    }
    return true;
}

// "&#NN;" with at least two digits, as files written before have it.
void append_reference(QByteArray& out, unsigned char c) {
    out += "&#";
    // The digits are worked out for values up to 255: 9 gives "&#09;", 13 gives "&#13;" and 32
    // gives "&#32;".
    if (c >= 100)
        out += static_cast<char>('0' + c / 100);
    out += static_cast<char>('0' + (c / 10) % 10);
    out += static_cast<char>('0' + c % 10);
    out += ';';
}

void append_escaped(QByteArray& out, std::string_view value, bool attribute) {
    // Start of the stretch not yet copied; characters needing no escape are copied in one go. For
    // "a<b" the "<" at 1 appends "a" and "&lt;" and moves this to 2, and the append after the loop
    // adds "b".
    std::size_t plain = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        const char* escape = nullptr;
        bool reference = false;
        // In an attribute a raw TAB or LF would be read as a blank, so both become references
        // there but stay raw in texts. ">" is escaped in texts, where "]]>" is not allowed.
        if (c == '&')
            escape = "&amp;";
        else if (c == '<')
            escape = "&lt;";
        else if (c == '>' && !attribute)
            escape = "&gt;";
        else if (c == '"' && attribute)
            escape = "&quot;";
        else if (c < 0x20 && (attribute || (c != '\n' && c != '\t')))
            reference = true;
        else
            continue;
        out.append(value.data() + plain, static_cast<qsizetype>(i - plain));
        if (reference)
            append_reference(out, c);
        else
            out += escape;
        plain = i + 1;
    }
    out.append(value.data() + plain, static_cast<qsizetype>(value.size() - plain));
}

// Serves one document: the node count is not reset between calls. It keeps a reference to the file
// name, which must outlive it; both callers create and use it within a single expression, so even
// a temporary name lasts.
class Writer {
public:
    Writer(const Xml_Limits* limits, const QString& file) : limits_(limits), file_(file) {}

    // Writes the document into `out`; the first limit it would break stops it.
    std::optional<File_Error> write(const pugi::xml_node& document, QByteArray& out) {
        pugi::xml_node node = document.first_child();
        while (node) {
            if (auto error = open(node, out))
                return error;
            // Goes down under the same condition by which element() leaves the start tag open, so
            // an element ended by "/>" gets no end tag.
            if (node.type() == pugi::node_element && node.first_child()) {
                node = node.first_child();
                continue;
            }
            // Up to the next node, closing the elements left on the way.
            while (!node.next_sibling()) {
                node = node.parent();
                // Climbing as far as the start node ends the walk with no end tag for it. In
                // <a><b/>x</a>, x has no next sibling, so a is closed; a has none either, and the
                // next parent is the document.
                if (!node || node == document)
                    return std::nullopt;
                out += "</";
                out += node.name();
                out += '>';
            }
            node = node.next_sibling();
        }
        return std::nullopt;
    }

private:
    std::optional<File_Error> open(const pugi::xml_node& node, QByteArray& out) {
        switch (node.type()) {
        case pugi::node_element:
            return element(node, out);
        case pugi::node_pcdata:
            if (starts_blank_run(node)) {
                append_reference(out, static_cast<unsigned char>(node.value()[0]));
                append_escaped(out, node.value() + 1, false);
            } else {
                append_escaped(out, node.value(), false);
            }
            return count_node(node);
        case pugi::node_cdata:
            cdata(node.value(), out);
            return count_node(node);
        case pugi::node_comment:
            out += "<!--";
            out += node.value();
            out += "-->";
            return count_node(node);
        case pugi::node_pi:
        case pugi::node_declaration:
            out += "<?";
            out += node.name();
            for (const pugi::xml_attribute& a : node.attributes()) {
                out += ' ';
                out += a.name();
                out += "=\"";
                append_escaped(out, a.value(), true);
                out += '"';
            }
            if (*node.value() != 0) {
                out += ' ';
                out += node.value();
            }
            out += "?>";
            return std::nullopt;
        case pugi::node_doctype:
            out += "<!DOCTYPE ";
            out += node.value();
            out += '>';
            return std::nullopt;
        default:
            return std::nullopt;
        }
    }

    std::optional<File_Error> element(const pugi::xml_node& node, QByteArray& out) {
        if (auto error = count_node(node))
            return error;
        out += '<';
        out += node.name();
        int attributes = 0;
        for (const pugi::xml_attribute& a : node.attributes()) {
            ++attributes;
            if (limits_ && attributes > limits_->attributes_per_element)
                return fault(node, {},
                             Message(u"the element has more than %1 attributes, the most that the "
                                     u"file's reader takes",
                                     limits_->attributes_per_element));
            if (auto error = count_node(node))
                return error;
            if (auto error = check_value(node, from_utf8(a.name()), a.value()))
                return error;
            out += ' ';
            out += a.name();
            out += "=\"";
            append_escaped(out, a.value(), true);
            out += '"';
        }
        if (!node.first_child()) {
            out += "/>";
            return std::nullopt;
        }
        out += '>';
        if (limits_) {
            // Counts direct children, at the start tag and before any of them is written. With a
            // limit of 10, a text of 6 and a CDATA section of 5 characters are refused together.
            qint64 text = 0;
            for (const pugi::xml_node& child : node.children()) {
                if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
                    text += characters_of(child.value());
            }
            if (text > limits_->value_characters)
                return fault(node, {},
                             Message(u"the text has %1 characters, more than the %2 that the "
                                     u"file's reader takes",
                                     text, limits_->value_characters));
        }
        return std::nullopt;
    }

    // "]]>" cannot stand inside a CDATA section: it ends one and a second begins.
    static void cdata(std::string_view value, QByteArray& out) {
        out += "<![CDATA[";
        // The cut falls between "]]" and ">", so neither piece holds the end mark: "a]]>b" becomes
        // "<![CDATA[a]]]]><![CDATA[>b]]>".
        for (std::size_t end = value.find("]]>"); end != std::string_view::npos;
             end = value.find("]]>")) {
            out.append(value.data(), static_cast<qsizetype>(end + 2));
            out += "]]><![CDATA[";
            value.remove_prefix(end + 2);
        }
        out.append(value.data(), static_cast<qsizetype>(value.size()));
        out += "]]>";
    }

    std::optional<File_Error> check_value(const pugi::xml_node& element, const QString& attribute,
                                          const char* value) const {
        if (!limits_)
            return std::nullopt;
        const qint64 characters = characters_of(value);
        if (characters > limits_->value_characters)
            return fault(
                element, attribute,
                Message(
                    u"the value has %1 characters, more than the %2 that the file's reader takes",
                    characters, limits_->value_characters));
        return std::nullopt;
    }

    std::optional<File_Error> count_node(const pugi::xml_node& node) {
        // Without limits nothing is counted. Exactly `nodes` passes and the next one fails;
        // attributes call this too, so <a b="1">x</a> counts as 3.
        if (!limits_ || ++nodes_ <= limits_->nodes)
            return std::nullopt;
        const pugi::xml_node element = node.type() == pugi::node_element ? node : node.parent();
        return fault(element, {},
                     Message(u"the document has more than %1 elements, attributes, texts and "
                             u"comments, the most that the file's reader takes",
                             limits_->nodes));
    }

    File_Error fault(const pugi::xml_node& element, const QString& attribute,
                     const Message& message) const {
        return File_Error{.file = file_,
                          .element = Message::verbatim(from_utf8(element.name())),
                          .attribute = attribute,
                          .message = message};
    }

    // Null switches the limits off.
    const Xml_Limits* limits_;
    const QString& file_;
    qint64 nodes_ = 0;
};

} // namespace

QByteArray xml_text_of(const pugi::xml_node& document) {
    QByteArray out;
    // The result can be dropped: with no limits, none of the checks in Writer can fail.
    Writer(nullptr, QString()).write(document, out);
    return out;
}

std::optional<File_Error> write_xml_text(const pugi::xml_node& document, const Xml_Limits& limits,
                                         const QString& file, QByteArray& out) {
    // Writer appends, so what the caller left in the buffer has to go first.
    out.clear();
    if (auto error = Writer(&limits, file).write(document, out))
        return error;
    if (out.size() > limits.bytes)
        return File_Error{.file = file,
                          .message = Message(
                              u"the file would be %1 bytes, more than the %2 that its reader takes",
                              out.size(), limits.bytes)};
    return std::nullopt;
}

} // namespace platform
