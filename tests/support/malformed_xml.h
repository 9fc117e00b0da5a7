#pragma once

// Files that are not well-formed XML 1.0, one per kind of fault, with where the fault is:
// its line, and the columns of the markup or character at fault. Every reader of the
// system refuses each of them whole.

#include "platform/file_error.h"

#include <QByteArray>
#include <QString>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

namespace test_support {

using namespace std::string_view_literals;

struct Malformed_Xml {
    const char* name;
    std::string_view bytes; // the file; a UTF-16 file is given in `utf16` instead
    std::u16string_view utf16;
    int line;
    int first_column; // the fault's columns on its line; 0 for the end of the file
    int last_column;
    const char* cause; // a part of the error's message that names the fault
};

inline std::ostream& operator<<(std::ostream& out, const Malformed_Xml& m) {
    return out << m.name;
}

// The file's bytes: UTF-16 cases little-endian behind their byte-order mark.
inline QByteArray malformed_bytes(const Malformed_Xml& m) {
    if (m.utf16.empty())
        return QByteArray(m.bytes.data(), static_cast<qsizetype>(m.bytes.size()));
    QByteArray out("\xFF\xFE", 2);
    for (const char16_t unit : m.utf16) {
        out.append(static_cast<char>(unit & 0xFF));
        out.append(static_cast<char>(unit >> 8));
    }
    return out;
}

// clang-format off
inline const Malformed_Xml malformed_xml[] = {
    // 2.1: one root element; after it only comments, processing instructions and blanks.
    {"two_roots",                 "<Root/>\n<Second/>\n"sv, {},                         2, 1, 9,  ""},
    {"text_after_root",           "<Root/>\ntext\n"sv, {},                              2, 1, 4,  ""},
    {"element_after_root",        "<Root>\n</Root>\n<Extra/>"sv, {},                    3, 1, 8,  ""},
    {"no_root",                   "<!-- nothing -->\n"sv, {},                           2, 0, 1,  ""},
    {"empty_file",                ""sv, {},                                             1, 0, 1,  ""},
    {"unclosed_root",             "<Root>\n<Item/>\n"sv, {},                            3, 0, 1,  ""},
    {"mismatched_end_tag",        "<Root>\n<Item></Other>\n</Root>"sv, {},              2, 7, 14, ""},
    // 3.1, Unique Att Spec.
    {"repeated_attribute",        "<Root>\n<Item Desc=\"1\" Desc=\"2\"/>\n</Root>"sv, {}, 2, 16, 25, "Desc"},
    // 3.1, No < in Attribute Values.
    {"less_than_in_attribute",    "<Root Desc=\"a<b\"/>"sv, {},                         1, 14, 14, ""},
    // 4.1, Entity Declared.
    {"undefined_entity",          "<Root>\n<Item Value=\"3&foo;\"/>\n</Root>"sv, {},   2, 15, 19, "foo"},
    {"undefined_entity_in_text",  "<Root>\n<Item>3&foo;</Item>\n</Root>"sv, {},        2, 8, 12,  "foo"},
    {"undeclared_entity_beside_an_external_dtd",
                                  "<!DOCTYPE Root SYSTEM \"root.dtd\">\n<Root>&e;</Root>"sv, {},
                                                                                        2, 7, 9,   "&e;"},
    // 4.1, Legal Character: a reference to a character 2.2 does not allow.
    {"forbidden_character_reference", "<Root>\n<Item Value=\"&#1;\"/>\n</Root>"sv, {},  2, 14, 17, ""},
    {"reference_to_nul",          "<Root>&#0;</Root>"sv, {},                            1, 7, 10,  ""},
    // 2.2: characters outside Char.
    {"raw_control_character",     "<Root>\n<Item Value=\"a\x01" "b\"/>\n</Root>"sv, {}, 2, 15, 15, "U+0001"},
    {"raw_nul",                   "<Root>\0</Root>"sv, {},                              1, 7, 7,   "U+0000"},
    {"noncharacter_FFFE",         "<Root>\xEF\xBF\xBE</Root>"sv, {},                    1, 7, 7,   "U+FFFE"},
    // 2.8: the declaration only at the very start, version 1.x.
    {"declaration_not_at_start",  "\n<?xml version=\"1.0\"?><Root/>"sv, {},             2, 1, 21,  ""},
    {"version_2",                 "<?xml version=\"2.0\"?><Root/>"sv, {},               1, 1, 21,  ""},
    // 2.4 and 2.5: "]]>" in text, "--" in a comment.
    {"cdata_end_in_text",         "<Root>]]></Root>"sv, {},                             1, 7, 9,   ""},
    {"double_hyphen_in_comment",  "<Root><!-- a -- b --></Root>"sv, {},                 1, 14, 16, ""},
    // 4.3.3: bytes that are not valid in the file's encoding.
    {"windows_1252_without_declaration",
                                  "<Root>\n<Item Desc=\"Z\xE4hler\"/>\n</Root>"sv, {},   2, 14, 14, "E4"},
    {"invalid_utf8_declared",     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root>\xFF</Root>"sv, {},
                                                                                        2, 7, 7,   "FF"},
    {"overlong_utf8",             "<Root>\xC0\xAF</Root>"sv, {},                        1, 7, 7,   "C0"},
    {"utf8_surrogate",            "<Root>\xED\xA0\x80</Root>"sv, {},                    1, 7, 7,   "ED"},
    {"truncated_utf8",            "<Root>\xE2\x82</Root>"sv, {},                        1, 7, 7,   "E2"},
    {"high_byte_in_us_ascii",     "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n<Root>\xE4</Root>"sv, {},
                                                                                        2, 7, 7,   "E4"},
    {"utf16_lone_high_surrogate", {}, u"<Root>\n<Item Desc=\"\xD800\"/>\n</Root>",       2, 13, 13, "D800"},
    {"utf16_lone_low_surrogate",  {}, u"<Root>\n\n<Item Desc=\"ab\xDC00\"/></Root>",     3, 15, 15, "DC00"},
    // 4.3.3: an encoding the file is not in, or that cannot be read.
    {"utf8_mark_declares_latin1", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Root/>"sv, {},
                                                                                        1, 1, 1,   "ISO-8859-1"},
    {"declares_utf16_in_one_byte","<?xml version=\"1.0\" encoding=\"UTF-16\"?><Root/>"sv, {},
                                                                                        1, 1, 1,   "UTF-16"},
    {"utf16_declares_utf8",       {}, u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root/>", 1, 1, 1, "UTF-8"},
    {"unknown_encoding",          "<?xml version=\"1.0\" encoding=\"x-no-such-code\"?><Root/>"sv, {},
                                                                                        1, 1, 1,   "x-no-such-code"},
    // A document type that would change the document: never read, so refused.
    {"internal_entity",           "<!DOCTYPE Root [<!ENTITY e \"x\">]>\n<Root>&e;</Root>"sv, {},
                                                                                        1, 17, 17, "entity"},
    {"external_entity",           "<!DOCTYPE Root [\n<!ENTITY e SYSTEM \"file:///etc/passwd\">\n]>\n<Root>&e;</Root>"sv, {},
                                                                                        2, 1, 1,   "entity"},
    {"attribute_default",         "<!DOCTYPE Root [<!ATTLIST Root Desc CDATA \"x\">]>\n<Root/>"sv, {},
                                                                                        1, 17, 17, "attributes"},
};
// clang-format on

// Network files (M_Bus.xml) that a tolerant reader would take and then, rewriting them,
// silently change: `kept` is what would be lost or altered, and must survive whole.
struct Lossy_Network {
    const char* name;
    std::string_view bytes;
    int line;          // of the fault; 0 when the file is XML and its content is refused
    const char* cause; // a part of the error's message
    std::string_view kept;
};

inline std::ostream& operator<<(std::ostream& out, const Lossy_Network& n) {
    return out << n.name;
}

inline QByteArray bytes_of(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// clang-format off
inline const Lossy_Network lossy_networks[] = {
    {"windows_1252_description",
     "<M-Bus_Network><Nodo Descrizione=\"Z\xE4hler\" ID_Primary=\"5\"/></M-Bus_Network>"sv,
     1, "E4", "Descrizione=\"Z\xE4hler\""sv},
    {"second_network",
     "<M-Bus_Network><Nodo Descrizione=\"A\"/></M-Bus_Network>\n"
     "<M-Bus_Network><Nodo Descrizione=\"Second\"/></M-Bus_Network>"sv,
     2, "", "Descrizione=\"Second\""sv},
    {"text_after_network",
     "<M-Bus_Network><Nodo Descrizione=\"A\"/></M-Bus_Network>\nnotes kept by hand"sv,
     2, "", "notes kept by hand"sv},
    {"repeated_description",
     "<M-Bus_Network>\n<Nodo Descrizione=\"A\" Descrizione=\"B\"/></M-Bus_Network>"sv,
     2, "Descrizione", "Descrizione=\"B\""sv},
    {"undefined_entity_in_dim",
     "<M-Bus_Network>\n<Nodo Descrizione=\"A\"><Variabile Enable=\"1\" Desc=\"E\" Type=\"0\" "
     "Fun_Field=\"0\" Dim=\"3&foo;\"/></Nodo></M-Bus_Network>"sv,
     2, "foo", "Dim=\"3&foo;\""sv},
    {"control_character_reference",
     "<M-Bus_Network>\n<Nodo Descrizione=\"A&#1;B\"/></M-Bus_Network>"sv,
     2, "", "Descrizione=\"A&#1;B\""sv},
    {"element_that_is_no_node",
     "<M-Bus_Network><Note>kept by hand</Note></M-Bus_Network>"sv,
     0, "Descrizione", "<Note>kept by hand</Note>"sv},
};
// clang-format on

// The kinds each reader of the system is tried with: one of each way a file can fail
// (structure, attribute, entity, character, encoding), among them those that a tolerant
// reader turns silently into other data.
inline std::vector<Malformed_Xml> reader_malformed_xml() {
    const char* const names[] = {"two_roots",
                                 "text_after_root",
                                 "repeated_attribute",
                                 "undefined_entity",
                                 "forbidden_character_reference",
                                 "raw_control_character",
                                 "windows_1252_without_declaration",
                                 "utf16_lone_high_surrogate"};
    std::vector<Malformed_Xml> out;
    for (const char* name : names) {
        for (const Malformed_Xml& m : malformed_xml) {
            if (std::strcmp(m.name, name) == 0)
                out.push_back(m);
        }
    }
    return out;
}

// The error names the file, the place of the fault and its cause.
inline void expect_refusal(const Malformed_Xml& m, const std::optional<platform::File_Error>& error,
                           const QString& path) {
    ASSERT_TRUE(error.has_value()) << m.name;
    EXPECT_EQ(error->file, path);
    EXPECT_EQ(error->line, m.line) << error->english_text().toStdString();
    EXPECT_GE(error->column, m.first_column) << error->english_text().toStdString();
    EXPECT_LE(error->column, m.last_column) << error->english_text().toStdString();
    EXPECT_FALSE(error->message.english().isEmpty());
    EXPECT_TRUE(error->message.english().contains(QString::fromUtf8(m.cause)))
        << error->english_text().toStdString();
}

} // namespace test_support
