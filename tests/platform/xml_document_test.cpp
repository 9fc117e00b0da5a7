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

// UTF-16 or UTF-32 of either byte order, with its byte-order mark unless `mark` is false.
QByteArray wide(std::u32string_view text, int unit, bool big_endian, bool mark = true) {
    QByteArray out;
    const auto put = [&](char32_t value) {
        for (int i = 0; i < unit; ++i) {
            const int shift = big_endian ? 8 * (unit - 1 - i) : 8 * i;
            out.append(static_cast<char>((value >> shift) & 0xFF));
        }
    };
    if (mark)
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

// A file that declares `encoding` on a line of its own: what follows starts on line 2.
QByteArray declaring(const char* encoding, std::string_view rest) {
    return QByteArray("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>\n" + bytes_of(rest);
}

struct Encoding_Fault {
    const char* name;
    QByteArray bytes;
    int line;
    int column;
    const char* cause; // a part of the message
};

std::ostream& operator<<(std::ostream& out, const Encoding_Fault& f) {
    return out << f.name;
}

// For each encoding of several bytes a character: a byte that begins no character, on line 3
// after "<b>" and one character of the encoding (column 5), and a character cut off by the
// end of the file, after "</a>" on line 4 (column 5). Then files in UTF-16 or UTF-32 that
// name their encoding neither by a byte-order mark nor by a declaration (4.3.3), refused at
// their start as the other encoding faults are.
// clang-format off
const Encoding_Fault encoding_faults[] = {
    // Shift_JIS: 82 A0 is U+3042; FF begins nothing; 81 leads two bytes.
    {"shift_jis_unused_byte",  declaring("Shift_JIS", "<a>\n<b>\x82\xA0\xFF</b>\n</a>"sv),     3, 5, "not valid"},
    {"shift_jis_cut_off",      declaring("Shift_JIS", "<a>\n<b>\x82\xA0</b>\n</a>\x81"sv),     4, 5, "ends inside"},
    // EUC-JP: A4 A2 is U+3042; FF begins nothing; 8F leads three bytes (8F A1: row 1 of
    // JIS X 0212, which holds no character).
    {"euc_jp_unused_byte",     declaring("EUC-JP", "<a>\n<b>\xA4\xA2\xFF</b>\n</a>"sv),        3, 5, "not valid"},
    {"euc_jp_cut_off",         declaring("EUC-JP", "<a>\n<b>\xA4\xA2</b>\n</a>\x8F\xB0"sv),   4, 5, "ends inside"},
    {"euc_jp_empty_row",       declaring("EUC-JP", "<a>\n<b>\xA4\xA2\x8F\xA1\xA1</b>\n</a>"sv), 3, 5, "8F A1"},
    // ISO-2022-JP: seven bits a byte; ESC $ B 24 22 ESC ( B is U+3042.
    {"iso_2022_jp_unused_byte",declaring("ISO-2022-JP", "<a>\n<b>\x1B$B\x24\x22\x1B(B\x80</b>\n</a>"sv), 3, 5, "not valid"},
    {"iso_2022_jp_cut_off",    declaring("ISO-2022-JP", "<a>\n<b>x</b>\n</a>\x1B$B\x24"sv),     4, 5, "ends inside"},
    // GBK: C4 E3 is U+4F60; FF begins nothing (the platform's table reads it as U+F8F5).
    {"gbk_unused_byte",        declaring("GBK", "<a>\n<b>\xC4\xE3\xFF</b>\n</a>"sv),           3, 5, "FF"},
    {"gbk_cut_off",            declaring("GBK", "<a>\n<b>\xC4\xE3</b>\n</a>\x81"sv),           4, 5, "ends inside"},
    {"cp936_unused_byte",      declaring("CP936", "<a>\n<b>\xC4\xE3\xFF</b>\n</a>"sv),         3, 5, "FF"},
    // GB2312: two bytes A1-FE each.
    {"gb2312_unused_byte",     declaring("GB2312", "<a>\n<b>\xC4\xE3\xFF</b>\n</a>"sv),        3, 5, "not valid"},
    {"gb2312_cut_off",         declaring("GB2312", "<a>\n<b>\xC4\xE3</b>\n</a>\xC4"sv),        4, 5, "ends inside"},
    // GB18030: 90 30 81 30 is U+10000, one character; 81 30 81 is three of four bytes.
    {"gb18030_unused_byte",    declaring("GB18030", "<a>\n<b>\x90\x30\x81\x30\xFF</b>\n</a>"sv), 3, 5, "not valid"},
    {"gb18030_cut_off",        declaring("GB18030", "<a>\n<b>\xC4\xE3</b>\n</a>\x81\x30\x81"sv), 4, 5, "ends inside"},
    // Big5: A4 A4 is U+4E2D; FF begins nothing.
    {"big5_unused_byte",       declaring("Big5", "<a>\n<b>\xA4\xA4\xFF</b>\n</a>"sv),          3, 5, "FF"},
    {"big5_cut_off",           declaring("Big5", "<a>\n<b>\xA4\xA4</b>\n</a>\xA4"sv),          4, 5, "ends inside"},
    {"big5_hkscs_unused_byte", declaring("Big5-HKSCS", "<a>\n<b>\xA4\xA4\xFF</b>\n</a>"sv),    3, 5, "not valid"},
    {"big5_hkscs_cut_off",     declaring("Big5-HKSCS", "<a>\n<b>\xA4\xA4</b>\n</a>\xA4"sv),    4, 5, "ends inside"},
    // EUC-KR: B0 A1 is U+AC00.
    {"euc_kr_unused_byte",     declaring("EUC-KR", "<a>\n<b>\xB0\xA1\xFF</b>\n</a>"sv),        3, 5, "not valid"},
    {"euc_kr_cut_off",         declaring("EUC-KR", "<a>\n<b>\xB0\xA1</b>\n</a>\xB0"sv),        4, 5, "ends inside"},
    // windows-949: as EUC-KR, with more lead bytes; 80 and FF begin nothing.
    {"windows_949_unused_byte",declaring("windows-949", "<a>\n<b>\xB0\xA1\xFF</b>\n</a>"sv),   3, 5, "FF"},
    {"windows_949_unused_byte_80", declaring("windows-949", "<a>\n<b>\xB0\xA1\x80</b>\n</a>"sv), 3, 5, "80"},
    {"windows_949_cut_off",    declaring("windows-949", "<a>\n<b>\xB0\xA1</b>\n</a>\x81"sv),   4, 5, "ends inside"},
    // ISO-2022-KR and ISO-2022-CN: seven bits a byte; SO 30 21 SI is U+AC00, SO 44 63 SI U+4F60.
    {"iso_2022_kr_unused_byte",declaring("ISO-2022-KR", "<a>\n<b>\x1B$)C\x0E\x30\x21\x0F\xFF</b>\n</a>"sv), 3, 5, "not valid"},
    {"iso_2022_kr_cut_off",    declaring("ISO-2022-KR", "<a>\n<b>x</b>\n</a>\x1B$)C\x0E\x30"sv), 4, 5, "ends inside"},
    {"iso_2022_cn_unused_byte",declaring("ISO-2022-CN", "<a>\n<b>\x1B$)A\x0E\x44\x63\x0F\x80</b>\n</a>"sv), 3, 5, "not valid"},
    {"iso_2022_cn_cut_off",    declaring("ISO-2022-CN", "<a>\n<b>x</b>\n</a>\x1B$)A\x0E\x44"sv), 4, 5, "ends inside"},
    // UTF-7: +AOQ- is U+00E4; +AO is twelve bits of sixteen, which the file's end cuts off.
    {"utf7_unused_byte",       declaring("UTF-7", "<a>\n<b>+AOQ-\x80</b>\n</a>"sv),             3, 5, "not valid"},
    {"utf7_cut_off",           declaring("UTF-7", "<a>\n<b>x</b>\n</a>+AO"sv),                  4, 5, "ends inside"},
    {"utf7_half_pair",         declaring("UTF-7", "<a>\n<b>x+2D0-</b>\n</a>"sv),                3, 5, "not valid"},
    // ISO-2022-KR: a shift into two bytes a character left open at the file's end.
    {"iso_2022_kr_open_shift", declaring("ISO-2022-KR", "<a>\n<b>x</b>\n</a>\x1B$)C\x0E"sv), 4, 5, "ends inside"},
    // Encodings that glibc's iconv does not read.
    {"hz_unknown",             declaring("HZ-GB-2312", "<a>\n<b>~{\x44\x63~}</b>\n</a>"sv), 1, 1, "not known"},
    {"cesu8_unknown",          declaring("CESU-8", "<a>\n<b>x</b>\n</a>"sv),                  1, 1, "not known"},
    {"scsu_unknown",           declaring("SCSU", "<a>\n<b>x</b>\n</a>"sv),                    1, 1, "not known"},
    {"gsm_unknown",            declaring("GSM0338", "<a>\n<b>x</b>\n</a>"sv),                 1, 1, "not known"},
    // 4.3.3: neither a byte-order mark nor a declaration of the encoding.
    {"utf32le_without_mark_or_declaration", wide(U"<a>x</a>", 4, false, false),             1, 1, "neither"},
    {"utf32be_without_mark_or_declaration", wide(U"<a>x</a>", 4, true, false),              1, 1, "neither"},
    {"utf16le_declaration_without_encoding", wide(U"<?xml version=\"1.0\"?><a>x</a>", 2, false, false), 1, 1, "neither"},
    {"utf16be_declaration_without_encoding", wide(U"<?xml version=\"1.0\"?><a>x</a>", 2, true, false),  1, 1, "neither"},
};
// clang-format on

class Encoding_Faults : public ::testing::TestWithParam<Encoding_Fault> {};

TEST_P(Encoding_Faults, AreRefusedAtTheirPlace) {
    const Encoding_Fault& f = GetParam();
    Xml_Document doc;
    const auto error = doc.load_text(f.bytes, "f.xml", roomy);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->file, "f.xml");
    EXPECT_EQ(error->line, f.line) << error->english_text().toStdString();
    EXPECT_EQ(error->column, f.column) << error->english_text().toStdString();
    EXPECT_TRUE(error->message.english().contains(QString::fromUtf8(f.cause)))
        << error->english_text().toStdString();
    EXPECT_FALSE(doc.root());
}

INSTANTIATE_TEST_SUITE_P(Table, Encoding_Faults, ::testing::ValuesIn(encoding_faults),
                         [](const auto& info) { return std::string(info.param.name); });

// The same encodings read their characters, the file whole.
TEST(Xml_Document, EncodingsOfSeveralBytesACharacterReadTheirText) {
    // clang-format off
    const struct { const char* encoding; std::string_view text; const char* utf8; } cases[] = {
        {"Shift_JIS",   "\x82\xA0x"sv,                      "\xE3\x81\x82x"},
        {"EUC-JP",      "\xA4\xA2\x8F\xB0\xA1"sv,           "\xE3\x81\x82\xE4\xB8\x82"},
        {"ISO-2022-JP", "\x1B$B\x24\x22\x1B(Bx"sv,           "\xE3\x81\x82x"},
        {"GBK",         "\xC4\xE3\x80"sv,                    "\xE4\xBD\xA0\xE2\x82\xAC"},
        {"GB18030",     "\x90\x30\x81\x30\xC4\xE3"sv,        "\xF0\x90\x80\x80\xE4\xBD\xA0"},
        {"Big5",        "\xA4\xA4"sv,                        "\xE4\xB8\xAD"},
        {"EUC-KR",      "\xB0\xA1"sv,                        "\xEA\xB0\x80"},
        {"windows-949", "\xB0\xA1\x81\x41"sv,                "\xEA\xB0\x80\xEA\xB0\x82"},
        {"UTF-7",       "+AOQ-"sv,                            "\xC3\xA4"},
    };
    // clang-format on
    for (const auto& c : cases) {
        Xml_Document doc;
        const QByteArray file = declaring(c.encoding, "<a>"sv) + bytes_of(c.text) + "</a>";
        const auto error = doc.load_text(file, "f.xml", roomy);
        ASSERT_FALSE(error.has_value())
            << c.encoding << ": " << error->english_text().toStdString();
        EXPECT_EQ(element_text(doc.root()), QString::fromUtf8(c.utf8)) << c.encoding;
    }
}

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
            if (in_attribute) {
                EXPECT_EQ(error->attribute, "Descrizione");
            }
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
