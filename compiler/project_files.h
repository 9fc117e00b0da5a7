#pragma once

#include "platform/file_error.h"
#include "platform/xml_document.h"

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

// The elements of ParGen.xml, each looked up as the root's first child of that name; a
// number is read as every reader of the file reads it (shell::read_pargen_number), so a
// text that holds no number stops the compile with its place.
class ParGen_Values {
public:
    explicit ParGen_Values(const Project_File& file) : file_(file) {}

    bool exists() const { return file_.exists(); }
    // nullopt when the element is missing or its number is beyond 32 bits; throws
    // platform::File_Failure when its text holds no number.
    std::optional<std::int32_t> number(const char* name) const;
    std::int32_t number_or(const char* name, std::int32_t fallback) const {
        return number(name).value_or(fallback);
    }
    // Stops the compile, naming the element and its place, when it is missing, holds no
    // number or one outside min..max (by default the 32 bits of the editor's fields), with
    // that range.
    std::int32_t required(const char* name,
                          std::int32_t min = std::numeric_limits<std::int32_t>::min(),
                          std::int32_t max = std::numeric_limits<std::int32_t>::max()) const;
    std::optional<QString> text(const char* name) const;
    const Project_File& file() const { return file_; }

private:
    const Project_File& file_;
};

} // namespace compiler
