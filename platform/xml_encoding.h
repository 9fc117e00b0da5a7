#pragma once

#include "platform/file_error.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

struct Xml_Encoding_Read {
    bool declared = false; // the file names its encoding
    std::optional<File_Error> error;
};

// Turns the bytes of an XML file, in place, into the UTF-8 text that the rest of the
// reading takes. The encoding is found as XML 1.0 finds it (4.3.3, appendix F): a
// byte-order mark, else the first bytes and the encoding declaration; no declaration
// means UTF-8. Read: UTF-8, UTF-16 and UTF-32 of either byte order, ISO-8859-1, US-ASCII,
// Windows-1252 and the other encodings the platform knows by name. A converted text keeps
// its declaration, which then names UTF-8. Refused with the cause and the place (line and
// column of the character at fault; 1, 1 for a fault of the whole file): an encoding that
// contradicts the byte-order mark or is not known, a file in UTF-16 or UTF-32 with neither
// a byte-order mark nor an encoding declaration, and bytes or code units that are not valid
// in the encoding (among them a byte value that begins no character, and a character that
// the end of the file cuts off). UTF-8 itself is checked by the scan that follows
// (scan_xml_text).
Xml_Encoding_Read to_xml_utf8(QByteArray& bytes, const QString& file);

} // namespace platform
