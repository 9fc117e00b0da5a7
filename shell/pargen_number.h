#pragma once

#include "platform/xml_document.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace shell {

// A number of ParGen.xml, read the same way by every reader of the file: the element's
// text without the blanks and line ends around it (a pretty-printing tool may lay the
// file out so), by the one number rule, held to the 32 bits of the editor's fields.
//
// nullopt when `element` is a null node (the element is missing) and for a number beyond
// 32 bits, which no field holds; each reader then takes its value for a missing element.
// A text that still holds no number is refused: throws platform::File_Failure naming
// `file`, the element and its line and column, the text in quotes, and `wanted` after the
// words "is not a number".
std::optional<std::int32_t> read_pargen_number(const platform::Xml_Document& doc,
                                               const QString& file, const pugi::xml_node& element,
                                               const platform::Message& wanted = {});

} // namespace shell
