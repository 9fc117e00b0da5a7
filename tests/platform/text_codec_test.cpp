#include "platform/text_codec.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace platform;

TEST(Cp1252, DecodesTheHighRangeAndRoundTrips) {
    const QByteArray bytes("\x80\x8A\x9F\xB0\xB6\xE9", 6);
    const QString text = decode_cp1252(bytes);
    EXPECT_EQ(text, QStringLiteral("\u20AC\u0160\u0178\u00B0\u00B6\u00E9"));
    EXPECT_EQ(encode_cp1252(text), bytes);
    // A character outside the code page is replaced, never dropped.
    EXPECT_EQ(encode_cp1252(u"a\u4E2Db"), QByteArray("a?b"));
}

struct Decode_Case {
    const char* name;
    QByteArray bytes;
    QString expected;
};

class Decode_Text : public ::testing::TestWithParam<Decode_Case> {};

TEST_P(Decode_Text, PicksTheEncoding) {
    EXPECT_EQ(decode_text(GetParam().bytes), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Decode_Text,
    ::testing::Values(Decode_Case{"utf8_bom", QByteArray("\xEF\xBB\xBFN\xC2\xB0"),
                                  QStringLiteral("N\u00B0")},
                      Decode_Case{"utf16le_bom", QByteArray("\xFF\xFEN\x00\xB0\x00", 6),
                                  QStringLiteral("N\u00B0")},
                      Decode_Case{"utf16be_bom", QByteArray("\xFE\xFF\x00N\x00\xB0", 6),
                                  QStringLiteral("N\u00B0")},
                      Decode_Case{"utf8_without_bom", QByteArray("\xC2\xB6x\xC2\xB6"),
                                  QStringLiteral("\u00B6x\u00B6")},
                      Decode_Case{"cp1252_without_bom", QByteArray("N\xB0 \x80"),
                                  QStringLiteral("N\u00B0 \u20AC")},
                      // The file's mark is taken off; a U+FEFF after it is the text's own.
                      Decode_Case{"utf8_bom_then_feff", QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFN"),
                                  QStringLiteral("\uFEFFN")},
                      Decode_Case{"utf16le_bom_then_feff", QByteArray("\xFF\xFE\xFF\xFEN\x00", 6),
                                  QStringLiteral("\uFEFFN")},
                      Decode_Case{"utf16be_bom_then_feff", QByteArray("\xFE\xFF\xFE\xFF\x00N", 6),
                                  QStringLiteral("\uFEFFN")},
                      // A lone surrogate in UTF-16 is kept as it stands, and the rest still reads.
                      Decode_Case{"utf16le_lone_surrogate",
                                  QByteArray("\xFF\xFE\x00\xD8"
                                             "a\x00",
                                             6),
                                  QString(QChar(0xD800)) + QChar(u'a')}),
    [](const auto& info) { return std::string(info.param.name); });

// EF BB BF is U+FEFF in UTF-8. A text converted on its own keeps it wherever it stands;
// only a file's reader takes a mark off, before the text begins.
TEST(From_Utf8, KeepsEveryCharacterALeadingFeffToo) {
    const struct {
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {"\xEF\xBB\xBF"
         "bom",
         QStringLiteral("\uFEFFbom")},
        {"a\xEF\xBB\xBF"
         "b",
         QStringLiteral("a\uFEFFb")},
        {"\xEF\xBB\xBF", QStringLiteral("\uFEFF")},
        {"\xEF\xBB\xBF\xEF\xBB\xBF", QStringLiteral("\uFEFF\uFEFF")},
        {"\xEF\xBB\xBF\xC2\xB0", QStringLiteral("\uFEFF\u00B0")},
        {"", QString()},
        // A byte that begins no character stands as U+FFFD, the mark before it kept.
        {"\xEF\xBB\xBF\xFF", QStringLiteral("\uFEFF\uFFFD")},
        {"\xFF"
         "a",
         QStringLiteral("\uFFFDa")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(from_utf8(c.bytes), c.expected) << c.bytes.toHex().toStdString();
        // A NUL-terminated text, as the XML service hands values over.
        EXPECT_EQ(from_utf8(c.bytes.constData()), c.expected) << c.bytes.toHex().toStdString();
    }
    // Each text starts afresh and keeps its own.
    EXPECT_EQ(from_utf8("\xEF\xBB\xBFx") + from_utf8("\xEF\xBB\xBFy"),
              QStringLiteral("\uFEFFx\uFEFFy"));
}

TEST(Split_Lines, EveryLineEndCounts) {
    EXPECT_EQ(split_lines(u"a\rb\nc\r\nd"), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(split_lines(u"a\n\nb\n"), (QStringList{"a", "", "b"}));
    EXPECT_EQ(split_lines(u"\r\n\r"), (QStringList{"", ""}));
    EXPECT_TRUE(split_lines(u"").isEmpty());
}

TEST(Split_Lines, EachLineComesWithItsNumber) {
    QStringList seen;
    for_each_line(u"a\r\n\nb\rc", [&seen](qsizetype number, QStringView line) {
        seen.append(QString::number(number) + u':' + line.toString());
    });
    EXPECT_EQ(seen, (QStringList{"1:a", "2:", "3:b", "4:c"}));
}

TEST(Load_Text_File, ReadsAFileAndRefusesOversizeAndMissing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    ASSERT_TRUE(test_support::write_file(path, "one\r\ntwo\xB0\n"));
    const Text_File ok = load_text_file(path);
    EXPECT_FALSE(ok.error.has_value());
    EXPECT_EQ(split_lines(ok.text), (QStringList{"one", QStringLiteral("two\u00B0")}));

    EXPECT_TRUE(load_text_file(path, 4).error.has_value());
    const Text_File missing = load_text_file(dir.filePath("none.txt"));
    ASSERT_TRUE(missing.error.has_value());
    EXPECT_TRUE(missing.error->english_text().contains("none.txt"));
}

} // namespace
