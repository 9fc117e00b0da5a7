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
// means UTF-8. Read: UTF-8, UTF-16 and UTF-32 of either byte order, and every other
// encoding whose ASCII characters take one byte each, as glibc's iconv reads it (by its
// names and a few more: latin-1, x-cp1252, windows-949). The converted text keeps its
// declaration as it was, so that places on its line stay where they were, and a file's
// byte-order mark as UTF-8's, so that a U+FEFF after it is a character of the text.
// Refused with the cause and the place (line and column of the character at fault; 1, 1
// for a fault of the whole file): an encoding that contradicts the byte-order mark or its
// byte order or is not known, a file in UTF-16 or UTF-32 with neither a byte-order mark
// nor an encoding declaration, and bytes or code units that are not valid in the encoding
// (among them a byte value that begins no character, a character that the end of the
// file cuts off, and a UTF-7 '+' that neither base64 nor '-' follows, which glibc would drop),
// and a place where the system's converter stops reading. A file whose text would take more
// than `most_text` bytes of UTF-8 is refused by that limit, before its text is held. Beside
// the file's bytes, the conversion holds the text once, in room of its size and one piece
// (iconv_converter.h). UTF-8 itself is checked by the scan that follows (scan_xml_text).
Xml_Encoding_Read to_xml_utf8(QByteArray& bytes, const QString& file, qint64 most_text);

} // namespace platform
