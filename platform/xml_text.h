#pragma once

#include "platform/file_error.h"

#include <QString>
#include <QStringView>
#include <optional>
#include <pugixml.hpp>

namespace platform {

// XML 1.0's Char: TAB, LF, CR, U+0020 to U+D7FF, U+E000 to U+FFFD and U+10000 to
// U+10FFFF. No XML document may hold any other character, not even as a character
// reference, so a text holding one can never be saved in a project file.
bool is_xml_char(char32_t code);

// A character of a text that XML cannot carry: its UTF-16 index and its code, a lone
// surrogate counting as the code unit it is.
struct Non_Xml_Char {
    qsizetype index;
    char32_t code;

    bool operator==(const Non_Xml_Char&) const = default;
};

std::optional<Non_Xml_Char> first_non_xml_char(QStringView text);

// True when every character of the text is an XML Char (a surrogate pair is one).
bool is_xml_text(QStringView text);

// A character as messages name it: "U+0001", "U+FFFE", "U+1F600".
QString character_name(char32_t code);

// Why a text cannot be saved in an XML file, in words that follow a field's name:
// "holds U+0001, a character that an XML file cannot carry"; nullopt when it can.
std::optional<Message> non_xml_text_reason(QStringView text);

// The first place of a document about to be saved that a strict XML 1.0 reader would
// refuse: an attribute value, a text or a comment that is not UTF-8 or holds a character
// outside Char, or a comment holding "--" or ending in "-". The error names `file`, the
// element and the attribute; nullopt when the document can be saved.
std::optional<File_Error> first_unsavable_text(const pugi::xml_node& document, const QString& file);

} // namespace platform
