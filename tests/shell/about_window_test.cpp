#include "shell/about_window.h"

#include "support/recording_url_opener.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

namespace {

struct About_Case {
    const char* name;
    int type;
    const char* desc;
    const char* code;
    const char* version;
    const char* doc;
    const char* product_page;
};

// clang-format off
const About_Case about_cases[] = {
    {"type_3", 3, "M-Bus / PROFIBUS Slave - Converter", "SW58118", "3.007", "MN58118",
     "https://www.example.com/HOME/default.asp?frompg=SWSW58118"},
    {"type_4", 4, "wM-Bus / M-Bus / EtherNet/IP - Converter", "SW58475", "1.001", "MN58475",
     "https://www.example.com/HOME/default.asp?frompg=SWSW58475"},
    {"type_6", 6, "M-Bus / CANopen - Converter", "SW58113", "2.002", "MN58113",
     "https://www.example.com/HOME/default.asp?frompg=SWSW58113"},
};
// clang-format on

class About_Box : public ::testing::TestWithParam<About_Case> {};

QString text_of(const QWidget& window, const char* name) {
    const auto* label = window.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

TEST_P(About_Box, ShowsTheTypesProductDataAndOpensItsPage) {
    const About_Case& c = GetParam();
    shell::Program_State state(c.type);
    state.Lang.Lang_List = QStringList(1900, QStringLiteral("other language"));
    state.Lang.Lang_Count = 1900;
    test_support::Recording_Url_Opener opener;
    shell::TFAbout about(state, opener, QStringLiteral("https://www.example.com"));
    about.show();

    EXPECT_EQ(about.windowTitle(), QStringLiteral("About..."));
    EXPECT_EQ(text_of(about, "Label1"), QStringLiteral("Software Kombra "));
    EXPECT_EQ(text_of(about, "Label2"), QLatin1String(c.desc));
    EXPECT_EQ(text_of(about, "Label6"), QStringLiteral("Software Code : "));
    EXPECT_EQ(text_of(about, "Label9"), QLatin1String(c.code));
    EXPECT_EQ(text_of(about, "Label3"), QStringLiteral("Version :"));
    EXPECT_EQ(text_of(about, "Label10"), QLatin1String(c.version));
    EXPECT_EQ(text_of(about, "Label8"), QStringLiteral("Document Code :"));
    EXPECT_EQ(text_of(about, "Label12"), QLatin1String(c.doc));
    EXPECT_EQ(text_of(about, "Label4"), QStringLiteral("https://www.example.com"));

    QTest::mouseClick(about.findChild<QLabel*>("Label4"), Qt::LeftButton);
    QTest::mouseClick(about.findChild<QLabel*>("Image2"), Qt::LeftButton);
    ASSERT_EQ(opener.opened.size(), 2u);
    EXPECT_EQ(opener.opened[0].toString(), QLatin1String(c.product_page));
    EXPECT_EQ(opener.opened[1].toString(), QLatin1String(c.product_page));

    about.findChild<QPushButton*>("LbButton1")->click();
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

// At least the box's own size, and room for every text, also at a desktop's larger font.
TEST_P(About_Box, NoTextIsClipped) {
    const QFont default_font = QApplication::font();
    for (const qreal points : {default_font.pointSizeF(), 11.0, 13.0}) {
        QFont font = default_font;
        font.setPointSizeF(points);
        QApplication::setFont(font);
        shell::Program_State state(GetParam().type);
        test_support::Recording_Url_Opener opener;
        shell::TFAbout about(state, opener, QStringLiteral("https://www.example.com"));
        about.show();
        EXPECT_GE(about.width(), 406);
        EXPECT_GE(about.height(), 148);
        for (const QWidget* w : about.findChildren<QWidget*>()) {
            EXPECT_GE(w->width(), w->sizeHint().width())
                << points << " pt " << w->objectName().toStdString();
            EXPECT_GE(w->height(), w->sizeHint().height())
                << points << " pt " << w->objectName().toStdString();
            EXPECT_TRUE(about.rect().contains(w->geometry()))
                << points << " pt " << w->objectName().toStdString();
        }
    }
    QApplication::setFont(default_font);
}

INSTANTIATE_TEST_SUITE_P(Types, About_Box, ::testing::ValuesIn(about_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(About_Box_Unknown_Type, ShowsNoValuesAndOpensNothing) {
    shell::Program_State state(9);
    test_support::Recording_Url_Opener opener;
    shell::TFAbout about(state, opener, QStringLiteral("https://www.example.com"));
    about.show();
    EXPECT_TRUE(text_of(about, "Label2").isEmpty());
    EXPECT_TRUE(text_of(about, "Label9").isEmpty());
    QTest::mouseClick(about.findChild<QLabel*>("Label4"), Qt::LeftButton);
    EXPECT_TRUE(opener.opened.empty());
}

} // namespace
