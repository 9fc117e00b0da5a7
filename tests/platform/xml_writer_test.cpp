// What the document service writes, its reader reads back unchanged, and what its reader
// would refuse is not written.
#include "platform/xml_document.h"
#include "support/files.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace platform;
using test_support::read_file;
using test_support::write_file;

constexpr Xml_Limits roomy{.bytes = 1024 * 1024,
                           .nodes = 100000,
                           .attributes_per_element = 64,
                           .value_characters = field_characters};

struct Saved_Value {
    const char* name;
    QString value;
    QByteArray text;      // how the element V holds it in the file
    QByteArray attribute; // how the attribute a holds it
};

std::ostream& operator<<(std::ostream& out, const Saved_Value& v) {
    return out << v.name;
}

// clang-format off
const Saved_Value saved_values[] = {
    // A raw CR would read as a line end (2.11), so it is a reference in texts too.
    {"carriage_return",  "a\rb",    "a&#13;b",        "a&#13;b"},
    {"crlf",             "a\r\nb",  "a&#13;\nb",      "a&#13;&#10;b"},
    // A text of blanks alone would read as blanks between elements and be dropped.
    {"two_blanks",       "  ",      "&#32; ",         "  "},
    {"tab",              "\t",      "&#09;",          "&#09;"},
    {"line_feed_blank",  "\n ",     "&#10; ",         "&#10; "},
    {"blanks_around",    " x ",     " x ",            " x "},
    {"markup",           "<&>\"'",  "&lt;&amp;&gt;\"'", "&lt;&amp;>&quot;'"},
    {"cdata_end",        "]]>",     "]]&gt;",         "]]>"},
    {"beyond_ascii",     QStringLiteral("\u00E4\u20AC\U0001F600"),
                         "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"},
};
// clang-format on

class Saved : public ::testing::TestWithParam<Saved_Value> {};

TEST_P(Saved, ReadsBackUnchangedAndSavesAgainTheSame) {
    const Saved_Value& v = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("v.xml");
    Xml_Document doc;
    pugi::xml_node root = append_element(doc.doc(), "R");
    append_attribute(root, "a", v.value);
    append_text_element(root, "V", v.value);
    ASSERT_FALSE(doc.save_file(path, roomy));
    const QByteArray bytes = read_file(path);
    EXPECT_EQ(bytes, "<R a=\"" + v.attribute + "\"><V>" + v.text + "</V></R>");

    Xml_Document back;
    const auto error = back.load_file(path, roomy);
    ASSERT_FALSE(error.has_value()) << error->english_text().toStdString();
    EXPECT_EQ(attribute_text(back.root(), "a"), v.value);
    EXPECT_EQ(child_text(back.root(), "V"), v.value);
    EXPECT_EQ(back.to_bytes(), bytes);
}

INSTANTIATE_TEST_SUITE_P(Table, Saved, ::testing::ValuesIn(saved_values),
                         [](const auto& info) { return std::string(info.param.name); });

// An element's text is all its pieces, whatever markup stands between them.
TEST(Xml_Document, ElementTextJoinsItsPieces) {
    // clang-format off
    const struct { const char* file; const char* text; } cases[] = {
        {"<R>14<!--x-->39</R>",                    "1439"},
        {"<R>abc<![CDATA[def]]>ghi</R>",            "abcdefghi"},
        {"<R>a<?pi x?>b<![CDATA[]]>c</R>",          "abc"},
        {"<R>1 <!--x--> 2</R>",                     "1  2"},
        {"<R><![CDATA[<x>]]><![CDATA[&amp;]]></R>", "<x>&amp;"},
    };
    // clang-format on
    for (const auto& c : cases) {
        Xml_Document doc;
        ASSERT_FALSE(doc.load_text(c.file, "f.xml", roomy)) << c.file;
        EXPECT_EQ(element_text(doc.root()), QString::fromUtf8(c.text)) << c.file;
        EXPECT_EQ(child_text(doc.doc(), "R"), QString::fromUtf8(c.text)) << c.file;
    }
}

// The children of an element as "<name>" for an element, "T(text)", "C(text)" and "!" for a
// comment.
std::string children_of(const pugi::xml_node& element) {
    std::string out;
    for (const pugi::xml_node& child : element.children()) {
        if (child.type() == pugi::node_element)
            out += std::string("<") + child.name() + ">";
        else if (child.type() == pugi::node_pcdata)
            out += std::string("T(") + child.value() + ")";
        else if (child.type() == pugi::node_cdata)
            out += std::string("C(") + child.value() + ")";
        else if (child.type() == pugi::node_comment)
            out += "!";
    }
    return out;
}

// An element's text is all its character data, blanks between comments, instructions and
// CDATA sections too. Only where all of it is blanks between markup in an element that
// holds child elements (layout) does it read as no text, and then it adds no node among
// the children; an element without child elements keeps its blanks as its text. Saved,
// blanks alone are written with their first blank as a reference, and read back the same.
TEST(Xml_Document, BlanksBesideOtherCharacterDataAreText) {
    // clang-format off
    const struct { const char* file; const char* text; const char* children; const char* saved; } cases[] = {
        {"<a><![CDATA[x]]> <![CDATA[y]]></a>", "x y",     "C(x)T( )C(y)",   "<a><![CDATA[x]]>&#32;<![CDATA[y]]></a>"},
        {"<a>x<!--c--> <!--d-->y</a>",         "x y",     "T(x)!T( )!T(y)", "<a>x<!--c-->&#32;<!--d-->y</a>"},
        {"<a>\t<![CDATA[x]]>\t</a>",           "\tx\t",   "T(\t)C(x)T(\t)", "<a>&#09;<![CDATA[x]]>&#09;</a>"},
        {"<a> <?pi x?>y</a>",                  " y",      "T( )T(y)",       "<a> y</a>"},
        {"<a>\r\n<![CDATA[x]]>\r</a>",          "\nx\n",   "T(\n)C(x)T(\n)", "<a>&#10;<![CDATA[x]]>&#10;</a>"},
        {"<a><!--c--> <![CDATA[]]></a>",       " ",       "!T( )C()",       "<a><!--c-->&#32;<![CDATA[]]></a>"},
        {"<a>x<b/> </a>",                      "x ",      "T(x)<b>T( )",    "<a>x<b/>&#32;</a>"},
        {"<a> <b> <![CDATA[z]]></b> y</a>",    "  y",     "T( )<b>T( y)",   "<a>&#32;<b>&#32;<![CDATA[z]]></b> y</a>"},
        // Blanks alone beside child elements: layout, no text.
        {"<a>\n  <b/>\n  <!--c-->\n</a>",       "",        "<b>!",           "<a><b/><!--c--></a>"},
        {"<a> <b> </b> </a>",                  "",        "<b>",            "<a><b>&#32;</b></a>"},
        // Blanks alone in an element without child elements: its text.
        {"<a>  </a>",                          "  ",      "T(  )",          "<a>&#32; </a>"},
        {"<a>\r\n</a>",                        "\n",      "T(\n)",          "<a>&#10;</a>"},
        {"<a> <?pi?> </a>",                    "  ",      "T( )T( )",       "<a>&#32; </a>"},
        {"<a> <!--c--> </a>",                  "  ",      "T( )!T( )",      "<a>&#32;<!--c-->&#32;</a>"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Xml_Document doc;
        const auto error = doc.load_text(c.file, "f.xml", roomy);
        ASSERT_FALSE(error.has_value()) << error->english_text().toStdString();
        EXPECT_EQ(element_text(doc.root()), QString::fromUtf8(c.text));
        EXPECT_EQ(children_of(doc.root()), c.children);
        const QByteArray saved = doc.to_bytes();
        EXPECT_EQ(saved, QByteArray(c.saved));
        Xml_Document back;
        ASSERT_FALSE(back.load_text(saved, "f.xml", roomy));
        EXPECT_EQ(element_text(back.root()), QString::fromUtf8(c.text));
        EXPECT_EQ(back.to_bytes(), saved);
    }
    // The inner element of the nested case keeps its own blank beside its CDATA section.
    Xml_Document doc;
    ASSERT_FALSE(doc.load_text("<a> <b> <![CDATA[z]]></b> y</a>", "f.xml", roomy));
    EXPECT_EQ(child_text(doc.root(), "b"), QStringLiteral(" z"));
}

// A blank kept as text counts as a node and as characters of the element's text, as the
// writer counts them.
TEST(Xml_Document, BlanksKeptAsTextCountTowardsTheLimits) {
    const QByteArray file = "<a><![CDATA[x]]> <![CDATA[y]]></a>";
    // a, x, the blank, y: 4 nodes; "x y": 3 characters.
    const Xml_Limits exact{
        .bytes = 100, .nodes = 4, .attributes_per_element = 1, .value_characters = 3};
    Xml_Document doc;
    ASSERT_FALSE(doc.load_text(file, "f.xml", exact));
    Xml_Limits fewer_nodes = exact;
    fewer_nodes.nodes = 3;
    Xml_Limits fewer_characters = exact;
    fewer_characters.value_characters = 2;
    const auto nodes = doc.load_text(file, "f.xml", fewer_nodes);
    ASSERT_TRUE(nodes.has_value());
    EXPECT_TRUE(nodes->message.english().contains("more than 3"))
        << nodes->english_text().toStdString();
    const auto characters = doc.load_text(file, "f.xml", fewer_characters);
    ASSERT_TRUE(characters.has_value());
    EXPECT_TRUE(characters->message.english().contains("more than 2 characters"))
        << characters->english_text().toStdString();
}

// Texts that read back as one are written as one: blanks alone keep their first blank as
// a reference only at the start of the run, so the file saved again is the same bytes.
TEST(Xml_Document, TextsSideBySideSaveAsTheyReadBack) {
    // clang-format off
    const struct { const char* file; const char* saved; const char* text; } cases[] = {
        {"<R>&#32; <?pi?>x</R>",      "<R>  x</R>",       "  x"},
        {"<R>&#32;<?pi?>&#32;</R>",   "<R>&#32; </R>",    "  "},
        {"<R>x<?pi?>&#32;</R>",       "<R>x </R>",        "x "},
        {"<R>&#32;<!--c-->&#32;</R>", "<R>&#32;<!--c-->&#32;</R>", "  "},
    };
    // clang-format on
    for (const auto& c : cases) {
        Xml_Document doc;
        ASSERT_FALSE(doc.load_text(c.file, "f.xml", roomy)) << c.file;
        EXPECT_EQ(element_text(doc.root()), QString::fromUtf8(c.text)) << c.file;
        const QByteArray saved = doc.to_bytes();
        EXPECT_EQ(saved, QByteArray(c.saved)) << c.file;
        Xml_Document back;
        ASSERT_FALSE(back.load_text(saved, "f.xml", roomy)) << c.file;
        EXPECT_EQ(element_text(back.root()), QString::fromUtf8(c.text)) << c.file;
        EXPECT_EQ(back.to_bytes(), saved) << c.file;
    }
}

// The cap counts characters as read: escaping does not push a value over it.
TEST(Xml_Document, ValuesAtTheCapAreSavedAndReadBackHoweverTheyAreEscaped) {
    QTemporaryDir dir;
    const QString path = dir.filePath("cap.xml");
    // clang-format off
    const struct { const char* name; QString text; QString attribute; } cases[] = {
        {"greater_than", QString(8192, u'>'),         QString(field_characters, u'x')},
        {"quotes",       QString(field_characters, u'x'), QString(5462, u'"')},
        {"ampersands",   QString(field_characters, u'&'), QString(field_characters, u'&')},
        {"line_ends",    QString(field_characters, u'\r'), QString(field_characters, u'\n')},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Xml_Document doc;
        pugi::xml_node root = append_element(doc.doc(), "R");
        append_attribute(root, "a", c.attribute);
        append_text_element(root, "V", c.text);
        ASSERT_FALSE(doc.save_file(path, roomy));
        EXPECT_GT(read_file(path).size(), field_characters);
        Xml_Document back;
        const auto error = back.load_file(path, roomy);
        ASSERT_FALSE(error.has_value()) << error->english_text().toStdString();
        EXPECT_EQ(attribute_text(back.root(), "a"), c.attribute);
        EXPECT_EQ(child_text(back.root(), "V"), c.text);
    }
}

struct Over_Limit {
    const char* name;
    Xml_Limits limits;
    const char* element;   // named by the refusal; "" when none is
    const char* attribute; // likewise
    const char* cause;
};

std::ostream& operator<<(std::ostream& out, const Over_Limit& o) {
    return out << o.name;
}

// The document <R a="12"><V>345</V><!--c--></R>: 32 bytes in the file; 5 nodes (R, a,
// V, its text, the comment); 1 attribute; values of 2 and 3 characters.
constexpr Xml_Limits exact{
    .bytes = 32, .nodes = 5, .attributes_per_element = 1, .value_characters = 3};

template <class Field, class Value>
constexpr Xml_Limits with(Field Xml_Limits::*field, Value value) {
    Xml_Limits limits = exact;
    limits.*field = value;
    return limits;
}

// clang-format off
const Over_Limit over_limits[] = {
    {"bytes",      with(&Xml_Limits::bytes, 31),                  "",  "",  "31"},
    {"nodes",      with(&Xml_Limits::nodes, 4),                   "R", "",  "more than 4"},
    {"attributes", with(&Xml_Limits::attributes_per_element, 0),  "R", "",  "more than 0 attributes"},
    {"text",       with(&Xml_Limits::value_characters, 2),        "V", "",  "the text has 3 characters"},
    {"attribute",  with(&Xml_Limits::value_characters, 1),        "R", "a", "the value has 2 characters"},
};
// clang-format on

class Save_Over_Limit : public ::testing::TestWithParam<Over_Limit> {};

// One check serves every writer: what the reader of the file kind would refuse is not
// written, the cause is named, and the old file stays. At the limits, the file is
// written and its reader takes it.
TEST_P(Save_Over_Limit, IsRefusedAndTheOldFileStays) {
    const Over_Limit& o = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("f.xml");
    Xml_Document doc;
    pugi::xml_node root = append_element(doc.doc(), "R");
    append_attribute(root, "a", "12");
    append_text_element(root, "V", "345");
    append_comment(root, "c");
    ASSERT_EQ(doc.to_bytes(), QByteArray("<R a=\"12\"><V>345</V><!--c--></R>"));

    ASSERT_FALSE(doc.save_file(path, exact));
    Xml_Document back;
    ASSERT_FALSE(back.load_file(path, exact));

    ASSERT_TRUE(write_file(path, "<Old/>"));
    for (const bool kept_private : {false, true}) {
        const auto error =
            kept_private ? doc.save_private_file(path, o.limits) : doc.save_file(path, o.limits);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->file, path);
        EXPECT_EQ(error->element.english(), QString::fromUtf8(o.element));
        EXPECT_EQ(error->attribute, QString::fromUtf8(o.attribute));
        EXPECT_TRUE(error->message.english().contains(QString::fromUtf8(o.cause)))
            << error->english_text().toStdString();
        EXPECT_EQ(read_file(path), QByteArray("<Old/>"));
        // The reader refuses the same document by the same limits.
        EXPECT_TRUE(back.load_text(doc.to_bytes(), path, o.limits).has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Save_Over_Limit, ::testing::ValuesIn(over_limits),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
