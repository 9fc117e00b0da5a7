#include "platform/paths.h"
#include "platform/xml_document.h"
#include "support/files.h"
#include "support/malformed_xml.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string_view>

namespace {

using namespace platform;
using namespace std::string_view_literals;

using test_support::read_file;
using test_support::write_file;

// Far above every case here, so that only the limits under test refuse.
constexpr Xml_Limits roomy{
    .bytes = 1024 * 1024, .nodes = 100000, .attributes_per_element = 64, .value_characters = 1000};

QByteArray bytes_of(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// UTF-16 or UTF-32 of either byte order, with its byte-order mark.
QByteArray wide(std::u32string_view text, int unit, bool big_endian) {
    QByteArray out;
    const auto put = [&](char32_t value) {
        for (int i = 0; i < unit; ++i) {
            const int shift = big_endian ? 8 * (unit - 1 - i) : 8 * i;
            out.append(static_cast<char>((value >> shift) & 0xFF));
        }
    };
    put(0xFEFF);
    for (const char32_t c : text) {
        if (unit == 2 && c > 0xFFFF) {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    return out;
}

TEST(Xml_Document, BuildsSavesWithoutDeclarationAndReadsBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.xml");
    Xml_Document doc;
    pugi::xml_node root = append_element(doc.doc(), "Root");
    append_comment(doc.doc(), "SW_VERSION = 3.007");
    pugi::xml_node item = append_element(root, "Item");
    append_attribute(item, "zeta", "1");
    append_attribute(item, "alpha", QStringLiteral("N\u00B0 <&>"));
    append_text_element(root, "Value", "text");
    ASSERT_FALSE(doc.save_file(path));

    const QByteArray bytes = read_file(path);
    // UTF-8 without a declaration and without indentation; attributes stay in the order
    // they were added, and special characters are escaped.
    EXPECT_EQ(bytes, QByteArray("<Root><Item zeta=\"1\" alpha=\"N\xC2\xB0 &lt;&amp;>\"/>"
                                "<Value>text</Value></Root><!--SW_VERSION = 3.007-->"));

    Xml_Document back;
    ASSERT_FALSE(back.load_file(path, roomy));
    EXPECT_STREQ(back.root().name(), "Root");
    EXPECT_EQ(child_text(back.root(), "Value"), QString("text"));
    EXPECT_EQ(attribute_text(back.root().child("Item"), "alpha"), QStringLiteral("N\u00B0 <&>"));
    EXPECT_FALSE(child_text(back.root(), "Missing").has_value());
    EXPECT_EQ(back.to_bytes(), bytes);
}

TEST(Xml_Document, RootIsTheFirstElementAfterDeclarationAndComment) {
    Xml_Document doc;
    ASSERT_FALSE(
        doc.load_text("<?xml version=\"1.0\"?>\n<!-- note -->\n<A><B>x</B></A>", "a.xml", roomy));
    EXPECT_STREQ(doc.root().name(), "A");
}

TEST(Xml_Document, ErrorNamesFileLineAndColumn) {
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.xml");
    ASSERT_TRUE(write_file(path, "<A>\n  <B>x</C>\n</A>"));
    Xml_Document doc;
    const auto error = doc.load_file(path, roomy);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->file, path);
    EXPECT_EQ(error->line, 2);
    EXPECT_GT(error->column, 1);
    EXPECT_TRUE(error->english_text().contains(path));
    EXPECT_TRUE(error->english_text().contains("line 2"));
    EXPECT_FALSE(doc.root());

    const auto missing = doc.load_file(dir.filePath("none.xml"), roomy);
    ASSERT_TRUE(missing.has_value());
    EXPECT_TRUE(missing->english_text().contains("none.xml"));
}

TEST(Xml_Document, ErrorAtANodeNamesItsElementLineAndColumn) {
    const QByteArray source = "<A>\n  <B>\n    <C x=\"1\"/>\n  </B>\n</A>";
    Xml_Document doc;
    ASSERT_FALSE(doc.load_text(source, "f.xml", roomy));
    const File_Error error = doc.error_at(doc.root().child("B").child("C"), "f.xml",
                                          platform::Message::verbatim("not known"));
    EXPECT_EQ(error.english_text(),
              QStringLiteral("File f.xml, line 3, column 6: element C: not known"));
}

// Places count characters, whatever the encoding spends on them.
TEST(Xml_Document, PlacesAreInCharactersInEveryEncoding) {
    // U+00E4 and U+20AC take two and three bytes in UTF-8, one unit in UTF-16; U+1F600
    // takes two UTF-16 units; one column each.
    const std::u32string_view text = U"<A d=\"\u00E4\u20AC\U0001F600\">\n  <B/> <C/>\n</A>";
    const QByteArray latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                              "<A d=\"\xE4\xE4\xE4\">\n  <B/> <C/>\n</A>";
    const QByteArray forms[] = {QString::fromStdU32String(std::u32string(text)).toUtf8(),
                                wide(text, 2, false), wide(text, 2, true), wide(text, 4, false),
                                latin1};
    for (const QByteArray& form : forms) {
        Xml_Document doc;
        ASSERT_FALSE(doc.load_text(form, "u.xml", roomy)) << form.toHex().toStdString();
        const File_Error error =
            doc.error_at(doc.root().child("C"), "u.xml", platform::Message::verbatim("not known"));
        EXPECT_EQ(error.english_text(),
                  QStringLiteral("File u.xml, line 2, column 9: element C: not known"));
    }
    // A fault after such characters.
    const std::u32string_view broken = U"<A d=\"\u00E4\u20AC\U0001F600\">\n  <B> <C/>\n</A>";
    for (const QByteArray& form :
         {QString::fromStdU32String(std::u32string(broken)).toUtf8(), wide(broken, 2, false)}) {
        Xml_Document doc;
        const auto error = doc.load_text(form, "u.xml", roomy);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->line, 3);
    }
}

class Malformed : public ::testing::TestWithParam<test_support::Malformed_Xml> {};

// Each is refused with the place of its fault; the file stays as it was.
TEST_P(Malformed, IsRefusedWithThePlaceAndCause) {
    const test_support::Malformed_Xml& m = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("file.xml");
    const QByteArray bytes = test_support::malformed_bytes(m);
    ASSERT_TRUE(write_file(path, bytes));
    Xml_Document doc;
    test_support::expect_refusal(m, doc.load_file(path, roomy), path);
    EXPECT_FALSE(doc.root());
    EXPECT_EQ(read_file(path), bytes);
}

INSTANTIATE_TEST_SUITE_P(Table, Malformed, ::testing::ValuesIn(test_support::malformed_xml),
                         [](const auto& info) { return std::string(info.param.name); });

struct Encoded_Case {
    const char* name;
    QByteArray bytes;
    const char* text; // in UTF-8: the attribute Desc of the root, then its element text
};

std::ostream& operator<<(std::ostream& out, const Encoded_Case& c) {
    return out << c.name;
}

const std::u32string_view zaehler = U"<A Desc=\"Z\u00E4hler \u20AC\">\u00B5s \U0001D11E</A>";

// clang-format off
const Encoded_Case encoded_cases[] = {
    {"utf8",                bytes_of("<A Desc=\"Z\xC3\xA4hler \xE2\x82\xAC\">\xC2\xB5s \xF0\x9D\x84\x9E</A>"sv),
                            "Z\xC3\xA4hler \xE2\x82\xAC|\xC2\xB5s \xF0\x9D\x84\x9E"},
    {"utf8_with_mark",      bytes_of("\xEF\xBB\xBF<A Desc=\"Z\xC3\xA4hler\">x</A>"sv), "Z\xC3\xA4hler|x"},
    {"utf8_declared",       bytes_of("<?xml version='1.0' encoding='utf-8'?><A Desc=\"\xC3\xA4\">x</A>"sv),
                            "\xC3\xA4|x"},
    {"utf16le_with_mark",   wide(zaehler, 2, false), "Z\xC3\xA4hler \xE2\x82\xAC|\xC2\xB5s \xF0\x9D\x84\x9E"},
    {"utf16be_with_mark",   wide(zaehler, 2, true),  "Z\xC3\xA4hler \xE2\x82\xAC|\xC2\xB5s \xF0\x9D\x84\x9E"},
    {"utf16le_declared",    wide(U"<?xml version=\"1.0\" encoding=\"UTF-16\"?><A Desc=\"\u00E4\">x</A>", 2, false),
                            "\xC3\xA4|x"},
    {"utf16le_without_mark",bytes_of("<\0?\0x\0m\0l\0 \0v\0e\0r\0s\0i\0o\0n\0=\0\"\0001\0.\0000\0\"\0"
                                     " \0e\0n\0c\0o\0d\0i\0n\0g\0=\0\"\0U\0T\0F\0-\0001\0006\0\"\0?\0>\0"
                                     "<\0A\0 \0D\0e\0s\0c\0=\0\"\0\xE4\0\"\0>\0x\0<\0/\0A\0>\0"sv),
                            "\xC3\xA4|x"},
    {"utf32le_with_mark",   wide(zaehler, 4, false), "Z\xC3\xA4hler \xE2\x82\xAC|\xC2\xB5s \xF0\x9D\x84\x9E"},
    {"utf32be_with_mark",   wide(zaehler, 4, true),  "Z\xC3\xA4hler \xE2\x82\xAC|\xC2\xB5s \xF0\x9D\x84\x9E"},
    // ISO-8859-1: E4 is U+00E4, B5 U+00B5, and 80 the control U+0080.
    {"iso_8859_1",          bytes_of("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><A Desc=\"Z\xE4hler\">\xB5s\x80</A>"sv),
                            "Z\xC3\xA4hler|\xC2\xB5s\xC2\x80"},
    {"latin1_lower_case",   bytes_of("<?xml version=\"1.0\" encoding=\"latin1\"?><A Desc=\"\xE4\">x</A>"sv), "\xC3\xA4|x"},
    // Windows-1252: 80 is U+20AC, 9C U+0153, E4 U+00E4.
    {"windows_1252",        bytes_of("<?xml version=\"1.0\" encoding=\"windows-1252\"?><A Desc=\"Z\xE4hler \x80\">\x9C</A>"sv),
                            "Z\xC3\xA4hler \xE2\x82\xAC|\xC5\x93"},
    {"us_ascii",            bytes_of("<?xml version=\"1.0\" encoding=\"US-ASCII\"?><A Desc=\"Zahler\">x</A>"sv), "Zahler|x"},
    // ISO-8859-15, one of the encodings the platform knows by name: A4 is U+20AC.
    {"iso_8859_15",         bytes_of("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><A Desc=\"\xA4 \xE4\">x</A>"sv),
                            "\xE2\x82\xAC \xC3\xA4|x"},
    // References are read as XML 1.0 reads them, in any encoding.
    {"references",          bytes_of("<A Desc=\"&lt;&#228;&#x20AC;&quot;\">&amp;&#10;</A>"sv),
                            "<\xC3\xA4\xE2\x82\xAC\"|&\n"},
};
// clang-format on

class Encoded : public ::testing::TestWithParam<Encoded_Case> {};

TEST_P(Encoded, ReadsTheText) {
    const Encoded_Case& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("file.xml");
    ASSERT_TRUE(write_file(path, c.bytes));
    Xml_Document doc;
    const auto error = doc.load_file(path, roomy);
    ASSERT_FALSE(error.has_value()) << error->english_text().toStdString();
    EXPECT_EQ(attribute_text(doc.root(), "Desc") + u'|' + element_text(doc.root()),
              QString::fromUtf8(c.text));
}

INSTANTIATE_TEST_SUITE_P(Table, Encoded, ::testing::ValuesIn(encoded_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct Limit_Case {
    const char* name;
    QByteArray bytes;
    Xml_Limits limits;
    const char* refusal; // a part of the message; nullptr when the file is read
};

std::ostream& operator<<(std::ostream& out, const Limit_Case& c) {
    return out << c.name;
}

// "<R a="1"><E/>t<!--c--></R>": 26 bytes; 5 nodes (R, a, E, t, c); 1 attribute; values of
// 1 character.
const QByteArray five_nodes = "<R a=\"1\"><E/>t<!--c--></R>";

constexpr Xml_Limits tight{
    .bytes = 26, .nodes = 5, .attributes_per_element = 1, .value_characters = 1};

constexpr Xml_Limits with(Xml_Limits limits, qint64 Xml_Limits::*field, qint64 value) {
    limits.*field = value;
    return limits;
}

constexpr Xml_Limits with(Xml_Limits limits, int Xml_Limits::*field, int value) {
    limits.*field = value;
    return limits;
}

// clang-format off
const Limit_Case limit_cases[] = {
    {"at_every_limit",       five_nodes,                   tight,                                     nullptr},
    {"one_byte_over",        five_nodes,                   with(tight, &Xml_Limits::bytes, 25),
                             "the file is larger than 25 bytes, the most that is read of it"},
    {"one_node_over",        five_nodes,                   with(tight, &Xml_Limits::nodes, 4),
                             "more than 4 elements, attributes, texts and comments"},
    {"one_attribute_over",   "<R a=\"1\" b=\"2\"/>",         tight,                                     "more than 1 attributes"},
    {"equals_in_values_are_no_attributes",
                             "<R a=\"x=y=z\"/>",              with(tight, &Xml_Limits::value_characters, 5), nullptr},
    {"attribute_value_over", "<R a=\"12\"/>",                 tight,                                     "a value of more than 1 characters"},
    {"text_over",            "<R>12</R>",                    tight,                                     "a value of more than 1 characters"},
    {"cdata_over",           "<R><![CDATA[12]]></R>",        tight,                                     "a value of more than 1 characters"},
    {"comments_are_no_values","<R><!--a long comment--></R>", with(tight, &Xml_Limits::bytes, 100), nullptr},
    {"markup_in_comments_is_not_counted",
                             "<R><!--<a b=\"1\" c=\"2\">--><![CDATA[<d e=\"1\" f=\"2\">]]></R>",
                             {.bytes = 100, .nodes = 3, .attributes_per_element = 1, .value_characters = 15}, nullptr},
};
// clang-format on

class Limits : public ::testing::TestWithParam<Limit_Case> {};

TEST_P(Limits, RefuseWhatIsOverThemByName) {
    const Limit_Case& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("file.xml");
    ASSERT_TRUE(write_file(path, c.bytes));
    Xml_Document doc;
    const auto error = doc.load_file(path, c.limits);
    if (!c.refusal) {
        EXPECT_FALSE(error.has_value()) << error->english_text().toStdString();
        return;
    }
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->file, path);
    EXPECT_TRUE(error->message.english().contains(QString::fromUtf8(c.refusal)))
        << error->english_text().toStdString();
    // Refused the same from the bytes.
    const auto from_bytes = doc.load_text(c.bytes, path, c.limits);
    ASSERT_TRUE(from_bytes.has_value());
    EXPECT_EQ(from_bytes->english_text(), error->english_text());
}

INSTANTIATE_TEST_SUITE_P(Table, Limits, ::testing::ValuesIn(limit_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A file of many attributes in one element is refused before the parser, whose check for
// a repeated name would take the square of their number.
TEST(Xml_Document, ManyAttributesAreRefusedBeforeTheyAreParsed) {
    QByteArray text = "<R";
    for (int i = 0; i < 200000; ++i)
        text += " a" + QByteArray::number(i) + "=\"\"";
    text += "/>";
    Xml_Document doc;
    const auto error = doc.load_text(text, "wide.xml",
                                     {.bytes = 8 * 1024 * 1024,
                                      .nodes = 1000000,
                                      .attributes_per_element = 64,
                                      .value_characters = 1000});
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->message.english().contains("more than 64 attributes"))
        << error->english_text().toStdString();
    EXPECT_EQ(error->line, 1);
}

TEST(Xml_Document, DoctypeWithoutDeclarationsIsRead) {
    Xml_Document doc;
    const auto error = doc.load_text(
        "<!DOCTYPE Root SYSTEM \"root.dtd\" [<!ELEMENT Root ANY><!-- it's a \"note\" -->]>"
        "<Root Desc=\"x\"/>",
        "d.xml", roomy);
    ASSERT_FALSE(error.has_value()) << error->english_text().toStdString();
    EXPECT_EQ(attribute_text(doc.root(), "Desc"), QString("x"));
}

TEST(File_Error, TextNamesWhatIsKnown) {
    const auto V = [](const char* words) { return platform::Message::verbatim(words); };
    // clang-format off
    const struct { File_Error error; const char* text; } cases[] = {
        {{.file = "/p/a.xml", .message = V("gone")},                          "File /p/a.xml: gone"},
        {{.file = "/p/a.xml", .line = 4, .column = 7, .message = V("bad")},   "File /p/a.xml, line 4, column 7: bad"},
        {{.file = "/p/a.xml", .line = 4, .message = V("bad")},                "File /p/a.xml, line 4: bad"},
        {{.file = "/p/M_Bus.xml", .line = 3, .column = 2, .element = V("Nodo"), .attribute = "Dim",
          .message = V("not a number")},
         "File /p/M_Bus.xml, line 3, column 2: element Nodo, attribute Dim: not a number"},
        {{.file = "f", .element = V("Par_Gen"), .message = V("missing")},       "File f: element Par_Gen: missing"},
        {{.file = "f", .attribute = "ID", .message = V("missing")},          "File f: attribute ID: missing"},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(c.error.english_text(), QString::fromUtf8(c.text));
    const File_Failure failure(cases[3].error);
    EXPECT_EQ(failure.error().attribute, "Dim");
    EXPECT_STREQ(failure.what(), cases[3].text);
}

TEST(Xml_Document, FailedSaveKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.xml");
    ASSERT_TRUE(write_file(path, "<Old/>"));
    Xml_Document doc;
    append_element(doc.doc(), "New");
    // A folder in place of the file's folder cannot be written.
    EXPECT_TRUE(doc.save_file(dir.filePath("no/such/folder/x.xml")).has_value());
    EXPECT_EQ(read_file(path), QByteArray("<Old/>"));
}

// Text that XML 1.0 cannot carry (here U+0001, which a writer could only put down as the
// forbidden "&#1;") is never saved, by either save, in a value or in an element's text.
TEST(Xml_Document, SaveRefusesTextThatNoReaderWouldTake) {
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.xml");
    ASSERT_TRUE(write_file(path, "<Old/>"));
    for (const bool in_attribute : {true, false}) {
        SCOPED_TRACE(in_attribute ? "attribute" : "text");
        Xml_Document doc;
        pugi::xml_node root = append_element(doc.doc(), "Root");
        if (in_attribute)
            append_attribute(append_element(root, "Meter"), "Descrizione",
                             QStringLiteral("A\u0001B"));
        else
            append_text_element(root, "Meter", QStringLiteral("A\u0001B"));
        for (const bool kept_private : {false, true}) {
            const auto error = kept_private ? doc.save_private_file(path) : doc.save_file(path);
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->file, path);
            EXPECT_TRUE(error->english_text().contains("Meter"))
                << error->english_text().toStdString();
            if (in_attribute)
                EXPECT_EQ(error->attribute, "Descrizione");
            EXPECT_EQ(read_file(path), QByteArray("<Old/>"));
        }
    }
}

TEST(Xml_Document, PrivateSaveLeavesTheFileToItsOwnerOnly) {
    QTemporaryDir dir;
    const QString path = dir.filePath("keys.xml");
    ASSERT_TRUE(write_file(path, "<Old/>"));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther));
    Xml_Document doc;
    append_element(doc.doc(), "New");
    ASSERT_FALSE(doc.save_private_file(path).has_value());
    EXPECT_EQ(read_file(path), QByteArray("<New/>"));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile::permissions(path) & others, QFileDevice::Permissions());

    // A plain save keeps the permissions the file has.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOther));
    ASSERT_FALSE(doc.save_file(path).has_value());
    EXPECT_TRUE(QFile::permissions(path) & QFileDevice::ReadOther);
}

TEST(Join_Path, JoinsWithOneSeparator) {
    EXPECT_EQ(join_path({"/opt/k", "PROJECTS", "P1", "ParGen.xml"}),
              QString("/opt/k/PROJECTS/P1/ParGen.xml"));
    EXPECT_EQ(join_path({"/opt/k/", "/MASTER"}), QString("/opt/k/MASTER"));
    EXPECT_EQ(join_path({"", "ParGen.xml"}), QString("/ParGen.xml"));
}

} // namespace
