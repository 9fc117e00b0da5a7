#pragma once

#include "platform/file_error.h"
#include "platform/xml_scan.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <optional>
#include <pugixml.hpp>
#include <vector>

namespace platform {

// The XML document service. A file is taken only when it is well-formed XML 1.0 in the
// encoding it declares (none declared: UTF-8) and within the reader's limits; anything
// else is refused with the file, the line and column and the cause, never repaired. No
// DTD and no external entity is ever loaded. Documents are saved whole through a
// temporary file and a rename, in one form: UTF-8, no declaration, no indentation, so a
// file saved twice is the same bytes. Attributes and children keep the order in which
// they were added.
class Xml_Document {
public:
    // Replaces the document by the file's content; only a regular file within `limits`
    // is read. A file for which memory runs out is refused, and the document is empty.
    std::optional<File_Error> load_file(const QString& path, const Xml_Limits& limits);
    // The same for a file's bytes; `name` names the file in errors.
    std::optional<File_Error> load_text(QByteArray bytes, const QString& name,
                                        const Xml_Limits& limits);
    // An error about `node` of the loaded document: names the element and its line and
    // column in the file.
    File_Error error_at(const pugi::xml_node& node, const QString& file,
                        const Message& message) const;
    // Saves a file that this program reads back: what its reader would refuse by `limits`
    // (xml_writer.h) is not written, and the error names the cause.
    std::optional<File_Error> save_file(const QString& path, const Xml_Limits& limits) const;
    // The same, the file readable and writable by its owner only, whatever it allowed
    // before: for files that hold meter keys.
    std::optional<File_Error> save_private_file(const QString& path,
                                                const Xml_Limits& limits) const;
    // For a file that no reader of this program reads, held only to what XML can carry.
    std::optional<File_Error> save_file(const QString& path) const;
    std::optional<File_Error> save_private_file(const QString& path) const;
    QByteArray to_bytes() const;

    // Removes every top-level node.
    void clear();
    // The document's first element (declarations, comments and processing
    // instructions before it are skipped).
    pugi::xml_node root() const;

    pugi::xml_document& doc() { return doc_; }
    const pugi::xml_document& doc() const { return doc_; }

private:
    std::optional<File_Error> load_bytes(QByteArray bytes, const QString& name,
                                         const Xml_Limits& limits);
    std::optional<File_Error>
    save_checked(const QString& path, const Xml_Limits* limits,
                 std::optional<QFileDevice::Permissions> permissions) const;

    pugi::xml_document doc_;
    // The loaded text, in UTF-8; the document's names and values live in it.
    QByteArray text_;
    std::vector<Element_Place> elements_;
};

// Small helpers over pugixml nodes, in Qt strings.
pugi::xml_node child_element(const pugi::xml_node& parent, const char* name);
// The element's text: all its text and CDATA children, in order (a comment or processing
// instruction between them does not end it), blanks between them too; empty for a missing
// element, and for one whose character data are only blanks between markup (xml_scan.h).
QString element_text(const pugi::xml_node& element);
// The text of parent/name; nullopt when the element does not exist.
std::optional<QString> child_text(const pugi::xml_node& parent, const char* name);
pugi::xml_node append_element(pugi::xml_node parent, const char* name);
pugi::xml_node append_text_element(pugi::xml_node parent, const char* name, const QString& text);
void append_comment(pugi::xml_node parent, const QString& text);
void append_attribute(pugi::xml_node element, const char* name, const QString& value);
QString attribute_text(const pugi::xml_node& element, const char* name);

} // namespace platform
