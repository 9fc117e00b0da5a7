#pragma once

#include "project/pargen_model.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <pugixml.hpp>

namespace descfiles {

// The description-file writers read ParGen.xml with their own fallbacks, element by
// element under the document's first element.

// The element's text as an integer; nullopt when it is missing or no number.
std::optional<std::int32_t> pargen_int(const pugi::xml_node& root, project::ParGen_Element element);

// The element's text; nullopt when it is missing.
std::optional<QString> pargen_text(const pugi::xml_node& root, project::ParGen_Element element);

// The number the editor and the compiler take for a missing element.
std::int32_t pargen_missing_int(project::ParGen_Element element);

// The element's name, for errors.
QString pargen_name(project::ParGen_Element element);

} // namespace descfiles
