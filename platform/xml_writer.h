#pragma once

#include "platform/file_error.h"
#include "platform/xml_scan.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <pugixml.hpp>

namespace platform {

// The text of a document as the XML document service saves it: UTF-8, no declaration, no
// indentation, attributes in the order they were added, and every value escaped so that
// the reader gives it back unchanged: a CR as "&#13;" in texts as in attributes (a raw CR
// would read as a line end), and a text made only of blanks with its first blank as a
// reference (raw, in an element whose character data were all such blanks, it would read
// as layout between markup and be dropped). A document read back is saved as the same
// bytes.
QByteArray xml_text_of(const pugi::xml_node& document);

// The same, held to what the file's reader takes: no value longer than
// `limits.value_characters` characters as read (an element's text counting all its text
// and CDATA pieces), no element with more than `limits.attributes_per_element`
// attributes, no more than `limits.nodes` elements, attributes, texts and comments, and
// no more than `limits.bytes` bytes. The error names `file`, and where it has them, the
// element and the attribute.
std::optional<File_Error> write_xml_text(const pugi::xml_node& document, const Xml_Limits& limits,
                                         const QString& file, QByteArray& out);

} // namespace platform
