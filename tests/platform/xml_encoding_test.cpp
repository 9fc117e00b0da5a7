// Files in encodings other than UTF-8 against glibc's iconv, read here on its own as the
// oracle: a file is taken as iconv reads it, and refused where iconv refuses it. Then the
// cases that are known without it: bytes that the encodings' tables leave undefined,
// control characters that must stay themselves, the byte-order mark and the byte order
// against the declaration, and places on the declaration's own line.

#include "platform/xml_document.h"
#include "support/stateful_encodings.h"

#include <QString>
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <random>
#include <string_view>
#include <vector>

namespace {

using namespace platform;
using namespace std::string_view_literals;

constexpr Xml_Limits roomy{
    .bytes = 1024 * 1024, .nodes = 100000, .attributes_per_element = 64, .value_characters = 1000};

QString hex_byte(unsigned char b) {
    return QString::number(b, 16).toUpper().rightJustified(2, u'0');
}

using test_support::Iconv_Result;

// One call of iconv over all of `bytes`, into UTF-8.
Iconv_Result iconv_once(const char* encoding, QByteArrayView bytes) {
    if (!test_support::iconv_knows(encoding))
        ADD_FAILURE() << "iconv does not know " << encoding;
    return test_support::iconv_call("UTF-8", encoding, bytes, false);
}

// Line and column of the character after `utf8`: lines end at LF, CR LF or CR, columns
// count characters.
std::pair<int, int> place_after(const QByteArray& utf8) {
    int line = 1;
    int column = 1;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b == '\r' || (b == '\n' && (i == 0 || utf8[i - 1] != '\r'))) {
            ++line;
            column = 1;
        } else if (b != '\n' && (b & 0xC0) != 0x80) {
            ++column;
        }
    }
    return {line, column};
}

struct Oracle_Encoding {
    const char* declared; // as the file declares it
    const char* iconv;    // as iconv names it
};

// The encodings named where reading them went wrong before, and others of one and of
// several bytes a character, stateful ones among them.
// clang-format off
const Oracle_Encoding oracle_encodings[] = {
    {"UTF-8", "UTF-8"}, {"US-ASCII", "US-ASCII"}, {"ISO-8859-1", "ISO-8859-1"},
    {"ISO-8859-15", "ISO-8859-15"}, {"KOI8-R", "KOI8-R"},
    {"windows-1250", "CP1250"}, {"windows-1251", "CP1251"}, {"windows-1252", "CP1252"},
    {"windows-1253", "CP1253"}, {"windows-1255", "CP1255"}, {"windows-1257", "CP1257"},
    {"windows-874", "CP874"}, {"TIS-620", "TIS-620"},
    {"Shift_JIS", "SHIFT_JIS"}, {"EUC-JP", "EUC-JP"}, {"ISO-2022-JP", "ISO-2022-JP"},
    {"GB2312", "GB2312"}, {"GBK", "GBK"}, {"GB18030", "GB18030"}, {"ISO-2022-CN", "ISO-2022-CN"},
    {"Big5", "BIG5"}, {"Big5-HKSCS", "BIG5-HKSCS"},
    {"EUC-KR", "EUC-KR"}, {"windows-949", "CP949"}, {"ISO-2022-KR", "ISO-2022-KR"},
    {"UTF-7", "UTF-7"},
};
// clang-format on

const char* const frame_start = "<?xml version=\"1.0\" encoding=\"%1\"?>\n<a>x";
const char* const frame_end = "</a>\n";

QByteArray framed(const char* encoding, const QByteArray& inside) {
    return QString::fromLatin1(frame_start).arg(QLatin1String(encoding)).toLatin1() + inside +
           frame_end;
}

bool is_base64(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

// RFC 2152: in UTF-7 a '+' begins base64, or stands for itself as "+-"; followed by anything
// else it is ill-formed. The place in `file` of such a '+' among the bytes `inside`, which
// come after characters written directly and before the frame's end; -1 for none.
qsizetype utf7_lone_plus(const QByteArray& file, const QByteArray& inside) {
    const QByteArray after = inside + frame_end;
    const qsizetype start = file.size() - after.size();
    // A '+' second begins a run only when the first byte has not begun one.
    for (qsizetype i = 0; i < std::min<qsizetype>(2, inside.size()); ++i) {
        if (after[i] == '+')
            return after[i + 1] == '-' || is_base64(after[i + 1]) ? -1 : start + i;
    }
    return -1;
}

// What reading `file`, which declares `e`, must give: iconv's reading of it, the file's end
// between two characters (a line end after it is read as a line end), then the same as the
// UTF-8 text that iconv gives; in UTF-7, no '+' that RFC 2152 calls ill-formed. A file whose
// declaration iconv reads as other characters is not written in the encoding it declares.
// Returns a description of the first difference; empty for none.
std::string compare_with_iconv(const Oracle_Encoding& e, const QByteArray& file,
                               const QByteArray& inside, const Xml_Limits& limits = roomy) {
    Xml_Document doc;
    const std::optional<File_Error> error = doc.load_text(file, "f.xml", limits);
    const QString got = error ? error->english_text() : element_text(doc.root());
    const auto differ = [&](const std::string& expected) {
        return "bytes " +
               inside.first(std::min<qsizetype>(inside.size(), 32)).toHex(' ').toStdString() +
               ": expected " + expected + ", got " + got.toStdString().substr(0, 300);
    };
    const QByteArray declaration = file.first(file.indexOf("?>") + 2);
    const Iconv_Result declared = iconv_once(e.iconv, declaration);
    if (!declared.ok || declared.out != declaration) {
        if (!error || error->line != 1 || error->column != 1 ||
            !error->message.english().contains(QLatin1String(e.declared)))
            return differ("a refusal at 1:1 naming the encoding");
        return {};
    }
    const Iconv_Result whole = iconv_once(e.iconv, file + "\n");
    const bool iconv_refuses = !whole.ok || !whole.out.endsWith("\n");
    // Where iconv reads on after a '+' that RFC 2152 calls ill-formed, the file is refused
    // there all the same.
    const QByteArray converter = QByteArray(e.iconv).toUpper();
    const qsizetype plus =
        converter == "UTF-7" || converter == "UTF7" ? utf7_lone_plus(file, inside) : -1;
    if (iconv_refuses || plus >= 0) {
        qsizetype at = whole.ok ? file.size() : whole.fault;
        if (plus >= 0 && (!iconv_refuses || plus < at))
            at = plus;
        // What the converter held back before the fault (a letter that CP1255 keeps for a
        // mark that may follow) stands before it.
        const Iconv_Result before =
            test_support::iconv_call("UTF-8", e.iconv, QByteArrayView(file).first(at), true);
        const auto [line, column] = place_after(before.out);
        // A character that the file's end cuts off is said to be so, or named by its first
        // byte as one that the line end after it does not complete.
        const bool names_cause =
            error && error->message.english().contains(QLatin1String(e.declared)) &&
            (std::string_view(e.declared) == "UTF-8" ||
             error->message.english().contains(u"ends inside") ||
             (at < file.size() &&
              error->message.english().contains(hex_byte(static_cast<unsigned char>(file[at])))));
        // UTF-8 is checked in the one pass that checks the XML: a character that XML does not
        // allow is found first when it comes first.
        const bool xml_fault_first =
            std::string_view(e.declared) == "UTF-8" && error &&
            (error->line < line || (error->line == line && error->column < column)) &&
            error->message.english().contains(u"not allowed in XML");
        if (xml_fault_first)
            return {};
        if (!error || error->line != line || error->column != column || !names_cause)
            return differ("a refusal at " + std::to_string(line) + ":" + std::to_string(column) +
                          " naming the encoding and the byte");
        return {};
    }
    // The same file in UTF-8: iconv's text with the declaration's line in UTF-8.
    QByteArray utf8 = whole.out.chopped(1);
    utf8.replace(0, utf8.indexOf('\n'), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    Xml_Document expected_doc;
    const std::optional<File_Error> expected_error = expected_doc.load_text(utf8, "f.xml", limits);
    const QString expected =
        expected_error ? expected_error->english_text() : element_text(expected_doc.root());
    if (expected != got || expected_error.has_value() != error.has_value())
        return differ(expected.toStdString().substr(0, 300));
    return {};
}

class Read_As_Iconv : public ::testing::TestWithParam<Oracle_Encoding> {};

TEST_P(Read_As_Iconv, EveryByteValueAndRandomPairs) {
    const Oracle_Encoding& e = GetParam();
    std::vector<std::string> differences;
    const auto check = [&](const QByteArray& inside) {
        std::string difference = compare_with_iconv(e, framed(e.declared, inside), inside);
        if (!difference.empty() && differences.size() < 10)
            differences.push_back(std::move(difference));
    };
    for (int b = 0; b < 256; ++b)
        check(QByteArray(1, static_cast<char>(b)));
    // Pairs, and pairs after a character of two bytes, weighted towards the bytes above
    // 7F where the tables of several bytes a character differ; the same pairs every run.
    std::mt19937 random(20261218);
    std::uniform_int_distribution<int> any(0, 255);
    std::uniform_int_distribution<int> high(0x80, 0xFF);
    for (int i = 0; i < 3000; ++i) {
        const char first = static_cast<char>(i % 2 ? high(random) : any(random));
        const char second = static_cast<char>(any(random));
        check(QByteArray().append(first).append(second));
    }
    for (const std::string& d : differences)
        ADD_FAILURE() << e.declared << ": " << d;
}

INSTANTIATE_TEST_SUITE_P(Encodings, Read_As_Iconv, ::testing::ValuesIn(oracle_encodings),
                         [](const auto& info) {
                             std::string name = info.param.declared;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

constexpr Xml_Limits long_values{
    .bytes = 1024 * 1024, .nodes = 1000, .attributes_per_element = 8, .value_characters = 1 << 20};

// Each converter that keeps a state from one byte to the next, or gives several characters
// for one byte sequence, over a text that takes it many steps: read as iconv reads it. A file
// that iconv reads whole is read whole.
TEST(Read_As_Iconv, StatefulConvertersOverLongTexts) {
    for (const char* encoding : test_support::stateful_encodings) {
        const test_support::Written_Text text = test_support::written_in(encoding, 40000);
        EXPECT_GT(text.samples_beyond_ascii, 0) << encoding;
        const QByteArray file = framed(encoding, text.bytes);
        EXPECT_EQ(compare_with_iconv({encoding, encoding}, file, text.bytes, long_values), "")
            << encoding;
        const auto whole = test_support::iconv_whole("UTF-8", encoding, file);
        if (whole && whole->startsWith(file.first(file.indexOf("?>") + 2))) {
            Xml_Document doc;
            const auto error = doc.load_text(file, "f.xml", long_values);
            EXPECT_FALSE(error.has_value())
                << encoding << ": " << error->english_text().toStdString();
        }
    }
}

// UTF-16 and UTF-32, which the reader converts on its own, against iconv as well: every
// UTF-16 code unit, pairs of them, and UTF-32 values around the limits of a character.
TEST(Read_As_Iconv, WideEncodingsEveryCodeUnitAndRandomPairs) {
    struct Wide {
        int unit;
        bool big_endian;
        const char* iconv;
    };
    const auto put = [](QByteArray& out, std::uint32_t value, int unit, bool big_endian) {
        for (int i = 0; i < unit; ++i)
            out.append(static_cast<char>(value >> (big_endian ? 8 * (unit - 1 - i) : 8 * i)));
    };
    std::mt19937 random(1218);
    for (const Wide w : {Wide{2, false, "UTF-16LE"}, Wide{2, true, "UTF-16BE"},
                         Wide{4, false, "UTF-32LE"}, Wide{4, true, "UTF-32BE"}}) {
        const char* name = w.unit == 2 ? "UTF-16" : "UTF-32";
        const QByteArray start = QString::fromLatin1(frame_start).arg(name).toLatin1();
        std::vector<std::vector<std::uint32_t>> cases;
        if (w.unit == 2) {
            for (std::uint32_t u = 0; u < 0x10000; ++u)
                cases.push_back({u});
            std::uniform_int_distribution<std::uint32_t> unit(0, 0xFFFF);
            std::uniform_int_distribution<std::uint32_t> surrogate(0xD800, 0xDFFF);
            for (int i = 0; i < 3000; ++i)
                cases.push_back({i % 2 ? surrogate(random) : unit(random),
                                 i % 3 ? surrogate(random) : unit(random)});
        } else {
            for (const std::uint32_t v :
                 {0x0u,     0x9u,      0x1Fu,     0x7Fu,       0xD7FFu,     0xD800u,    0xDBFFu,
                  0xDC00u,  0xDFFFu,   0xE000u,   0xFEFFu,     0xFFFDu,     0xFFFEu,    0xFFFFu,
                  0x10000u, 0x10FFFFu, 0x110000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu})
                cases.push_back({v});
            std::uniform_int_distribution<std::uint32_t> value(0, 0x11FFFF);
            std::uniform_int_distribution<std::uint32_t> any;
            for (int i = 0; i < 3000; ++i)
                cases.push_back({value(random), i % 4 ? value(random) : any(random)});
        }
        int differences = 0;
        for (const std::vector<std::uint32_t>& values : cases) {
            QByteArray file;
            put(file, 0xFEFF, w.unit, w.big_endian);
            for (const char c : start)
                put(file, static_cast<unsigned char>(c), w.unit, w.big_endian);
            for (const std::uint32_t v : values)
                put(file, v, w.unit, w.big_endian);
            for (const char c : std::string_view(frame_end))
                put(file, static_cast<unsigned char>(c), w.unit, w.big_endian);
            const QByteArray inside =
                file.sliced((1 + start.size()) * w.unit, qsizetype(values.size()) * w.unit);
            // iconv's names with the byte order read a mark as a character: without it.
            const QByteArray body = file.sliced(w.unit);
            Xml_Document doc;
            const auto error = doc.load_text(file, "f.xml", roomy);
            const Iconv_Result whole = iconv_once(w.iconv, body);
            std::string difference;
            if (!whole.ok) {
                const Iconv_Result before = iconv_once(w.iconv, body.first(whole.fault));
                const auto [line, column] = place_after(before.out);
                if (!error || error->line != line || error->column != column ||
                    !error->message.english().contains(QLatin1String(name)))
                    difference = "expected a refusal at " + std::to_string(line) + ":" +
                                 std::to_string(column);
            } else {
                const QString expected = [&] {
                    Xml_Document utf8_doc;
                    QByteArray utf8 = whole.out;
                    utf8.replace(0, utf8.indexOf('\n'),
                                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
                    const auto utf8_error = utf8_doc.load_text(utf8, "f.xml", roomy);
                    return utf8_error ? utf8_error->english_text() : element_text(utf8_doc.root());
                }();
                const QString got = error ? error->english_text() : element_text(doc.root());
                if (got != expected)
                    difference =
                        "expected " + expected.toStdString() + ", got " + got.toStdString();
            }
            if (!difference.empty() && ++differences <= 10)
                ADD_FAILURE() << w.iconv << " " << inside.toHex(' ').toStdString() << ": "
                              << difference;
        }
    }
}

// Refused, at `line`:`column`, with a message that holds each of `parts`.
void expect_refused(const QByteArray& file, int line, int column,
                    std::initializer_list<QString> parts, const std::string& what) {
    Xml_Document doc;
    const std::optional<File_Error> error = doc.load_text(file, "f.xml", roomy);
    ASSERT_TRUE(error.has_value())
        << what << " is taken as " << element_text(doc.root()).toStdString();
    EXPECT_EQ(error->line, line) << what << ": " << error->english_text().toStdString();
    EXPECT_EQ(error->column, column) << what << ": " << error->english_text().toStdString();
    for (const QString& part : parts)
        EXPECT_TRUE(error->english_text().contains(part))
            << what << ": " << error->english_text().toStdString() << " does not say "
            << part.toStdString();
    EXPECT_FALSE(doc.root());
}

// The message names `b` as the byte at fault, alone or as the first of those that the
// converter had to see to know.
bool names_byte(const File_Error& error, unsigned char b) {
    const QString text = error.english_text();
    return text.contains(QStringLiteral("the byte ") + hex_byte(b) + u' ') ||
           text.contains(QStringLiteral("the bytes ") + hex_byte(b) + u' ');
}

struct Undefined_Bytes {
    const char* encoding;
    std::vector<unsigned char> bytes;
};

// Byte values that begin no character, from the encodings' published mapping tables
// (the Windows code pages as the Unicode Consortium's CP125x and CP874 tables give them,
// TIS-620 and EUC-CN as their standards): each is refused where it stands, by its value.
TEST(Xml_Encodings, BytesThatBeginNoCharacterAreRefusedAtTheirPlace) {
    std::vector<unsigned char> gb2312;
    for (unsigned b = 0x80; b <= 0xA0; ++b)
        gb2312.push_back(static_cast<unsigned char>(b));
    // clang-format off
    const Undefined_Bytes cases[] = {
        {"windows-1252", {0x81, 0x8D, 0x8F, 0x90, 0x9D}},
        {"windows-1250", {0x81, 0x83, 0x88, 0x90, 0x98}},
        {"windows-1251", {0x98}},
        {"windows-1253", {0x81, 0x88, 0x8A, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x98, 0x9A, 0x9C, 0x9D,
                          0x9E, 0x9F, 0xAA, 0xD2, 0xFF}},
        {"windows-1255", {0x81, 0x8A, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x9A, 0x9C, 0x9D, 0x9E, 0x9F,
                          0xCA, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xFB, 0xFC, 0xFF}},
        {"windows-1257", {0x81, 0x83, 0x88, 0x8A, 0x8C, 0x90, 0x98, 0x9A, 0x9C, 0x9F, 0xA1, 0xA5}},
        {"windows-874",  {0x81, 0x82, 0x83, 0x84, 0x86, 0x8F, 0x90, 0x98, 0x9F,
                          0xDB, 0xDC, 0xDD, 0xDE, 0xFC, 0xFD, 0xFE, 0xFF}},
        {"TIS-620",      {0x80, 0x9F, 0xA0, 0xDB, 0xDC, 0xDD, 0xDE, 0xFC, 0xFD, 0xFE, 0xFF}},
        {"GB2312",       gb2312},
    };
    // clang-format on
    for (const Undefined_Bytes& c : cases) {
        for (const unsigned char b : c.bytes) {
            // On line 2 after "<a>x": column 5.
            const QByteArray file = framed(c.encoding, QByteArray(1, static_cast<char>(b)));
            const std::string what = std::string(c.encoding) + " " + hex_byte(b).toStdString();
            expect_refused(file, 2, 5, {QLatin1String(c.encoding)}, what);
            Xml_Document doc;
            const auto error = doc.load_text(file, "f.xml", roomy);
            ASSERT_TRUE(error.has_value()) << what;
            EXPECT_TRUE(names_byte(*error, b))
                << what << ": " << error->english_text().toStdString();
        }
    }
}

// Pairs in the ranges that the tables of two bytes a character leave undefined (rows that
// JIS X 0208 leaves empty, the areas for characters of the user's own): refused where they
// stand, named by their first byte (alone where no character begins with it).
TEST(Xml_Encodings, PairsThatTheTablesLeaveUndefinedAreRefused) {
    // clang-format off
    const struct { const char* encoding; unsigned char first; unsigned char second; } cases[] = {
        {"Shift_JIS", 0x85, 0x40}, {"Shift_JIS", 0xF0, 0x40}, {"Shift_JIS", 0xF9, 0xFC},
        {"GBK", 0xAA, 0xA1}, {"GBK", 0xF8, 0xFE}, {"GBK", 0xA1, 0x40},
        {"Big5", 0xFA, 0x40}, {"Big5", 0x8E, 0x40},
        {"windows-949", 0xC9, 0xA1}, {"windows-949", 0xFE, 0xFE}, {"EUC-KR", 0xC9, 0xA1},
        {"EUC-JP", 0xA9, 0xA1}, {"GB2312", 0xAA, 0xA1},
    };
    // clang-format on
    for (const auto& c : cases) {
        const QByteArray pair = QByteArray().append(char(c.first)).append(char(c.second));
        const std::string what = std::string(c.encoding) + " " + pair.toHex(' ').toStdString();
        expect_refused(framed(c.encoding, pair), 2, 5, {QLatin1String(c.encoding)}, what);
        Xml_Document doc;
        const auto error = doc.load_text(framed(c.encoding, pair), "f.xml", roomy);
        ASSERT_TRUE(error.has_value()) << what;
        EXPECT_TRUE(names_byte(*error, c.first))
            << what << ": " << error->english_text().toStdString();
    }
}

// 1A, 1C and 7F are the controls of their own values in every encoding whose ASCII
// characters take one byte each: U+007F is taken, U+001A and U+001C are characters that
// XML does not allow, refused by their own names.
TEST(Xml_Encodings, ControlBytesStandForThemselves) {
    for (const char* encoding : {"Shift_JIS", "ISO-2022-KR", "ISO-2022-JP", "EUC-JP", "GBK", "Big5",
                                 "windows-949", "windows-1252", "ISO-8859-1"}) {
        {
            Xml_Document doc;
            const auto error = doc.load_text(framed(encoding, "\x7F"), "f.xml", roomy);
            ASSERT_FALSE(error.has_value())
                << encoding << ": " << error->english_text().toStdString();
            EXPECT_EQ(element_text(doc.root()), QStringLiteral("x\u007F")) << encoding;
        }
        for (const char* control : {"\x1A", "\x1C"}) {
            const QString name =
                QStringLiteral("U+00") + hex_byte(static_cast<unsigned char>(*control));
            expect_refused(framed(encoding, control), 2, 5, {name},
                           std::string(encoding) + " " + name.toStdString());
        }
    }
}

// Names of encodings that glibc knows by other names are read as those: E4 in Latin-1 is
// U+00E4, 80 in Windows-1252 U+20AC, B0 A1 in Windows-949 U+AC00.
TEST(Xml_Encodings, OtherNamesOfKnownEncodingsAreRead) {
    // clang-format off
    const struct { const char* name; const char* bytes; const char16_t* text; } cases[] = {
        {"LATIN-1", "\xE4", u"x\u00E4"}, {"latin1", "\xE4", u"x\u00E4"},
        {"x-cp1252", "\x80", u"x\u20AC"}, {"windows-949", "\xB0\xA1", u"x\uAC00"},
    };
    // clang-format on
    for (const auto& c : cases) {
        Xml_Document doc;
        const auto error = doc.load_text(framed(c.name, c.bytes), "f.xml", roomy);
        ASSERT_FALSE(error.has_value()) << c.name << ": " << error->english_text().toStdString();
        EXPECT_EQ(element_text(doc.root()), QString::fromUtf16(c.text)) << c.name;
    }
}

// A pair that stands for two characters reads as both wherever the conversion's steps fall:
// after none to three other characters, 1 to 600 times, and so often that it takes many
// steps. From the JIS X 0213 and HKSCS tables: Shift_JISX0213 86 63 and EUC-JISX0213 AB C4
// are U+00E6 U+0300, Shift_JISX0213 82 F5 and EUC-JISX0213 A4 F7 U+304B U+309A, Big5-HKSCS
// 88 62 U+00CA U+0304.
TEST(Xml_Encodings, PairsOfTwoCharactersReadWholeWhereverTheyFall) {
    // clang-format off
    const struct { const char* encoding; const char* pair; const char16_t* text; } pairs[] = {
        {"Shift_JISX0213", "\x86\x63", u"\u00E6\u0300"},
        {"Shift_JISX0213", "\x82\xF5", u"\u304B\u309A"},
        {"EUC-JISX0213",   "\xAB\xC4", u"\u00E6\u0300"},
        {"EUC-JISX0213",   "\xA4\xF7", u"\u304B\u309A"},
        {"Big5-HKSCS",     "\x88\x62", u"\u00CA\u0304"},
    };
    // clang-format on
    std::vector<int> counts;
    for (int count = 1; count <= 600; ++count)
        counts.push_back(count);
    counts.insert(counts.end(), {2047, 2048, 2049, 30000});
    for (const auto& p : pairs) {
        for (int before = 0; before <= 3; ++before) {
            int wrong = 0;
            for (const int count : counts) {
                const QByteArray inside =
                    QByteArray(before, 'A') + QByteArray(p.pair).repeated(count);
                const QString expected =
                    u'x' + QString(before, u'A') + QString::fromUtf16(p.text).repeated(count);
                Xml_Document doc;
                const auto error = doc.load_text(framed(p.encoding, inside), "f.xml", long_values);
                const QString got = error ? error->english_text() : element_text(doc.root());
                if (got != expected && ++wrong <= 3)
                    ADD_FAILURE() << p.encoding << " " << p.pair << " " << before << " before, "
                                  << count << " times: " << got.left(200).toStdString();
            }
        }
    }
}

// RFC 2152: a '+' begins a run of base64, or stands for itself as "+-"; followed by anything
// else it is ill-formed (glibc drops it). Such a '+' is refused where it stands; the forms
// the RFC gives are read.
TEST(Xml_Encodings, UtfSevenPlusThatBeginsNoBase64IsRefusedAtItsPlace) {
    // clang-format off
    const struct { const char* name; const char* line; int column; const char* next; } refused[] = {
        {"UTF-7", "<a v=\"x+\"/>",  8, "22"},
        {"UTF-7", "<a>x+ y</a>",    5, "20"},
        {"UTF-7", "<a>x+!</a>",     5, "21"},
        {"UTF-7", "<a>+</a>",       4, "3C"},
        {"UTF-7", "<a>x+\n</a>",    5, "0A"},
        {"UTF-7", "<a>x+-+.</a>",   6, "2E"},
        {"UTF-7", "<a>+AGE-+?</a>", 5, "3F"},
        {"UTF7",  "<a>x+ y</a>",    5, "20"},
        {"utf-7", "<a>x+ y</a>",    5, "20"},
    };
    const struct { const char* line; const char16_t* text; } read[] = {
        {"<a>x+-</a>",              u"x+"},
        {"<a>A+ImIDkQ.</a>",        u"A\u2262\u0391."},
        {"<a>Hi Mom -+Jjo--!</a>",  u"Hi Mom -\u263A-!"},
        {"<a>+ZeVnLIqe-</a>",       u"\u65E5\u672C\u8A9E"},
        {"<a>x+AGE y</a>",          u"xa y"},
        {"<a>x-+-</a>",             u"x-+"},
    };
    // clang-format on
    for (const auto& c : refused) {
        const QByteArray file =
            QByteArray("<?xml version=\"1.0\" encoding=\"") + c.name + "\"?>\n" + c.line;
        expect_refused(file, 2, c.column,
                       {QStringLiteral("2B"), QLatin1String(c.next), QLatin1String(c.name)},
                       std::string(c.name) + " " + c.line);
    }
    for (const auto& c : read) {
        Xml_Document doc;
        const auto error = doc.load_text(
            QByteArray("<?xml version=\"1.0\" encoding=\"UTF-7\"?>\n") + c.line, "f.xml", roomy);
        ASSERT_FALSE(error.has_value()) << c.line << ": " << error->english_text().toStdString();
        EXPECT_EQ(element_text(doc.root()), QString::fromUtf16(c.text)) << c.line;
    }
}

// CP1255 holds a Hebrew letter back and CP1258 a Latin one, to combine it with a mark that
// may follow: a byte refused after such a letter stands one column after it, also where the
// letter ends one piece of the conversion (4096 bytes) and the refused byte begins the next.
// From the code pages' tables: CP1255 E0 is U+05D0 and CA is no character, CP1258 61 is 'a'
// and 81 is no character.
TEST(Xml_Encodings, ByteRefusedAfterALetterHeldForAMarkStandsAfterIt) {
    // clang-format off
    const struct { const char* encoding; char letter; char refused; } cases[] = {
        {"windows-1255", '\xE0', '\xCA'},
        {"windows-1258", 'a',    '\x81'},
    };
    // clang-format on
    for (const auto& c : cases) {
        const QByteArray declaration =
            QByteArray("<?xml version=\"1.0\" encoding=\"") + c.encoding + "\"?>\n";
        // "<a>", the letter at column 4, the refused byte at column 5.
        expect_refused(declaration + "<a>" + c.letter + c.refused + "</a>\n", 2, 5,
                       {QLatin1String(c.encoding), hex_byte(static_cast<unsigned char>(c.refused))},
                       std::string(c.encoding) + " on one piece");
        // The letter the last byte of the first piece.
        const qsizetype filler = 4095 - declaration.size() - 3;
        const QByteArray file =
            declaration + "<a>" + QByteArray(filler, '0') + c.letter + c.refused + "</a>\n";
        ASSERT_EQ(file.indexOf(c.refused, declaration.size()), 4096) << c.encoding;
        expect_refused(file, 2, static_cast<int>(filler) + 5,
                       {QLatin1String(c.encoding), hex_byte(static_cast<unsigned char>(c.refused))},
                       std::string(c.encoding) + " across two pieces");
    }
}

// UTF-7-IMAP has no line end: a file in it is one line, read whole, its last character
// closing it ('&' begins base64, which '-' ends; E9 is AOk). A line end is refused where it
// stands, and a file that ends inside base64 as ending inside a character.
TEST(Xml_Encodings, UtfSevenImapFileWithoutLineEndIsRead) {
    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-7-IMAP\"?>";
    for (const char* end : {"</a>", "</a> "}) {
        Xml_Document doc;
        const auto error = doc.load_text(declaration + "<a>x&AOk-y" + end, "f.xml", roomy);
        ASSERT_FALSE(error.has_value()) << end << ": " << error->english_text().toStdString();
        EXPECT_EQ(element_text(doc.root()), QStringLiteral("x\u00E9y")) << end;
    }
    expect_refused(declaration + "<a>x</a>\n", 1, 52,
                   {QStringLiteral("UTF-7-IMAP"), hex_byte('\n')}, "a line end");
    expect_refused(declaration + "<a>x</a>&AO", 1, 52,
                   {QStringLiteral("UTF-7-IMAP"), QStringLiteral("ends inside")},
                   "the end inside base64");
}

// A shift into JIS X 0208 left open across a line end is read on as iconv reads it: the
// bytes after the line end are still two a character. 24 22 is U+3042.
TEST(Xml_Encodings, IsoJpShiftOpenAcrossALineEndReadsOn) {
    Xml_Document doc;
    const auto error =
        doc.load_text(framed("ISO-2022-JP", "\x1B$B\x24\x22\n\x24\x22\x1B(B"), "f.xml", roomy);
    ASSERT_FALSE(error.has_value()) << error->english_text().toStdString();
    EXPECT_EQ(element_text(doc.root()), QStringLiteral("x\u3042\n\u3042"));
}

// The declaration's line keeps its places whatever the length of the encoding's name: the
// fault after it is where the file has it.
TEST(Xml_Encodings, PlacesOnTheDeclarationsLineAreThoseOfTheFile) {
    const auto wide_file = [](const std::u32string& text, int unit, bool big_endian) {
        QByteArray out;
        for (const char32_t c : U"\uFEFF" + text)
            for (int i = 0; i < unit; ++i)
                out.append(static_cast<char>(c >> (big_endian ? 8 * (unit - 1 - i) : 8 * i)));
        return out;
    };
    for (const char* name : {"GBK", "Big5", "UTF-8", "EUC-JP", "latin1", "US-ASCII", "ISO-8859-15",
                             "windows-1252", "Shift_JIS", "UTF-7"}) {
        // '&' after `<?xml version="1.0" encoding="` (30), the name, `"?><a>` (6).
        const QByteArray file =
            QByteArray("<?xml version=\"1.0\" encoding=\"") + name + "\"?><a>&bad;</a>";
        const int column = 37 + static_cast<int>(std::strlen(name));
        expect_refused(file, 1, column, {QStringLiteral("bad")}, name);
    }
    expect_refused(QByteArray("<?xml version=\"1.0\" encoding=\"GBK\"?><a>&bad;</a>"), 1, 40,
                   {QStringLiteral("&bad;")}, "GBK");
    for (const int unit : {2, 4}) {
        for (const bool big_endian : {false, true}) {
            const std::u32string name = unit == 2 ? U"UTF-16" : U"UTF-32";
            const QByteArray file =
                wide_file(U"<?xml version=\"1.0\" encoding=\"" + name + U"\"?><a>&bad;</a>", unit,
                          big_endian);
            expect_refused(file, 1, 43, {QStringLiteral("bad")},
                           std::to_string(unit) + (big_endian ? " BE" : " LE"));
        }
    }
}

QByteArray wide_units(std::initializer_list<char32_t> marks, std::string_view ascii, int unit,
                      bool big_endian) {
    QByteArray out;
    const auto put = [&](char32_t c) {
        for (int i = 0; i < unit; ++i)
            out.append(static_cast<char>(c >> (big_endian ? 8 * (unit - 1 - i) : 8 * i)));
    };
    for (const char32_t m : marks)
        put(m);
    for (const char c : ascii)
        put(static_cast<unsigned char>(c));
    return out;
}

// A second U+FEFF after the byte-order mark is a character before the declaration, so the
// file is refused as one in UTF-8 with two marks is, whatever it declares after it.
TEST(Xml_Encodings, SecondMarkIsACharacterNotAMark) {
    const std::string declared[] = {
        "<?xml version=\"1.0\" encoding=\"GBK\"?><a/>",
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>",
        "<?xml version=\"1.0\" encoding=\"UTF-32\"?><a/>",
        "<?xml version=\"1.0\"?><a/>",
        "<a/>",
    };
    for (const std::string& rest : declared) {
        const QByteArray utf8 = QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF") + rest.c_str();
        Xml_Document doc;
        const auto utf8_error = doc.load_text(utf8, "f.xml", roomy);
        ASSERT_TRUE(utf8_error.has_value()) << rest;
        EXPECT_EQ(utf8_error->line, 1);
        EXPECT_EQ(utf8_error->column, 1);
        for (const int unit : {2, 4}) {
            for (const bool big_endian : {false, true}) {
                const QByteArray file = wide_units({0xFEFF, 0xFEFF}, rest, unit, big_endian);
                const std::string what =
                    rest + " in UTF-" + std::to_string(unit * 8) + (big_endian ? "BE" : "LE");
                expect_refused(file, 1, 1, {}, what);
                Xml_Document wide_doc;
                const auto error = wide_doc.load_text(file, "f.xml", roomy);
                ASSERT_TRUE(error.has_value()) << what;
                // Neither a mark contradicted nor a declaration: the same as in UTF-8.
                EXPECT_EQ(error->message, utf8_error->message) << what;
            }
        }
    }
}

// The byte order of the mark, or of the first characters without one, must be the one that
// a declared name fixes; a name that fixes none takes either.
TEST(Xml_Encodings, DeclaredByteOrderMustMatchTheFile) {
    // clang-format off
    const struct { const char* name; int unit; bool big_endian; bool mark; bool read; } cases[] = {
        {"UTF-16BE", 2, false, true, false}, {"UTF-16LE", 2, true, true, false},
        {"UTF-32BE", 4, false, true, false}, {"UTF-32LE", 4, true, true, false},
        {"UTF-16BE", 2, false, false, false}, {"UTF-16LE", 2, true, false, false},
        {"UTF-16LE", 2, false, true, true},  {"UTF-16BE", 2, true, true, true},
        {"UTF-32LE", 4, false, true, true},  {"UTF-32BE", 4, true, true, true},
        {"UTF-16",   2, false, true, true},  {"UTF-16",   2, true, true, true},
        {"UCS-2",    2, true, false, true},  {"UTF-32",   4, true, true, true},
        {"UCS-4",    4, false, true, true},
    };
    // clang-format on
    for (const auto& c : cases) {
        const std::string text =
            std::string("<?xml version=\"1.0\" encoding=\"") + c.name + "\"?><a>x</a>";
        const QByteArray file = c.mark ? wide_units({0xFEFF}, text, c.unit, c.big_endian)
                                       : wide_units({}, text, c.unit, c.big_endian);
        const std::string what = std::string(c.name) + (c.big_endian ? " in BE" : " in LE") +
                                 (c.mark ? " with a mark" : "");
        if (!c.read) {
            const QString written =
                QStringLiteral("UTF-%1%2")
                    .arg(c.unit * 8)
                    .arg(c.big_endian ? QStringLiteral("BE") : QStringLiteral("LE"));
            expect_refused(file, 1, 1, {written, QLatin1String(c.name)}, what);
            continue;
        }
        Xml_Document doc;
        const auto error = doc.load_text(file, "f.xml", roomy);
        ASSERT_FALSE(error.has_value()) << what << ": " << error->english_text().toStdString();
        EXPECT_EQ(element_text(doc.root()), QStringLiteral("x")) << what;
    }
}

} // namespace
