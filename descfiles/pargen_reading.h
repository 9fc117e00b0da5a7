#pragma once

#include "platform/xml_document.h"
#include "project/pargen_model.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <pugixml.hpp>

namespace descfiles {

// The description-file writers read ParGen.xml with their own fallbacks, element by
// element under the document's first element.

// The element's number, read as every reader of the file reads it
// (shell::read_pargen_number): nullopt when the element is missing or its number is
// beyond 32 bits. Throws platform::File_Failure naming `path` and the element's place
// when its text holds no number.
std::optional<std::int32_t> pargen_int(const platform::Xml_Document& doc, const QString& path,
                                       project::ParGen_Element element);

// The element's text; nullopt when it is missing.
std::optional<QString> pargen_text(const pugi::xml_node& root, project::ParGen_Element element);

// The number the editor and the compiler take for a missing element.
std::int32_t pargen_missing_int(project::ParGen_Element element);

// The element's name, for errors.
QString pargen_name(project::ParGen_Element element);

} // namespace descfiles
