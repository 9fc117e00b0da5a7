#include "xml_document.h"

#include "platform/file_access.h"

#include <sstream>

namespace platform {
namespace {

constexpr unsigned parse_options = pugi::parse_default | pugi::parse_comments;

void line_and_column(const QByteArray& bytes, std::ptrdiff_t offset, int& line, int& column) {
    line = 1;
    column = 1;
    const auto end = std::min<std::ptrdiff_t>(offset, bytes.size());
    for (std::ptrdiff_t i = 0; i < end; ++i) {
        if (bytes.at(static_cast<qsizetype>(i)) == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

std::string to_std(const QString& s) {
    return s.toStdString();
}

} // namespace

std::optional<File_Error> Xml_Document::load_file(const QString& path, qint64 max_bytes) {
    doc_.reset();
    offsets_are_source_bytes_ = false;
    QByteArray bytes;
    if (auto error = read_regular_file(path, max_bytes, bytes))
        return error;
    return load_text(bytes, path);
}

std::optional<File_Error> Xml_Document::load_text(const QByteArray& bytes, const QString& name) {
    doc_.reset();
    const pugi::xml_parse_result result =
        doc_.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), parse_options);
    offsets_are_source_bytes_ = result.encoding == pugi::encoding_utf8;
    if (result)
        return std::nullopt;
    doc_.reset();
    File_Error error{.file = name, .message = QString::fromUtf8(result.description())};
    if (offsets_are_source_bytes_)
        line_and_column(bytes, result.offset, error.line, error.column);
    return error;
}

File_Error Xml_Document::error_at(const pugi::xml_node& node, const QByteArray& source,
                                  const QString& file, const QString& message) const {
    File_Error error{.file = file, .element = QString::fromUtf8(node.name()), .message = message};
    const std::ptrdiff_t offset = node.offset_debug();
    if (offsets_are_source_bytes_ && offset >= 0 && offset <= source.size())
        line_and_column(source, offset, error.line, error.column);
    return error;
}

QByteArray Xml_Document::to_bytes() const {
    std::ostringstream out;
    doc_.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    const std::string s = out.str();
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

std::optional<File_Error> Xml_Document::save_file(const QString& path) const {
    return save_whole_file(path, to_bytes(), std::nullopt);
}

std::optional<File_Error> Xml_Document::save_private_file(const QString& path) const {
    return save_whole_file(path, to_bytes(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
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
