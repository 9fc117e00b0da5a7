// Texts built in place and texts sharing one block.
#include "scan/fixed_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace scan;

namespace {

TEST(SharedTexts, EachTextKeepsItsOwnContentAfterTheBlockIsGone) {
    std::vector<QString> texts;
    {
        Shared_Texts shared(32);
        texts.push_back(shared.text(u"12.345"));
        texts.push_back(shared.text(u""));
        texts.push_back(shared.text(u"0A0B"));
    }
    EXPECT_EQ(texts[0], QString("12.345"));
    EXPECT_TRUE(texts[1].isEmpty());
    EXPECT_FALSE(texts[1].isNull());
    EXPECT_EQ(texts[2], QString("0A0B"));
    // Each ends with a terminating zero, as the users of utf16() expect.
    EXPECT_EQ(texts[0].utf16()[6], u'\0');
    EXPECT_EQ(texts[2].utf16()[4], u'\0');
}

TEST(SharedTexts, ChangingOneTextLeavesTheOthersAsTheyWere) {
    auto shared = std::make_unique<Shared_Texts>(32);
    QString first = shared->text(u"abc");
    const QString second = shared->text(u"def");
    first += QStringLiteral("XYZXYZ"); // would run over the second in place
    first[0] = u'A';
    EXPECT_EQ(first, QString("AbcXYZXYZ"));
    EXPECT_EQ(second, QString("def"));

    // The last holder of the block may grow its text in place, over dead texts.
    QString last = shared->text(u"ghi");
    shared.reset();
    first = QString();
    last += QStringLiteral("jkl");
    EXPECT_EQ(last, QString("ghijkl"));
    EXPECT_EQ(second, QString("def"));
}

TEST(SharedTexts, TextsPastTheCapacityGetTheirOwnAllocation) {
    Shared_Texts shared(8); // "1234567" and its zero fill it
    const QString fits = shared.text(u"1234567");
    const QString over = shared.text(u"89");
    const QString none = Shared_Texts().text(u"none");
    EXPECT_EQ(fits, QString("1234567"));
    EXPECT_EQ(over, QString("89"));
    EXPECT_EQ(none, QString("none"));
}

TEST(ShortText, DropsWhatPassesItsCapacity) {
    Short_Text<5> text;
    text.add(u"abc");
    text.add_two_digits(7);
    text.add(u'z');
    EXPECT_EQ(text.text(), QString("abc07"));
    Short_Text<20> number;
    number.add_number(18446744073709551615ull);
    EXPECT_EQ(number.text(), QString("18446744073709551615"));
}

} // namespace
