#pragma once

#include "platform/file_error.h"

#include <QString>
#include <optional>
#include <pugixml.hpp>

namespace platform {

// The XML document service: files are read whole under a size cap, with no DTD and no
// external entity, and saved whole through a temporary file and a rename, in one form:
// UTF-8, no declaration, no indentation, so a file saved twice is the same bytes.
// Attributes and children keep the order in which they were added.
class Xml_Document {
public:
    static constexpr qint64 max_file_bytes = 64 * 1024 * 1024;

    // Replaces the document by the file's content; only a regular file of at most
    // `max_bytes` is read.
    std::optional<File_Error> load_file(const QString& path, qint64 max_bytes = max_file_bytes);
    std::optional<File_Error> load_text(const QByteArray& bytes, const QString& name = {});
    // An error about `node` of the document loaded from `source` by load_text: names the
    // element and, where the source's offsets are the document's (UTF-8), its line and
    // column.
    File_Error error_at(const pugi::xml_node& node, const QByteArray& source, const QString& file,
                        const QString& message) const;
    std::optional<File_Error> save_file(const QString& path) const;
    // The same, the file readable and writable by its owner only, whatever it allowed
    // before: for files that hold meter keys.
    std::optional<File_Error> save_private_file(const QString& path) const;
    QByteArray to_bytes() const;

    // Removes every top-level node.
    void clear() { doc_.reset(); }
    // The document's first element (declarations, comments and processing
    // instructions before it are skipped).
    pugi::xml_node root() const;

    pugi::xml_document& doc() { return doc_; }
    const pugi::xml_document& doc() const { return doc_; }

private:
    pugi::xml_document doc_;
    // The parser read the source as UTF-8, so its offsets are the source's byte offsets.
    bool offsets_are_source_bytes_ = false;
};

// Small helpers over pugixml nodes, in Qt strings.
pugi::xml_node child_element(const pugi::xml_node& parent, const char* name);
// The element's text (its first text or CDATA child); empty for a missing element.
QString element_text(const pugi::xml_node& element);
// The text of parent/name; nullopt when the element does not exist.
std::optional<QString> child_text(const pugi::xml_node& parent, const char* name);
pugi::xml_node append_element(pugi::xml_node parent, const char* name);
pugi::xml_node append_text_element(pugi::xml_node parent, const char* name, const QString& text);
void append_comment(pugi::xml_node parent, const QString& text);
void append_attribute(pugi::xml_node element, const char* name, const QString& value);
QString attribute_text(const pugi::xml_node& element, const char* name);

} // namespace platform
