#include "xml_document.h"

#include "platform/file_access.h"
#include "platform/text_codec.h"
#include "platform/xml_encoding.h"
#include "platform/xml_text.h"
#include "platform/xml_writer.h"

#include <algorithm>
#include <new>

namespace platform {
namespace {

constexpr unsigned parse_options = pugi::parse_default | pugi::parse_comments;

std::string to_std(const QString& s) {
    return s.toStdString();
}

// A piece of blanks that belongs to an element's text, as the parser reads text: a line end
// CR LF or CR as LF (2.11).
struct Blank_Value {
    qsizetype element;
    qsizetype offset;
    std::string value;
};

// Taken from the text before the parser, which parses in place, writes into it; in document
// order of their elements, and in each in the order of the text.
std::vector<Blank_Value> blank_values(const QByteArray& text, std::vector<Blank_Text> pieces) {
    std::sort(pieces.begin(), pieces.end(), [](const Blank_Text& a, const Blank_Text& b) {
        return a.element != b.element ? a.element < b.element : a.offset < b.offset;
    });
    std::vector<Blank_Value> out;
    out.reserve(pieces.size());
    for (const Blank_Text& piece : pieces) {
        std::string value;
        for (qsizetype i = piece.offset; i < text.size(); ++i) {
            const char c = text[i];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                break;
            if (c == '\n' && i > piece.offset && text[i - 1] == '\r')
                continue;
            value += c == '\r' ? '\n' : c;
        }
        out.push_back({piece.element, piece.offset, std::move(value)});
    }
    return out;
}

// The parser keeps no text of blanks alone; those that belong to an element's text go back
// into it, each before the first child that follows it in the text. False when there is no
// memory for one of them.
bool insert_blank_texts(const pugi::xml_node& document, const std::vector<Blank_Value>& blanks) {
    auto next = blanks.begin();
    qsizetype index = -1;
    // The elements in document order, as the scan counted them.
    for (pugi::xml_node node = document.first_child(); node && next != blanks.end();) {
        if (node.type() == pugi::node_element && ++index == next->element) {
            pugi::xml_node child = node.first_child();
            for (; next != blanks.end() && next->element == index; ++next) {
                while (child && child.offset_debug() < next->offset)
                    child = child.next_sibling();
                pugi::xml_node text = child ? node.insert_child_before(pugi::node_pcdata, child)
                                            : node.append_child(pugi::node_pcdata);
                if (!text || !text.set_value(next->value.data(), next->value.size()))
                    return false;
            }
        }
        if (node.type() == pugi::node_element && node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && !node.next_sibling())
            node = node.parent();
        if (node)
            node = node.next_sibling();
    }
    return true;
}

File_Error out_of_memory(const QString& file) {
    return File_Error{.file = file,
                      .message = Message(u"there is not enough memory to read the file")};
}

// Memory that runs out while a file is read refuses the file, and the program goes on.
template <class Load>
std::optional<File_Error> refused_where_memory_runs_out(Xml_Document& doc, const QString& file,
                                                        Load load) {
    doc.clear();
    try {
        return load();
    } catch (const std::bad_alloc&) {
        doc.clear();
        return out_of_memory(file);
    }
}

} // namespace

std::optional<File_Error> Xml_Document::load_file(const QString& path, const Xml_Limits& limits) {
    return refused_where_memory_runs_out(*this, path, [&]() -> std::optional<File_Error> {
        QByteArray bytes;
        if (auto error = read_regular_file(path, limits.bytes, bytes))
            return error;
        return load_bytes(std::move(bytes), path, limits);
    });
}

std::optional<File_Error> Xml_Document::load_text(QByteArray bytes, const QString& name,
                                                  const Xml_Limits& limits) {
    return refused_where_memory_runs_out(
        *this, name, [&] { return load_bytes(std::move(bytes), name, limits); });
}

std::optional<File_Error> Xml_Document::load_bytes(QByteArray bytes, const QString& name,
                                                   const Xml_Limits& limits) {
    if (bytes.size() > limits.bytes)
        return file_too_large(name, limits.bytes);
    const Xml_Encoding_Read encoding = to_xml_utf8(bytes, name, limits.text_bytes());
    if (encoding.error)
        return encoding.error;
    Xml_Scan scan;
    if (auto error = scan_xml_text(bytes, limits, name, encoding.declared, scan))
        return error;
    const std::vector<Blank_Value> blanks = blank_values(bytes, std::move(scan.blank_texts));
    // Parsed where it lies: the document's strings point into the text it keeps.
    text_ = std::move(bytes);
    elements_ = std::move(scan.elements);
    const pugi::xml_parse_result result = doc_.load_buffer_inplace(
        text_.data(), static_cast<size_t>(text_.size()), parse_options, pugi::encoding_utf8);
    if (result && insert_blank_texts(doc_, blanks))
        return std::nullopt;
    clear();
    if (result || result.status == pugi::status_out_of_memory)
        return out_of_memory(name);
    // The scan took the text as well-formed, so the parser has no cause to refuse it.
    return File_Error{.file = name,
                      .message = Message(u"the XML parser refused the file: %1",
                                         from_utf8(result.description()))};
}

File_Error Xml_Document::error_at(const pugi::xml_node& node, const QString& file,
                                  const Message& message) const {
    File_Error error{
        .file = file, .element = Message::verbatim(from_utf8(node.name())), .message = message};
    const std::ptrdiff_t offset = node.offset_debug();
    // The element at the node or, for another kind of node, the last one before it.
    const auto after = std::upper_bound(
        elements_.begin(), elements_.end(), offset,
        [](std::ptrdiff_t at, const Element_Place& element) { return at < element.offset; });
    if (offset >= 0 && after != elements_.begin()) {
        error.line = std::prev(after)->place.line;
        error.column = std::prev(after)->place.column;
    }
    return error;
}

QByteArray Xml_Document::to_bytes() const {
    return xml_text_of(doc_);
}

// Never a file that the reader would refuse: a character XML cannot carry, or a value, an
// element or a size beyond the reader's limits, stops the save, naming its element and
// attribute, and the old file stays.
std::optional<File_Error>
Xml_Document::save_checked(const QString& path, const Xml_Limits* limits,
                           std::optional<QFileDevice::Permissions> permissions) const {
    if (auto error = first_unsavable_text(doc_, path))
        return error;
    QByteArray bytes;
    if (!limits)
        bytes = to_bytes();
    else if (auto error = write_xml_text(doc_, *limits, path, bytes))
        return error;
    return save_whole_file(path, bytes, permissions);
}

std::optional<File_Error> Xml_Document::save_file(const QString& path,
                                                  const Xml_Limits& limits) const {
    return save_checked(path, &limits, std::nullopt);
}

std::optional<File_Error> Xml_Document::save_private_file(const QString& path,
                                                          const Xml_Limits& limits) const {
    return save_checked(path, &limits, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

std::optional<File_Error> Xml_Document::save_file(const QString& path) const {
    return save_checked(path, nullptr, std::nullopt);
}

std::optional<File_Error> Xml_Document::save_private_file(const QString& path) const {
    return save_checked(path, nullptr, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void Xml_Document::clear() {
    doc_.reset();
    text_.clear();
    elements_.clear();
}

pugi::xml_node Xml_Document::root() const {
    return doc_.document_element();
}

pugi::xml_node child_element(const pugi::xml_node& parent, const char* name) {
    return parent.child(name);
}

QString element_text(const pugi::xml_node& element) {
    QByteArray text;
    for (const pugi::xml_node& child : element.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += child.value();
    }
    return from_utf8(text);
}

std::optional<QString> child_text(const pugi::xml_node& parent, const char* name) {
    const pugi::xml_node e = parent.child(name);
    if (!e)
        return std::nullopt;
    return element_text(e);
}

pugi::xml_node append_element(pugi::xml_node parent, const char* name) {
    return parent.append_child(name);
}

pugi::xml_node append_text_element(pugi::xml_node parent, const char* name, const QString& text) {
    pugi::xml_node e = parent.append_child(name);
    if (!text.isEmpty())
        e.text().set(to_std(text).c_str());
    return e;
}

void append_comment(pugi::xml_node parent, const QString& text) {
    parent.append_child(pugi::node_comment).set_value(to_std(text).c_str());
}

void append_attribute(pugi::xml_node element, const char* name, const QString& value) {
    element.append_attribute(name).set_value(to_std(value).c_str());
}

QString attribute_text(const pugi::xml_node& element, const char* name) {
    return from_utf8(element.attribute(name).value());
}

} // namespace platform
