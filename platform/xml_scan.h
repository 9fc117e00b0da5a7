#pragma once

#include "platform/file_error.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace platform {

// What a reader takes at most of one kind of file. The bytes bound the text; the nodes
// (elements, attributes, texts and comments together) bound what the document costs in
// memory, which a file of many tiny elements would otherwise multiply; the attributes of
// one element bound the parser's check for a repeated name, whose time grows with the
// square of their number; the characters of one value (an attribute's, or an element's
// text: all its text and CDATA pieces) bound what a window that shows it has to lay out.
// A value's characters are counted as read: a reference is one character, a line end
// CR LF one.
struct Xml_Limits {
    qint64 bytes = 0;
    qint64 nodes = 0;
    int attributes_per_element = 0;
    int value_characters = 0;

    // The most that the text takes once converted into UTF-8 from the file's encoding:
    // twice the bytes, room for every file in UTF-16 or UTF-32 (at most three bytes for two)
    // and for every file as large as the editors make, in any encoding. An encoding whose byte may
    // stand for several characters would otherwise multiply the memory a file costs (a
    // TSCII byte gives up to twelve bytes).
    constexpr qint64 text_bytes() const { return 2 * bytes; }
};

// The most an edit box or a table cell holds, and so the longest value that the
// program's windows put into a file.
inline constexpr int field_characters = 32767;

// A place in a text: lines ended by LF, CR LF or CR as XML 1.0 counts them, columns
// counted in characters, both from 1.
struct Text_Place {
    int line = 1;
    int column = 1;
};

// The place of the character that starts at `offset` of a UTF-8 text (a byte-order mark at
// its start takes no column).
Text_Place place_in_text(const QByteArray& utf8, qsizetype offset);

// Where an element's name starts in the text.
struct Element_Place {
    qsizetype offset = 0;
    Text_Place place;
};

// A piece of character data made of blanks alone (' ', TAB, LF, CR) between two pieces of
// markup, which belongs to an element's text: `offset` in the text, `element` the index of
// its element in document order.
struct Blank_Text {
    qsizetype element = 0;
    qsizetype offset = 0;
};

// What the scan finds on the way.
struct Xml_Scan {
    std::vector<Element_Place> elements; // the place of every element, in document order
    // An element's text is all its character data. A piece of blanks alone between markup
    // is layout, and reads as no text, only in an element that holds child elements and
    // whose character data is all such blanks (blanks between child elements); in an
    // element that holds other data, a text or a CDATA section, or no child element, it is
    // text like the rest. Those pieces, in no set order.
    std::vector<Blank_Text> blank_texts;
};

// Checks a UTF-8 text before a parser sees it, in one pass: the text is a well-formed XML
// 1.0 document (every byte sequence valid UTF-8, every character and character reference
// one that XML allows, a declaration of version 1.x only at the start, one root element,
// tags that match, no repeated attribute, no entity but the five predefined ones), with no
// document type that declares entities, default attributes or attribute types other than
// CDATA (which would change what the document says, and which are never read), and the
// limits kept. The error names the file, the line and column, and the cause;
// `encoding_declared` says whether the file named its encoding, for the message about bytes
// that are not UTF-8.
std::optional<File_Error> scan_xml_text(const QByteArray& utf8, const Xml_Limits& limits,
                                        const QString& file, bool encoding_declared,
                                        Xml_Scan& scan);

} // namespace platform
