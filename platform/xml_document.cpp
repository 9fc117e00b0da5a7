#include "xml_document.h"

#include "platform/file_access.h"
#include "platform/xml_encoding.h"
#include "platform/xml_text.h"

#include <QBuffer>
#include <QXmlStreamReader>
#include <algorithm>
#include <sstream>

namespace platform {
namespace {

constexpr unsigned parse_options = pugi::parse_default | pugi::parse_comments;

std::string to_std(const QString& s) {
    return s.toStdString();
}

QString without_final_stop(QString message) {
    if (message.endsWith(u'.'))
        message.chop(1);
    return message;
}

// The strict reading: XML 1.0 well-formedness as a conforming parser checks it (one root,
// nothing but comments, processing instructions and blanks around it, no repeated
// attribute, no undeclared entity, no forbidden character reference ...). Read a part at a
// time, so that the text is never held a second time in UTF-16.
std::optional<File_Error> check_well_formed(const QByteArray& utf8, const QString& file) {
    QBuffer device;
    device.setData(utf8);
    device.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&device);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::EntityReference)
            return File_Error{
                .file = file,
                .line = static_cast<int>(reader.lineNumber()),
                .column = static_cast<int>(reader.columnNumber()),
                .message = QStringLiteral("the entity &%1; is not declared").arg(reader.name())};
    }
    if (!reader.hasError())
        return std::nullopt;
    return File_Error{.file = file,
                      .line = static_cast<int>(reader.lineNumber()),
                      .column = static_cast<int>(reader.columnNumber()),
                      .message = without_final_stop(reader.errorString())};
}

} // namespace

std::optional<File_Error> Xml_Document::load_file(const QString& path, const Xml_Limits& limits) {
    clear();
    QByteArray bytes;
    if (auto error = read_regular_file(path, limits.bytes, bytes))
        return error;
    return load_text(std::move(bytes), path, limits);
}

std::optional<File_Error> Xml_Document::load_text(QByteArray bytes, const QString& name,
                                                  const Xml_Limits& limits) {
    clear();
    if (bytes.size() > limits.bytes)
        return file_too_large(name, limits.bytes);
    const Xml_Encoding_Read encoding = to_xml_utf8(bytes, name);
    if (encoding.error)
        return encoding.error;
    std::vector<Element_Place> elements;
    if (auto error = scan_xml_text(bytes, limits, name, encoding.declared, elements))
        return error;
    if (auto error = check_well_formed(bytes, name))
        return error;
    // Parsed where it lies: the document's strings point into the text it keeps.
    text_ = std::move(bytes);
    elements_ = std::move(elements);
    const pugi::xml_parse_result result = doc_.load_buffer_inplace(
        text_.data(), static_cast<size_t>(text_.size()), parse_options, pugi::encoding_utf8);
    if (result)
        return std::nullopt;
    clear();
    return File_Error{.file = name, .message = QString::fromUtf8(result.description())};
}

File_Error Xml_Document::error_at(const pugi::xml_node& node, const QString& file,
                                  const QString& message) const {
    File_Error error{.file = file, .element = QString::fromUtf8(node.name()), .message = message};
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
    std::ostringstream out;
    doc_.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    const std::string s = out.str();
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

std::optional<File_Error> Xml_Document::save_file(const QString& path) const {
    // Never a file that the reader would refuse: a character XML cannot carry stops the
    // save, naming its element and attribute, and the old file stays.
    if (auto error = first_unsavable_text(doc_, path))
        return error;
    return save_whole_file(path, to_bytes(), std::nullopt);
}

std::optional<File_Error> Xml_Document::save_private_file(const QString& path) const {
    if (auto error = first_unsavable_text(doc_, path))
        return error;
    return save_whole_file(path, to_bytes(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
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
    return QString::fromUtf8(element.text().get());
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
    return QString::fromUtf8(element.attribute(name).value());
}

} // namespace platform
