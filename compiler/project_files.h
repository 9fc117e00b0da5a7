#pragma once

#include "platform/file_error.h"
#include "platform/xml_document.h"
#include "project/pargen_check.h"
#include "project/pargen_model.h"
#include "project/pargen_reader.h"

#include <QString>
#include <cstdint>
#include <limits>
#include <optional>

namespace compiler {

// The project files by their own names.
inline const QString ParGen_File_Name = QStringLiteral("ParGen.xml");
inline const QString MBus_File_Name = QStringLiteral("M_Bus.xml");

// One project file as a compile reads it: loaded once, when it exists, and read by every
// pass of the compile from the same document.
class Project_File {
public:
    // Throws platform::File_Failure when the file exists but cannot be read as XML within
    // `limits`.
    Project_File(QString path, const platform::Xml_Limits& limits);

    bool exists() const { return exists_; }
    const QString& path() const { return path_; }
    // The document's first element; a null node when the file does not exist.
    pugi::xml_node root() const { return doc_.root(); }
    const platform::Xml_Document& document() const { return doc_; }

    // Stops the compile with an error that names this file and the place in it.
    [[noreturn]] void fail(const platform::Message& element, const QString& attribute,
                           const platform::Message& message) const;
    // The same at an element of the document, with its line and column; `element` names
    // it in the words of the reader ("Variabile 2 of Nodo 1").
    [[noreturn]] void fail_at(const pugi::xml_node& node, const platform::Message& element,
                              const QString& attribute, const platform::Message& message) const;
    // The `variable`-th element of the `node`-th element of the root, both counted from 1,
    // as the network's reader counts them; a null node when there is none.
    pugi::xml_node variable_element(int node, int variable) const;

private:
    QString path_;
    bool exists_ = false;
    platform::Xml_Document doc_;
};

// Reads an element's attributes. Each search starts after the attribute found last, so
// asking for them in the order the editors write them takes one comparison each.
class Attribute_Reader {
public:
    explicit Attribute_Reader(const pugi::xml_node& element)
        : element_(element), hint_(element.first_attribute()) {}

    // By the one number rule: nullopt when the attribute is missing or not a number.
    std::optional<std::int32_t> int32(const char* name);
    // The low 32 bits of a number that may be written up to 64 bits wide (an unsigned
    // 32-bit value, or a negative one that stands for its two's complement).
    std::optional<std::uint32_t> low32(const char* name);
    // Whether the text is exactly `text` (a missing attribute has no text).
    bool is(const char* name, const char* text);
    // The text; nullopt when the attribute is missing.
    std::optional<QString> text(const char* name);

private:
    pugi::xml_attribute find(const char* name) { return element_.attribute(name, hint_); }
    pugi::xml_node element_;
    pugi::xml_attribute hint_;
};

// The message of an item that must be a number and is missing (nullopt) or is not one.
platform::Message not_a_number_message(const std::optional<QString>& text);

// The converter type's ParGen.xml as the compile reads it: by the one rule of every reader
// of the file (project::ParGen_Reader).
class ParGen_Values : public project::ParGen_Reader {
public:
    ParGen_Values(const Project_File& file, int converter_type)
        : ParGen_Reader(file.document(), file.path(), file.exists(), converter_type) {}
};

} // namespace compiler
