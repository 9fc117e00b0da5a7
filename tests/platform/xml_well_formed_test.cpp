// What XML 1.0 refuses and pugixml, parsing alone, would take (or take differently): the
// document service refuses each with the place of the fault, written here from the
// rules, and reads each well-formed form.
#include "platform/xml_document.h"
#include "support/malformed_xml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

namespace {

using namespace platform;
using namespace std::string_view_literals;
using test_support::Malformed_Xml;

// Far above what the documents in these tables need, none of which has an element with more than
// two attributes, so that a refusal is about form and not about size.
constexpr Xml_Limits roomy{
    .bytes = 1024 * 1024, .nodes = 100000, .attributes_per_element = 64, .value_characters = 1000};

// clang-format off
const Malformed_Xml not_well_formed[] = {
    // 3.1: attributes apart by blanks, values quoted, each name once.
    {"attributes_without_blank",  "<Root a=\"1\"b=\"2\"/>"sv, {},              1, 12, 12, "blank"},
    {"unquoted_attribute",        "<Root a=1/>"sv, {},                         1, 9, 9,   "quoted"},
    {"repeated_in_other_quotes",  "<Root a=\"1\" a='1'/>"sv, {},               1, 13, 13, "attribute a is repeated"},
    {"less_than_in_single_quotes","<Root a='<'/>"sv, {},                       1, 10, 10, "'<'"},
    {"slash_not_closing",         "<Root a=\"1\"/ >"sv, {},                    1, 12, 12, ""},
    // 2.3: names.
    {"name_starting_with_digit",  "<1Root/>"sv, {},                            1, 2, 2,   "name"},
    {"blank_after_less_than",     "< Root/>"sv, {},                            1, 2, 2,   "name"},
    {"character_in_name",         "<Ro~ot/>"sv, {},                            1, 4, 4,   ""},
    // 3: end tags match start tags.
    {"end_tag_of_outer_element",  "<Root><a></Root></a>"sv, {},                1, 10, 10, "does not match"},
    {"end_tag_in_other_case",     "<Root></root>"sv, {},                       1, 7, 7,   "does not match"},
    {"end_tag_unfinished",        "<Root>text</Root"sv, {},                    1, 17, 17, ""},
    {"end_tag_after_root",        "<Root/></Root>"sv, {},                      1, 8, 8,   "end tag"},
    // 4.1: references.
    {"stray_ampersand",           "<Root>a & b</Root>"sv, {},                  1, 9, 9,   "&amp;"},
    {"reference_without_semicolon","<Root>&lt</Root>"sv, {},                   1, 7, 7,   ""},
    {"hex_reference_with_0x",     "<Root>&#x0x41;</Root>"sv, {},               1, 7, 7,   "character reference"},
    {"hex_reference_with_0X",     "<Root>&#x0X41;</Root>"sv, {},               1, 7, 7,   "character reference"},
    {"capital_X_reference",       "<Root>&#X41;</Root>"sv, {},                 1, 7, 7,   "character reference"},
    {"reference_to_surrogate",    "<Root>&#xD800;</Root>"sv, {},               1, 7, 7,   "&#xD800;"},
    {"reference_to_FFFE",         "<Root a=\"&#65534;\"/>"sv, {},              1, 10, 10, "&#65534;"},
    {"reference_beyond_unicode",  "<Root>&#x110000;</Root>"sv, {},             1, 7, 7,   "&#x110000;"},
    {"undeclared_in_attribute",   "<Root a=\"x&y;\"/>"sv, {},                  1, 11, 11, "&y;"},
    {"reference_after_crlf",      "<Root>\r\n<a>&#0;</a></Root>"sv, {},        2, 4, 4,   "&#0;"},
    // 2.5: comments.
    {"comment_ending_in_hyphen",  "<Root><!-- a ---></Root>"sv, {},            1, 14, 14, "--"},
    {"comment_not_closed",        "<Root/><!-- x"sv, {},                       1, 8, 8,   "comment"},
    // 2.6: processing instructions.
    {"declaration_inside_root",   "<Root>\n  <?xml version=\"1.0\"?>\n</Root>"sv, {}, 2, 3, 3, "very start"},
    {"reserved_instruction_name", "<Root><?XmL x?></Root>"sv, {},              1, 7, 7,   ""},
    {"instruction_name_unended",  "<?pi\"x\"?><Root/>"sv, {},                 1, 5, 5,   "blank"},
    // 2.7: CDATA sections; 2.4: no other markup in content.
    {"cdata_not_closed",          "<Root><![CDATA[x</Root>"sv, {},             1, 7, 7,   "CDATA"},
    {"declaration_in_content",    "<Root><!ELEMENT x></Root>"sv, {},           1, 7, 7,   ""},
    // 2.8: one document type, before the root; 2.1: text only inside the root.
    {"doctype_after_root",        "<Root/>\n<!DOCTYPE Root>"sv, {},            2, 1, 1,   "document type"},
    {"second_doctype",            "<!DOCTYPE Root>\n<!DOCTYPE Root>\n<Root/>"sv, {}, 2, 1, 1, "second document type"},
    {"doctype_inside_root",       "<Root><!DOCTYPE Root></Root>"sv, {},        1, 7, 7,   ""},
    {"parameter_entity_reference","<!DOCTYPE Root [%p;]><Root/>"sv, {},        1, 17, 17, "parameter entity"},
    {"text_before_root",          "text<Root/>"sv, {},                         1, 1, 1,   "before"},
    {"bad_element_declaration",   "<!DOCTYPE R [<!ELEMENT *R ANY>]><R/>"sv, {}, 1, 24, 24, "name"},
    {"mixed_content_without_star","<!DOCTYPE R [<!ELEMENT R (#PCDATA|a)>]><R/>"sv, {}, 1, 37, 37, "'*'"},
    {"less_than_in_system_id",    "<!DOCTYPE R SYSTEM \"x<r>\"><R/>"sv, {},    1, 22, 22, "'<'"},
    // Namespaces in XML 1.0: names with one colon at most, inside; none in instructions.
    {"instruction_name_with_colon","<R><?a:b x?></R>"sv, {},                   1, 4, 4,   "':'"},
    {"element_name_two_colons",   "<a:b:c/>"sv, {},                            1, 2, 2,   "colon"},
    {"attribute_name_ending_colon","<R a:=\"1\"/>"sv, {},                      1, 4, 4,   "colon"},
    // 2.8: the declaration.
    // VersionNum is '1.' and digits: "1.x" is no version number, "2.0" another version.
    {"version_1_x",               "<?xml version=\"1.x\"?><Root/>"sv, {},      1, 16, 16, "\"1.x\" is no value of version"},
    {"version_1_without_digits",  "<?xml version=\"1.\"?><Root/>"sv, {},       1, 16, 16, "\"1.\" is no value of version"},
    {"version_1_0_letter",        "<?xml version=\"1.0a\"?><Root/>"sv, {},     1, 16, 16, "\"1.0a\" is no value of version"},
    {"version_without_dot",       "<?xml version=\"10\"?><Root/>"sv, {},       1, 16, 16, "\"10\" is no value of version"},
    {"version_2_0",               "<?xml version=\"2.0\"?><Root/>"sv, {},      1, 16, 16, "version 2.0 is not read"},
    {"no_blank_before_encoding",  "<?xml version=\"1.0\"encoding=\"UTF-8\"?><Root/>"sv, {},
                                                                                1, 20, 20, "blank before encoding"},
    // Columns count characters after a name beyond ASCII.
    {"repeated_attribute_after_wide_name",
                                  "<\xE4\xB8\xAD\xE6\x96\x87>\n<\xE4\xB8\xAD\xE6\x96\x87 a=\"1\" a=\"2\"/></\xE4\xB8\xAD\xE6\x96\x87>"sv, {},
                                                                                2, 11, 11, "repeated"},
    // 3.3: attribute list declarations. A default (with #FIXED or without) and a type other
    // than CDATA would change what the document says; refused at the declaration and at
    // the type. The rest of the grammar holds.
    {"attlist_fixed",             "<!DOCTYPE a [<!ATTLIST a b CDATA #FIXED \"x\">]><a/>"sv, {}, 1, 14, 14, "defaults"},
    {"attlist_default_after_implied",
                                  "<!DOCTYPE a [<!ATTLIST a b CDATA #IMPLIED c CDATA 'y'>]><a/>"sv, {},
                                                                                1, 14, 14, "defaults"},
    {"attlist_enumeration_default","<!DOCTYPE a [<!ATTLIST a b (x|y) 'x'>]><a/>"sv, {}, 1, 14, 14, "defaults"},
    {"attlist_tokenized_type",    "<!DOCTYPE a [<!ATTLIST a b NMTOKEN #IMPLIED>]><a b=\" x \"/>"sv, {},
                                                                                1, 28, 28, "other than CDATA"},
    {"attlist_enumeration_type",  "<!DOCTYPE a [<!ATTLIST a b (x|y) #REQUIRED>]><a b=\"x\"/>"sv, {},
                                                                                1, 28, 28, "other than CDATA"},
    {"attlist_notation_type",     "<!DOCTYPE a [<!NOTATION n SYSTEM \"n\"><!ATTLIST a b NOTATION (n) #IMPLIED>]><a/>"sv, {},
                                                                                1, 52, 52, "other than CDATA"},
    {"attlist_without_default",   "<!DOCTYPE a [<!ATTLIST a b CDATA>]><a/>"sv, {}, 1, 33, 33, "blank"},
    {"attlist_unknown_type",      "<!DOCTYPE a [<!ATTLIST a b STRING #IMPLIED>]><a/>"sv, {}, 1, 28, 28, "attribute type"},
    {"attlist_unknown_default",   "<!DOCTYPE a [<!ATTLIST a b CDATA #DEFAULT>]><a/>"sv, {}, 1, 34, 34, "#IMPLIED"},
    {"attlist_without_blank",     "<!DOCTYPE a [<!ATTLIST a b CDATA #IMPLIEDc CDATA #IMPLIED>]><a/>"sv, {},
                                                                                1, 42, 42, "blank"},
    {"attlist_not_closed",        "<!DOCTYPE a [<!ATTLIST a b CDATA #IMPLIED"sv, {}, 1, 42, 42, "'>'"},
    {"standalone_maybe",          "<?xml version=\"1.0\" standalone=\"maybe\"?><Root/>"sv, {},
                                                                                1, 33, 33, "maybe"},
};
// clang-format on

class Not_Well_Formed : public ::testing::TestWithParam<Malformed_Xml> {};

TEST_P(Not_Well_Formed, IsRefusedAtItsFault) {
    // For attribute lists the place depends on the rule broken. After the 13 characters of
    // "<!DOCTYPE a [" a declared default is reported at column 14, where the declaration starts,
    // while a type other than CDATA is reported at the type itself, column 28 in
    // "attlist_tokenized_type".
    const Malformed_Xml& m = GetParam();
    Xml_Document doc;
    // The same file name goes to the loader and to the expectation, so the two must be changed
    // together. Columns are characters here as well: "repeated_attribute_after_wide_name" has an
    // element name of two characters in six bytes, and its second a is at column 11, where a count
    // of bytes would give 15.
    test_support::expect_refusal(m, doc.load_text(test_support::malformed_bytes(m), "f.xml", roomy),
                                 "f.xml");
    // A refusal must leave no tree behind, even when the root was already complete: in
    // "end_tag_after_root" the fault comes at column 8, after the whole of <Root/>.
    EXPECT_FALSE(doc.root());
}

// The row's name ends the test's name, as in
// Table/Not_Well_Formed.IsRefusedAtItsFault/version_2_0, so that one row can be run by a filter.
// Two rows with the same name would stop gtest from registering the suite.
INSTANTIATE_TEST_SUITE_P(Table, Not_Well_Formed, ::testing::ValuesIn(not_well_formed),
                         [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the refused rows: a document that must load, with what the tree must then
// hold. These rows guard against making the checks too strict, so a new refusal above is best
// paired with the nearest allowed form here.
struct Well_Formed {
    // Used in the test's name, hence only letters, digits and underscores.
    const char* name;
    // A view of a string literal, which lives as long as the program, so the table owns no memory.
    // The sv suffix takes the length from the literal and not from a search for a NUL.
    std::string_view bytes;
    // The root's name in UTF-8, with its prefix where it has one: "a:R" is expected whole, not
    // split at the colon.
    const char* root;
    const char* text; // the root's text
};

// gtest prints the parameter through this operator when a test fails; without it the message would
// show the raw bytes of the struct. It has to be in the namespace of Well_Formed to be found.
std::ostream& operator<<(std::ostream& out, const Well_Formed& w) {
    return out << w.name;
}

// clang-format off
const Well_Formed well_formed[] = {
    // XML 1.0 fifth edition, 2.8: a 1.x document is read as 1.0.
    {"version_1_1",             "<?xml version=\"1.1\"?><Root>x</Root>"sv,                    "Root", "x"},
    {"version_1_10",            "<?xml version='1.10' encoding='UTF-8' standalone='no' ?><Root/>"sv, "Root", ""},
    {"predefined_references",   "<Root>&#x41;&#65;&lt;&gt;&amp;&apos;&quot;</Root>"sv,       "Root", "AA<>&'\""},
    {"brackets_in_text",        "<Root>]]&gt; ] ]]</Root>"sv,                                  "Root", "]]> ] ]]"},
    {"empty_comment_and_pis",   "<Root><!----><?pi?><?pi x?>t</Root>"sv,                       "Root", "t"},
    {"names_beyond_ascii",      "<Z\xC3\xA4hler \xC3\xA4=\"1\">\xC2\xB5</Z\xC3\xA4hler>"sv,    "Z\xC3\xA4hler", "\xC2\xB5"},
    {"blanks_in_tags",          "<Root\n  a = \"1\"\r\n>t</Root >"sv,                          "Root", "t"},
    {"stylesheet_instruction",  "<?xml-stylesheet href=\"a\"?><Root/>"sv,                      "Root", ""},
    {"doctype_with_public_id",  "<!DOCTYPE Root PUBLIC \"-//x//y\" \"r.dtd\" [<!ELEMENT Root ANY>"
                                "<!NOTATION n SYSTEM \"a>b\">]><Root/>"sv,                      "Root", ""},
    {"element_declarations",    "<!DOCTYPE R [<!ELEMENT R (#PCDATA|a|b)*><!ELEMENT a (b,(c|d)*,e?)+>"
                                "<!ELEMENT b EMPTY><!NOTATION n PUBLIC \"-//A//B\"><!NOTATION m SYSTEM \"x\">]>"
                                "<R>t</R>"sv,                                                   "R", "t"},
    {"prefixed_names",          "<a:R xmlns:a=\"u\" a:b=\"1\">t</a:R>"sv,                       "a:R", "t"},
    {"crlf_in_text",            "<Root>a\r\nb&#13;</Root>"sv,                                  "Root", "a\nb\r"},
    // 3.3: attribute list declarations that declare no default and the type CDATA.
    {"attlist_implied",         "<!DOCTYPE a [<!ATTLIST a b CDATA #IMPLIED>]><a>x</a>"sv,      "a", "x"},
    {"attlist_required",        "<!DOCTYPE a [<!ATTLIST a b CDATA #REQUIRED c CDATA #IMPLIED>]><a b=\"1\"/>"sv,
                                                                                                "a", ""},
    {"attlist_empty",           "<!DOCTYPE a [<!ATTLIST a>]><a/>"sv,                           "a", ""},
    {"attlist_on_lines",        "<!DOCTYPE a [\n<!ATTLIST a\n  b CDATA #IMPLIED\n  xml:c CDATA #REQUIRED\n>\n]><a/>"sv,
                                                                                                "a", ""},
};
// clang-format on

class Read_Well_Formed : public ::testing::TestWithParam<Well_Formed> {};

// Covers forms that a simple scan would get wrong. In "doctype_with_public_id" the system
// identifier "a>b" holds a '>' that must not end the declaration, and in "brackets_in_text" the
// sequence "]]>" arises only once &gt; is resolved, which is allowed, while the loose brackets
// after it are plain text.
TEST_P(Read_Well_Formed, IsRead) {
    const Well_Formed& w = GetParam();
    Xml_Document doc;
    const auto error =
        doc.load_text(QByteArray(w.bytes.data(), qsizetype(w.bytes.size())), "f.xml", roomy);
    // The text after << is evaluated only when the assertion fails, which is exactly when the
    // optional holds an error, so the dereference is valid. As an ASSERT it also keeps the checks
    // below from running on a document that was refused.
    ASSERT_FALSE(error.has_value()) << error->english_text().toStdString();
    // Compares the characters, where EXPECT_EQ would compare two pointers.
    EXPECT_STREQ(doc.root().name(), w.root);
    // The text is expected after references are resolved and line ends are normalised. In
    // "crlf_in_text" the CR LF becomes a single LF, but the CR written as &#13; stays, which gives
    // "a\nb\r". Comments and instructions add nothing: "empty_comment_and_pis" yields only "t".
    EXPECT_EQ(element_text(doc.root()), QString::fromUtf8(w.text));
}

// The prefix Table may be used again because the suite's name follows it, which keeps these tests
// apart from the refused ones.
INSTANTIATE_TEST_SUITE_P(Table, Read_Well_Formed, ::testing::ValuesIn(well_formed),
                         [](const auto& info) { return std::string(info.param.name); });

// Elements keep the place of their name whatever stands before them on their line.
TEST(Xml_Document, ElementPlacesCountLineEndsAndCharacters) {
    const QByteArray text = "<A>\r\n\t<B d=\"\xC3\xA4\r\n\xE2\x82\xAC\"/><C/>\r<D/>\n\n  <E/></A>";
    Xml_Document doc;
    ASSERT_FALSE(doc.load_text(text, "f.xml", roomy));
    // clang-format off
    const struct { const char* element; const char* place; } cases[] = {
        {"B", "line 2, column 3"}, {"C", "line 3, column 6"}, {"D", "line 4, column 2"},
        {"E", "line 6, column 4"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Asks for an error at an element of the loaded tree; the message "x" is only filler,
        // since the place is what counts. The place is that of the name, one column after the '<'.
        const File_Error error =
            doc.error_at(doc.root().child(c.element), "f.xml", platform::Message::verbatim("x"));
        // Looks for the place alone, which leaves the rest of the wording to the next test.
        EXPECT_TRUE(error.english_text().contains(c.place)) << error.english_text().toStdString();
    }
}

// Columns count characters, not bytes, in an element's own name as in everything before it
// on its line: names, attribute values, text, comments, CDATA sections and instructions.
TEST(Xml_Document, ElementPlacesCountCharactersBeyondAscii) {
    // clang-format off
    const struct { const char* file; const char* element; const char* place; } cases[] = {
        {"<R>\n<N\xC3\xB3" "do/></R>",                                  "N\xC3\xB3" "do",  "line 2, column 2"},
        {"<R>\n<\xE4\xB8\xAD\xE6\x96\x87/></R>",                      "\xE4\xB8\xAD\xE6\x96\x87", "line 2, column 2"},
        {"<R>\n<\xF0\x90\x80\x80/></R>",                              "\xF0\x90\x80\x80", "line 2, column 2"},
        {"<R>\n<N\xC3\xB3" "do/><B/></R>",                              "B", "line 2, column 9"},
        {"<R>\n<\xE4\xB8\xAD\xE6\x96\x87 \xC3\xA1=\"\xC3\xA9\"/><B/></R>",   "B", "line 2, column 13"},
        {"<R>\n\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80<B/></R>",              "B", "line 2, column 5"},
        {"<R>\n<!--\xC3\xBC--><B/></R>",                              "B", "line 2, column 10"},
        {"<R>\n<![CDATA[\xC3\x9F]]><B/></R>",                         "B", "line 2, column 15"},
        {"<R>\n<?pi \xC3\xB1?><B/></R>",                              "B", "line 2, column 10"},
        {"<R>\n<A a=\"&#xE4;\xC3\xA4\"/><B/></R>",                      "B", "line 2, column 18"},
        {"<Wurzel\xC3\xA4><B/></Wurzel\xC3\xA4>",                       "B", "line 1, column 11"},
        {"\xEF\xBB\xBF<R\xC3\xA4><B/></R\xC3\xA4>",                      "R\xC3\xA4", "line 1, column 2"},
        {"\xEF\xBB\xBF<R\xC3\xA4><B/></R\xC3\xA4>",                      "B", "line 1, column 6"},
    };
    // clang-format on
    for (const auto& c : cases) {
        // A new document for each case, so no places from an earlier text can be mistaken for
        // those of this one. In the table, names such as "N\xC3\xB3" "do" are split in two because
        // a hexadecimal escape takes as many digits as follow, and the d would become part of it.
        Xml_Document doc;
        // Columns follow the characters of the source, not the resolved value: &#xE4; counts as
        // six, which puts B at column 18. A character beyond U+FFFF counts once, although it takes
        // four bytes in UTF-8 and two units in UTF-16: after three characters of text and a '<', B
        // is at column 5. A byte order mark at the start counts as nothing, so the root's name is
        // still at column 2.
        const auto error = doc.load_text(c.file, "f.xml", roomy);
        ASSERT_FALSE(error.has_value()) << error->english_text().toStdString();
        // Searches the whole tree from the document node, so one lookup serves both the root and
        // its children. Nodes without a name, such as text, give an empty string, which matches no
        // case.
        const pugi::xml_node element = doc.doc().find_node(
            [&](const pugi::xml_node& n) { return std::strcmp(n.name(), c.element) == 0; });
        // Stops the test if the name was not found, since the null node would otherwise be passed
        // to error_at.
        ASSERT_TRUE(element) << c.element;
        EXPECT_EQ(doc.error_at(element, "f.xml", platform::Message::verbatim("x"))
                      .english_text()
                      .toStdString(),
                  std::string("File f.xml, ") + c.place + ": element " + c.element + ": x");
    }
}

} // namespace
