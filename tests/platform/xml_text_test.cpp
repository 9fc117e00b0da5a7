/*
 * Checks that text which XML 1.0 cannot carry is found before saving, at three levels: a single
 * code point, a UTF-16 string and a whole pugixml tree. Two tables drive the parameterised tests.
 * A string case gives the index and code of the first bad character; a tree case builds its
 * document in memory through a function pointer and gives the element, attribute and message that
 * the search must report. An empty optional in one table and a null message in the other mark the
 * cases where nothing may be found.
 */
#include "platform/xml_document.h"
#include "platform/xml_text.h"
#include "support/english_words.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace platform {

// Stands in namespace platform because gtest finds PrintTo by argument-dependent lookup, in the
// namespace of the printed type. The index goes out before std::hex is set, so only the code is
// written in hexadecimal, and the cast makes it print as a number.
void PrintTo(const Non_Xml_Char& c, std::ostream* os) {
    *os << "index " << c.index << " code " << std::hex << static_cast<unsigned>(c.code);
}

} // namespace platform

namespace {

using platform::Non_Xml_Char;

// The edges of XML 1.0's production [2] Char ::= #x9 | #xA | #xD | [#x20-#xD7FF] |
// [#xE000-#xFFFD] | [#x10000-#x10FFFF], as UTF-16 text after "a".
struct Char_Case {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // ASCII letters, digits and underscores, which gtest demands of parameter names.
    const char* name;
    std::u16string text;
    // The index counts UTF-16 units, not characters: in "first_of_two" the a is unit 0, U+1F600
    // takes units 1 and 2, and U+0002 is found at 3. In "two_highs" unit 1 is the fault because
    // another high surrogate follows it; units 2 and 3 form a valid pair.
    std::optional<Non_Xml_Char> expected;
};

void PrintTo(const Char_Case& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const Char_Case char_cases[] = {
    {"empty",               u"",                     std::nullopt},
    {"tab",                 u"a\u0009",              std::nullopt},
    {"line_feed",           u"a\u000A",              std::nullopt},
    {"carriage_return",     u"a\u000D",              std::nullopt},
    {"blank",               u"a\u0020",              std::nullopt},
    {"last_before_gap",     u"a\uD7FF",              std::nullopt},
    {"first_after_gap",     u"a\uE000",              std::nullopt},
    {"fffd",                u"a\uFFFD",              std::nullopt},
    {"first_supplementary", u"a\U00010000",          std::nullopt},
    {"last_supplementary",  u"a\U0010FFFF",          std::nullopt},
    {"nul",                 std::u16string(u"a\0b", 3), Non_Xml_Char{1, 0x0}},
    {"soh",                 u"a\u0001",              Non_Xml_Char{1, 0x1}},
    {"backspace",           u"a\u0008",              Non_Xml_Char{1, 0x8}},
    {"vertical_tab",        u"a\u000B",              Non_Xml_Char{1, 0xB}},
    {"form_feed",           u"a\u000C",              Non_Xml_Char{1, 0xC}},
    {"shift_out",           u"a\u000E",              Non_Xml_Char{1, 0xE}},
    {"unit_separator",      u"a\u001F",              Non_Xml_Char{1, 0x1F}},
    {"lone_high_at_end",    {u'a', 0xD800},          Non_Xml_Char{1, 0xD800}},
    {"lone_high_then_text", {u'a', 0xDBFF, u'b'},    Non_Xml_Char{1, 0xDBFF}},
    {"lone_low",            {u'a', 0xDC00, u'b'},    Non_Xml_Char{1, 0xDC00}},
    {"low_before_high",     {u'a', 0xDFFF, 0xD800},  Non_Xml_Char{1, 0xDFFF}},
    {"two_highs",           {u'a', 0xD800, 0xD800, 0xDC00}, Non_Xml_Char{1, 0xD800}},
    {"fffe",                u"a\uFFFE",              Non_Xml_Char{1, 0xFFFE}},
    {"ffff",                u"a\uFFFF",              Non_Xml_Char{1, 0xFFFF}},
    {"first_of_two",        u"a\U0001F600\u0002\u0003", Non_Xml_Char{3, 0x2}},
};
// clang-format on

class Xml_Char : public ::testing::TestWithParam<Char_Case> {};

TEST_P(Xml_Char, FirstCharacterOutsideTheProductionIsFound) {
    const Char_Case& c = GetParam();
    // Converts by length, not up to a terminator, so the text after an embedded NUL is kept.
    const QString text = QString::fromStdU16String(c.text);
    EXPECT_EQ(platform::first_non_xml_char(text), c.expected);
    // The yes-or-no check must agree with the search in each case; empty text counts as XML text.
    EXPECT_EQ(platform::is_xml_text(text), !c.expected.has_value());
}

INSTANTIATE_TEST_SUITE_P(Edges, Xml_Char, ::testing::ValuesIn(char_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Sets the edges of the ranges beside their refused neighbours, such as 0x9 after 0x8 and 0x10FFFF
// before 0x110000. A surrogate is refused here as a code point, although a pair of them in a
// string stands for an allowed character.
TEST(Xml_Char, CodePointsOfTheProduction) {
    // clang-format off
    const struct { char32_t code; bool allowed; } cases[] = {
        {0x0, false},     {0x8, false},     {0x9, true},       {0xA, true},      {0xB, false},
        {0xC, false},     {0xD, true},      {0xE, false},      {0x1F, false},    {0x20, true},
        {0xD7FF, true},   {0xD800, false},  {0xDFFF, false},   {0xE000, true},   {0xFFFD, true},
        {0xFFFE, false},  {0xFFFF, false},  {0x10000, true},   {0x10FFFF, true}, {0x110000, false},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(platform::is_xml_char(c.code), c.allowed) << std::hex << unsigned(c.code);
}

// Names are padded to four hexadecimal digits and grow beyond that when needed, as 0x1F600 shows.
TEST(Xml_Char, NamesAndReasons) {
    EXPECT_EQ(platform::character_name(0x1), "U+0001");
    EXPECT_EQ(platform::character_name(0xFFFE), "U+FFFE");
    EXPECT_EQ(platform::character_name(0x1F600), "U+1F600");
    EXPECT_EQ(test_support::english(platform::non_xml_text_reason(u"x\u001By")),
              QStringLiteral("holds U+001B, a character that an XML file cannot carry"));
    // A tab is a control character that the production allows, so there is no reason to report.
    EXPECT_EQ(platform::non_xml_text_reason(u"x\ty"), std::nullopt);
}

// A document built for saving: what a strict reader would refuse is found before the
// bytes are written (pugixml itself would write U+0001 as "&#01;").
struct Document_Case {
    const char* name;
    // Receives the document node by value; a pugixml node is a handle, so what the function
    // appends lands in the caller's document.
    void (*build)(pugi::xml_node document);
    // Empty for the comment cases, whose comment stands beside the root and so inside no element.
    const char* element;
    // Empty when the fault is in an element's text or in a comment.
    const char* attribute;
    const char* message; // nullptr: the document can be saved
};

void PrintTo(const Document_Case& c, std::ostream* os) {
    *os << c.name;
}

// Puts the value one level below the root and behind a good attribute, so the search has to
// descend and pass over "ok" to reach it. pugixml stores the bytes as given, which lets text that
// is not UTF-8 into the tree.
void attribute_value(pugi::xml_node d, const char* value) {
    pugi::xml_node root = d.append_child("Root");
    root.append_attribute("ok").set_value("fine");
    root.append_child("Child").append_attribute("Desc").set_value(value);
}

// clang-format off
const Document_Case document_cases[] = {
    {"clean",              [](pugi::xml_node d) { attribute_value(d, "a\tb\r\n\xE2\x82\xAC\xF0\x9F\x98\x80"); },
                           nullptr, nullptr, nullptr},
    {"control_in_value",   [](pugi::xml_node d) { attribute_value(d, "a\x01"); },
                           "Child", "Desc", "the text holds U+0001, a character that an XML file cannot carry"},
    {"fffe_in_value",      [](pugi::xml_node d) { attribute_value(d, "\xEF\xBF\xBE"); },
                           "Child", "Desc", "the text holds U+FFFE, a character that an XML file cannot carry"},
    {"latin1_in_value",    [](pugi::xml_node d) { attribute_value(d, "Z\xE4hler"); },
                           "Child", "Desc", "the text is not UTF-8"},
    {"encoded_surrogate",  [](pugi::xml_node d) { attribute_value(d, "\xED\xA0\x80"); },
                           "Child", "Desc", "the text is not UTF-8"},
    {"control_in_text",    [](pugi::xml_node d) { d.append_child("Root").append_child("E").text().set("1\x1F"); },
                           "E", "", "the text holds U+001F, a character that an XML file cannot carry"},
    {"double_dash_comment",[](pugi::xml_node d) { d.append_child("Root"); d.append_child(pugi::node_comment).set_value("a--b"); },
                           "", "", "a comment may not hold \"--\" or end in \"-\""},
    {"dash_ends_comment",  [](pugi::xml_node d) { d.append_child("Root"); d.append_child(pugi::node_comment).set_value("a-"); },
                           "", "", "a comment may not hold \"--\" or end in \"-\""},
    {"version_comment",    [](pugi::xml_node d) { d.append_child("Root"); d.append_child(pugi::node_comment).set_value("SW_VERSION = 1.002"); },
                           nullptr, nullptr, nullptr},
};
// clang-format on

class Unsavable_Text : public ::testing::TestWithParam<Document_Case> {};

TEST_P(Unsavable_Text, IsFoundWithItsPlace) {
    const Document_Case& c = GetParam();
    platform::Xml_Document doc;
    c.build(doc.doc());
    const std::optional<platform::File_Error> error =
        platform::first_unsavable_text(doc.doc(), QStringLiteral("/p/M_Bus.xml"));
    // The clean cases leave element and attribute null too, so the test must return before the
    // comparisons below.
    if (!c.message) {
        EXPECT_EQ(error, std::nullopt);
        return;
    }
    // Has to be an ASSERT: the lines below dereference the optional.
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->file, QStringLiteral("/p/M_Bus.xml"));
    EXPECT_EQ(error->element.english(), QString::fromUtf8(c.element));
    EXPECT_EQ(error->attribute, QString::fromUtf8(c.attribute));
    EXPECT_EQ(error->message.english(), QString::fromUtf8(c.message));
}

INSTANTIATE_TEST_SUITE_P(Documents, Unsavable_Text, ::testing::ValuesIn(document_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
