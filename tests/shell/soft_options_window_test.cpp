#include "shell/soft_options_window.h"

#include "support/recording_url_opener.h"
#include "support/scripted_message_boxes.h"

#include "platform/paths.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using platform::Box_Answer;
using platform::join_path;
using shell::TFSoftOptions;
using test_support::Box_Kind;

// Holds the checks it was asked for; the test answers them.
class Waiting_Version_Checker final : public shell::Version_Checker {
public:
    void Check_Version(std::function<void(bool newer)> done) override {
        waiting.push_back(std::move(done));
    }
    std::vector<std::function<void(bool)>> waiting;
};

// Seven language files, sorted without regard to case: deutsch, English, Español,
// Français, Italiano, Nederlands | Polski.
const char* const seven_languages[] = {"Polski",     "Italiano", "English", "deutsch",
                                       "Nederlands", "Français", "Español"};

class Soft_Options : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        state_.Path_Exe = dir_.path();
        state_.Path_Language = join_path({dir_.path(), QStringLiteral("LANGUAGE")});
        ASSERT_TRUE(QDir().mkpath(state_.Path_Language));
        state_.SW_Code = QStringLiteral("SW58118");
        shell::Set_Default_Lang(state_.Lang);
    }

    TFSoftOptions& window() {
        if (!window_) {
            window_ = std::make_unique<TFSoftOptions>(
                state_, boxes_, opener_, checker_,
                [this] {
                    ++change_language_calls_;
                    window_->Set_Lang(); // as the main window's Change_Language does
                },
                QStringLiteral("https://www.example.com"));
        }
        return *window_;
    }

    void write_language_file(const QString& name, const QByteArray& content = "STR0 = x\n") {
        QFile file(join_path({state_.Path_Language, name}));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    void write_seven_languages() {
        for (const char* name : seven_languages)
            write_language_file(QString::fromUtf8(name) + QStringLiteral(".lng"));
    }
    void write_flag(const QString& name, QColor colour) {
        QImage image(64, 40, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(join_path({state_.Path_Language, name}), "BMP"));
    }

    template <typename T> T* child(const char* name) {
        T* widget = window().findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QLabel* label(const char* name) { return child<QLabel>(name); }
    QPushButton* button(const char* name) { return child<QPushButton>(name); }
    QCheckBox* box(const char* name) { return child<QCheckBox>(name); }
    QLabel* slot_label(int k) {
        return label(QStringLiteral("L_L%1").arg(k).toLatin1().constData());
    }
    QLabel* slot_picture(int k) {
        return label(QStringLiteral("I_L%1").arg(k).toLatin1().constData());
    }

    QStringList shown_slot_names() {
        QStringList names;
        for (int k = 1; k <= 6; ++k) {
            if (slot_label(k)->isVisibleTo(&window()))
                names.append(slot_label(k)->text());
        }
        return names;
    }

    void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

    QTemporaryDir dir_;
    shell::Program_State state_{3};
    test_support::Scripted_Message_Boxes boxes_;
    test_support::Recording_Url_Opener opener_;
    Waiting_Version_Checker checker_;
    int change_language_calls_ = 0;
    std::unique_ptr<TFSoftOptions> window_;
};

TEST_F(Soft_Options, SevenLanguagesMakeTwoPages) {
    write_seven_languages();
    // Not offered: read-only, other extensions or letter case, folders.
    write_language_file(QStringLiteral("ReadOnly.lng"));
    ASSERT_TRUE(QFile::setPermissions(join_path({state_.Path_Language, "ReadOnly.lng"}),
                                      QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    write_language_file(QStringLiteral("Notes.txt"));
    write_language_file(QStringLiteral("Upper.LNG"));
    ASSERT_TRUE(QDir(state_.Path_Language).mkdir(QStringLiteral("Folder.lng")));
    const QByteArray pipe = QFile::encodeName(join_path({state_.Path_Language, "Pipe.lng"}));
    ASSERT_EQ(mkfifo(pipe.constData(), 0644), 0);

    window().show();
    EXPECT_EQ(window().SL_Languages,
              (QStringList{"deutsch.lng", "English.lng", "Español.lng", "Français.lng",
                           "Italiano.lng", "Nederlands.lng", "Polski.lng"}));
    EXPECT_EQ(label("L_Sel_Lang")->text(), QStringLiteral("Selected Language : English"));
    EXPECT_EQ(shown_slot_names(),
              (QStringList{"deutsch", "English", "Español", "Français", "Italiano", "Nederlands"}));
    EXPECT_EQ(label("L_Page_Lang")->text(), QStringLiteral("Page 1 / 2"));
    EXPECT_FALSE(button("Btn_Prev")->isVisible());
    EXPECT_TRUE(button("Btn_Next")->isVisible());
    EXPECT_EQ(child<QTabWidget>("PC_Options")->currentWidget()->objectName(), "TS_Language");

    button("Btn_Next")->click();
    EXPECT_EQ(window().Show_Page, 2);
    EXPECT_EQ(shown_slot_names(), QStringList{"Polski"});
    for (int k = 2; k <= 6; ++k)
        EXPECT_FALSE(slot_picture(k)->isVisible()) << k;
    EXPECT_EQ(label("L_Page_Lang")->text(), QStringLiteral("Page 2 / 2"));
    EXPECT_TRUE(button("Btn_Prev")->isVisible());
    EXPECT_FALSE(button("Btn_Next")->isVisible());

    button("Btn_Prev")->click();
    EXPECT_EQ(window().Show_Page, 1);
    EXPECT_EQ(shown_slot_names().size(), 6);
    EXPECT_EQ(label("L_Page_Lang")->text(), QStringLiteral("Page 1 / 2"));
}

TEST_F(Soft_Options, NoLanguageFileShowsNoSlotAndNoPaging) {
    window().show();
    EXPECT_TRUE(shown_slot_names().isEmpty());
    EXPECT_FALSE(button("Btn_Prev")->isVisible());
    EXPECT_FALSE(button("Btn_Next")->isVisible());
    EXPECT_EQ(label("L_Page_Lang")->text(), QStringLiteral("Page 1 / 0"));
}

TEST_F(Soft_Options, FlagPicturesOwnThenDefaultThenNone) {
    write_language_file(QStringLiteral("English.lng"));
    write_language_file(QStringLiteral("Italiano.lng"));
    write_language_file(QStringLiteral("Polski.lng"));
    write_flag(QStringLiteral("English.bmp"), Qt::red);
    write_flag(QStringLiteral("DefaultFlag.bmp"), Qt::blue);
    write_language_file(QStringLiteral("Polski.bmp"), "not a picture");

    window().show();
    const auto colour_of = [this](int k) {
        return slot_picture(k)->pixmap().toImage().pixelColor(24, 24);
    };
    ASSERT_TRUE(slot_picture(1)->isVisible());
    EXPECT_EQ(colour_of(1), QColor(Qt::red));
    EXPECT_LE(slot_picture(1)->pixmap().width(), 48);
    EXPECT_EQ(colour_of(2), QColor(Qt::blue)); // Italiano: the default flag
    ASSERT_TRUE(slot_picture(3)->isVisible()); // Polski: unreadable, a plain placeholder
    EXPECT_EQ(slot_picture(3)->pixmap().size(), QSize(48, 48));

    // A click on a picture picks its language as a click on its name does.
    boxes_.answer(Box_Answer::No);
    click(slot_picture(1));
    ASSERT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(boxes_.shown()[0].text,
              QStringLiteral("Do you want to change the Language from English to English?"));

    // Without the default flag a language without its own picture shows its name alone.
    ASSERT_TRUE(QFile::remove(join_path({state_.Path_Language, "DefaultFlag.bmp"})));
    window().hide();
    window().show();
    EXPECT_TRUE(slot_picture(1)->isVisible());
    EXPECT_FALSE(slot_picture(2)->isVisible());
    EXPECT_TRUE(slot_label(2)->isVisible());
}

TEST_F(Soft_Options, PickThenCancelKeepsTheTableButNotTheSetting) {
    write_seven_languages();
    write_language_file(
        QStringLiteral("deutsch.lng"),
        "STR300 = Software-Optionen\nSTR304 = \xC2\xB6Gew\xC3\xA4hlte Sprache : \xC2\xB6\n");
    state_.Enable_Internet = true;
    window().show();

    boxes_.answer(Box_Answer::Yes);
    click(slot_label(1));
    ASSERT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(boxes_.shown()[0].kind, Box_Kind::Confirm);
    EXPECT_EQ(boxes_.shown()[0].text,
              QStringLiteral("Do you want to change the Language from English to deutsch?"));
    EXPECT_EQ(change_language_calls_, 1);
    EXPECT_EQ(window().Language_In_Use, QStringLiteral("deutsch"));
    EXPECT_EQ(state_.text(300), QStringLiteral("Software-Optionen"));
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Software-Optionen"));
    EXPECT_EQ(label("L_Sel_Lang")->text(), QString::fromUtf8("Gewählte Sprache : deutsch"));
    EXPECT_EQ(label("L_Page_Lang")->text(), QStringLiteral("Page 1 / 2"));
    EXPECT_EQ(state_.Language, QStringLiteral("English"));

    button("Btn_Cancel")->click();
    EXPECT_EQ(window().result(), QDialog::Rejected);
    EXPECT_EQ(state_.Language, QStringLiteral("English"));
    EXPECT_TRUE(state_.Enable_Internet);
    EXPECT_EQ(state_.text(300), QStringLiteral("Software-Optionen"));
    EXPECT_TRUE(boxes_.all_answers_used());

    // The next showing starts from the setting again.
    window().show();
    EXPECT_EQ(label("L_Sel_Lang")->text(), QString::fromUtf8("Gewählte Sprache : English"));
}

TEST_F(Soft_Options, PickAnsweredNoChangesNothing) {
    write_seven_languages();
    write_language_file(QStringLiteral("Polski.lng"), "STR300 = Opcje\n");
    window().show();
    button("Btn_Next")->click();

    boxes_.answer(Box_Answer::No);
    click(slot_label(1));
    EXPECT_EQ(boxes_.shown().size(), 1u);
    EXPECT_EQ(change_language_calls_, 0);
    EXPECT_EQ(window().Language_In_Use, QStringLiteral("English"));
    EXPECT_EQ(state_.text(300), QStringLiteral("Software Options"));

    // Yes on the second page: the page label still names the page shown.
    boxes_.answer(Box_Answer::Yes);
    click(slot_label(1));
    EXPECT_EQ(state_.text(300), QStringLiteral("Opcje"));
    EXPECT_EQ(label("L_Page_Lang")->text(), QStringLiteral("Page 2 / 2"));
    EXPECT_EQ(label("L_Sel_Lang")->text(), QStringLiteral("Selected Language : Polski"));
}

TEST_F(Soft_Options, OkStoresTheChoicesAndCallsNothingElse) {
    write_seven_languages();
    state_.Enable_Internet = false;
    state_.Enable_Update = true;
    state_.Enable_Jump_Field_Tables = true;
    state_.Double_Click_Auto_Size = false;
    window().show();
    EXPECT_TRUE(box("CB_Update")->isChecked());
    EXPECT_FALSE(box("CB_Update")->isEnabled());
    EXPECT_FALSE(button("Btn_Check_Update")->isEnabled());

    boxes_.answer(Box_Answer::Yes);
    click(slot_label(3)); // Español
    box("CB_Soft_Set_Jump_Table")->click();
    box("CB_DoubleClick_Auto_Size")->click();
    change_language_calls_ = 0;
    boxes_.clear();

    button("Btn_OK")->click();
    EXPECT_EQ(window().result(), QDialog::Accepted);
    EXPECT_EQ(state_.Language, QString::fromUtf8("Español"));
    EXPECT_FALSE(state_.Enable_Internet);
    EXPECT_TRUE(state_.Enable_Update); // its tick counts while it is disabled
    EXPECT_FALSE(state_.Enable_Jump_Field_Tables);
    EXPECT_TRUE(state_.Double_Click_Auto_Size);
    EXPECT_TRUE(checker_.waiting.empty());
    EXPECT_TRUE(opener_.opened.empty());
    EXPECT_TRUE(boxes_.shown().empty());
    EXPECT_EQ(change_language_calls_, 0);
}

struct Tick_Case {
    const char* name;
    bool internet, update;
    bool update_enabled, check_enabled;
};

// clang-format off
const Tick_Case tick_cases[] = {
    {"both_off",      false, false, false, false},
    {"update_only",   false, true,  false, false},
    {"internet_only", true,  false, true,  false},
    {"both_on",       true,  true,  true,  true},
};
// clang-format on

class Soft_Options_Ticks : public Soft_Options, public ::testing::WithParamInterface<Tick_Case> {};

TEST_P(Soft_Options_Ticks, CheckBoxesEnableWhatDependsOnThem) {
    const Tick_Case& c = GetParam();
    window().show();
    // The user's clicks from both boxes clear; the second box can only be ticked while
    // the first one is.
    if (c.update) {
        box("CB_En_Con")->click();
        box("CB_Update")->click();
        if (!c.internet)
            box("CB_En_Con")->click();
    } else if (c.internet) {
        box("CB_En_Con")->click();
    }
    ASSERT_EQ(box("CB_En_Con")->isChecked(), c.internet);
    ASSERT_EQ(box("CB_Update")->isChecked(), c.update);
    EXPECT_EQ(box("CB_Update")->isEnabled(), c.update_enabled);
    EXPECT_EQ(button("Btn_Check_Update")->isEnabled(), c.check_enabled);
}

INSTANTIATE_TEST_SUITE_P(Table, Soft_Options_Ticks, ::testing::ValuesIn(tick_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Soft_Options, CheckNowShowsALinkThatOpensTheBuiltAddress) {
    state_.Enable_Internet = true;
    state_.Enable_Update = true;
    state_.Lang.Lang_List[314] = QStringLiteral("<img src=x> && <b>new</b>");
    window().show();
    child<QTabWidget>("PC_Options")->setCurrentIndex(1);
    QLabel* link = label("LL_Check_Update");
    EXPECT_FALSE(link->isVisible());

    button("Btn_Check_Update")->click();
    ASSERT_EQ(checker_.waiting.size(), 1u);
    EXPECT_FALSE(button("Btn_Check_Update")->isEnabled()); // one check at a time
    checker_.waiting[0](true);
    EXPECT_TRUE(button("Btn_Check_Update")->isEnabled());
    EXPECT_TRUE(link->isVisible());
    EXPECT_EQ(link->textFormat(), Qt::RichText);
    EXPECT_EQ(
        link->text(),
        QStringLiteral("<a href=\"https://www.example.com/Home/download/download.asp#HDVO58118\">"
                       "&lt;img src=x&gt; &amp; &lt;b&gt;new&lt;/b&gt;</a>"));

    // Whatever target the markup names, the click opens the address the program built.
    emit link->linkActivated(QStringLiteral("file:///etc/passwd"));
    ASSERT_EQ(opener_.opened.size(), 1u);
    EXPECT_EQ(opener_.opened[0].toString(),
              QStringLiteral("https://www.example.com/Home/download/download.asp#HDVO58118"));

    button("Btn_Check_Update")->click();
    ASSERT_EQ(checker_.waiting.size(), 2u);
    checker_.waiting[1](false);
    EXPECT_EQ(link->textFormat(), Qt::PlainText);
    EXPECT_EQ(link->text(), QStringLiteral("No Update Available"));
    emit link->linkActivated(QStringLiteral("https://www.example.com/"));
    EXPECT_EQ(opener_.opened.size(), 1u);
}

TEST_F(Soft_Options, AnswerOfAnEarlierShowingIsDropped) {
    state_.Enable_Internet = true;
    state_.Enable_Update = true;
    window().show();
    button("Btn_Check_Update")->click();
    ASSERT_EQ(checker_.waiting.size(), 1u);
    button("Btn_Cancel")->click();
    window().show();
    EXPECT_TRUE(button("Btn_Check_Update")->isEnabled());
    checker_.waiting[0](true);
    EXPECT_FALSE(label("LL_Check_Update")->isVisibleTo(&window()));
    EXPECT_TRUE(label("LL_Check_Update")->text().isEmpty());
}

TEST_F(Soft_Options, LanguageTextsArePlainTextAndShowOneAmpersand) {
    write_language_file(QStringLiteral("English.lng"),
                        "STR300 = Options && More\n"
                        "STR301 = <i>Soft</i> && Co\n"
                        "STR304 = \xC2\xB6<b>Lang</b> && : \xC2\xB6\n"
                        "STR309 = Internet && Web\n");
    QString language = QStringLiteral("English");
    ASSERT_TRUE(shell::Load_Lang(state_.Lang, state_.Path_Language, language).isEmpty());
    window().show();
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Options & More"));
    EXPECT_EQ(label("L_SW_Desc")->text(), QStringLiteral("<i>Soft</i> & Co"));
    EXPECT_EQ(label("L_SW_Desc")->textFormat(), Qt::PlainText);
    EXPECT_EQ(label("L_Sel_Lang")->text(), QStringLiteral("<b>Lang</b> & : English"));
    EXPECT_EQ(label("L_Sel_Lang")->textFormat(), Qt::PlainText);
    EXPECT_EQ(label("L_SW_Code")->text(), QStringLiteral("SW58118"));
    // A check box shows "&&" as one ampersand by itself.
    EXPECT_EQ(box("CB_En_Con")->text(), QStringLiteral("Internet && Web"));
}

TEST_F(Soft_Options, NoTextIsClippedAtLargerFonts) {
    write_seven_languages();
    state_.Enable_Internet = true;
    state_.Enable_Update = true;
    const QFont default_font = QApplication::font();
    for (const qreal points : {11.0, 13.0}) {
        QFont font = default_font;
        font.setPointSizeF(points);
        QApplication::setFont(font);
        window_.reset();
        window().show();
        auto* pages = child<QTabWidget>("PC_Options");
        pages->setCurrentIndex(1);
        button("Btn_Check_Update")->click();
        checker_.waiting.back()(true);
        for (int page = 0; page < pages->count(); ++page) {
            pages->setCurrentIndex(page);
            for (const QWidget* w : pages->currentWidget()->findChildren<QWidget*>()) {
                if (!w->isVisible())
                    continue;
                EXPECT_GE(w->width(), w->sizeHint().width())
                    << points << " pt " << w->objectName().toStdString();
                EXPECT_GE(w->height(), w->sizeHint().height())
                    << points << " pt " << w->objectName().toStdString();
            }
        }
    }
    QApplication::setFont(default_font);
}

} // namespace
