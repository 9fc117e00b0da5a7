// Translations run longer than the English texts. With a language file that makes every
// text of the table 30 % longer, no label, check box, radio button or button of a window
// cuts its text, and no list (combo box) an item, where the window has room for it, the fields of a
// column stay in one column and a row of fields keeps its spacing. Going back to English puts every
// widget where an English start puts it.

#include "app_fixture.h"
#include "support/longer_texts.h"
#include "support/screenshots.h"

#include "compiler/update_dialog.h"
#include "descfiles/gsdml_name_dialog.h"
#include "project/canopen_windows.h"
#include "project/network_window.h"
#include "project/new_node_id_dialog.h"
#include "project/pargen_window.h"
#include "scan/scan_dialogs.h"
#include "scan/scan_window.h"
#include "shell/lang_table.h"
#include "shell/new_project_dialog.h"
#include "shell/open_dialog.h"
#include "shell/scan_values.h"
#include "shell/soft_options_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

namespace {

using app_test::Registry_Test;

using test_support::Cut;
using test_support::Cuts;
using test_support::Window_Places;

class Longer_Texts : public Registry_Test, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        make_project("P");
        write("LANGUAGE/Longer.lng", test_support::longer_language());
        // Overrides nothing, as the one the program comes with.
        write("LANGUAGE/English.lng", "/#/ English: the built-in texts\n");
    }

    void start_in(const char* language) {
        windows.reset();
        write("Kombra.xml",
              QStringLiteral("<Conf_Settings><lastproj><projectname>P</projectname></lastproj>"
                             "<lastlang><language>%1</language></lastlang></Conf_Settings>")
                  .arg(QLatin1String(language))
                  .toUtf8());
        start(GetParam());
        ASSERT_TRUE(boxes.shown().empty());
    }

    // Where every window puts its widgets in every state the walk shows, after a start in
    // English, the first walk or (`second_walk`) the next.
    std::map<QString, Window_Places> english_places(bool second_walk) {
        start_in("English");
        if (second_walk)
            walk_all([](QWidget&, const QString&) {});
        std::map<QString, Window_Places> english;
        walk_all([&](QWidget& window, const QString& tag) {
            english[tag] = test_support::places(window);
        });
        // KOMBRA_PLACES=<file>: the English places written out, to compare two builds.
        if (const char* file = std::getenv("KOMBRA_PLACES"))
            test_support::append_places(QString::fromLocal8Bit(file),
                                        QStringLiteral("%1%2").arg(GetParam()).arg(second_walk),
                                        english);
        return english;
    }

    // Looks at a shown window; reports what it cuts for want of room, and fails on what it
    // cuts with room to spare.
    void expect_texts_shown(QWidget& window, const QString& tag) {
        // Every page of every tab in turn.
        Cuts cuts = test_support::cut_texts(window);
        for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
            const int current = tabs->currentIndex();
            for (int page = tabs->count() - 1; page >= 0; --page) {
                tabs->setCurrentIndex(page);
                const Cuts more = test_support::cut_texts(window);
                cuts.with_room.insert(cuts.with_room.end(), more.with_room.begin(),
                                      more.with_room.end());
                cuts.covered.insert(cuts.covered.end(), more.covered.begin(), more.covered.end());
            }
            tabs->setCurrentIndex(current);
        }
        for (const Cut& cut : cuts.with_room)
            ADD_FAILURE() << cut.name << " \"" << cut.text.toStdString() << "\" is " << cut.width
                          << " wide and needs " << cut.needed << ", and there is room";
        for (const std::string& covered : cuts.covered)
            ADD_FAILURE() << window.metaObject()->className() << ": " << covered;
        for (const Cut& cut : cuts.without_room)
            std::printf("no room: %s \"%s\" is %d wide and needs %d\n", cut.name.c_str(),
                        qPrintable(cut.text), cut.width, cut.needed);
        screenshot(window, QStringLiteral("longer"), tag);
    }

    void screenshot(QWidget& window, const QString& kind, const QString& tag) {
        if (const char* folder = std::getenv("KOMBRA_SCREENSHOTS"))
            test_support::save_screenshot(window, QString::fromLocal8Bit(folder),
                                          QStringLiteral("%1_%2_%3")
                                              .arg(kind)
                                              .arg(GetParam())
                                              .arg(tag)
                                              .replace(QStringLiteral("::"), QStringLiteral("_")));
    }

    using Visit = std::function<void(QWidget& window, const QString& tag)>;

    // Shows every window of the converter type in each state of its layout, and visits it
    // there once the window has given its texts room.
    void walk_all(const Visit& visit) {
        const int type = GetParam();
        const auto look = [&](QWidget& window, const QString& tag) {
            QApplication::processEvents();
            ASSERT_TRUE(window.isVisible()) << tag.toStdString();
            visit(window, QString::fromLatin1(window.metaObject()->className()) + tag);
        };
        const auto walk = [&](QWidget& window, const std::function<void()>& show,
                              const QString& tag = {}) {
            show();
            look(window, tag);
            window.hide();
        };
        look(main(), {});
        app::Window_Registry& w = *windows;
        walk(*w.FNew_Project, [&] { w.Show_New_Project(); });
        walk(*w.FOpenConf, [&] { w.Show_OpenConf(); });
        walk(*w.FSoftOptions, [&] { w.Show_SoftOptions(); });
        // The parameters editor with each item of each of its lists.
        w.Show_ParGen(state->File_ParGen, state->File_MBus);
        look(*w.FParGen, {});
        for (QComboBox* list : w.FParGen->findChildren<QComboBox*>()) {
            if (!list->isVisibleTo(w.FParGen) || !list->isEnabled())
                continue;
            const int was = list->currentIndex();
            for (int item = 0; item < list->count(); ++item) {
                list->setCurrentIndex(item);
                look(*w.FParGen, QStringLiteral("_%1_%2").arg(list->objectName()).arg(item));
            }
            list->setCurrentIndex(was);
        }
        w.FParGen->hide();
        // The network editor's node rows, wired and (types 4 and 5) wireless.
        w.Show_Meter_Bus(state->File_ParGen, state->File_MBus, state->Path_Project);
        for (int kind = w.FMeter_Bus->CB_MBus_Type->count() - 1; kind >= 0; --kind) {
            w.FMeter_Bus->CB_MBus_Type->setCurrentIndex(kind);
            look(*w.FMeter_Bus, QString::number(kind));
        }
        w.FMeter_Bus->hide();
        walk(*w.FNewIDNode, [&] { w.FNewIDNode->open(); });
        for (int form_type : {0, 1, 2})
            walk(
                *w.FBoot, [&] { w.Show_Boot(form_type); }, QString::number(form_type));
        if (type != 1) {
            // The scan window's option rows for each method and hardware.
            w.Show_ScanDecode(shell::Get_XML_Code_Dev(type), state->File_MBus,
                              shell::Get_Form_Type_Scan(type));
            scan::TFScanDecode& scan = *w.FScanDecode;
            for (int method = 0; method < (scan.CB_ScanMethod->isHidden() ? 1 : 2); ++method) {
                scan.CB_ScanMethod->setCurrentIndex(method);
                for (int hardware : {1, 0}) {
                    scan.CB_HardwareType->setCurrentIndex(hardware);
                    look(scan, QStringLiteral("%1%2").arg(method).arg(hardware));
                }
            }
            scan.hide();
            walk(*w.FInsertKeyWireless, [&] { w.FInsertKeyWireless->open(); });
            walk(*w.FModbusStartAdd_SD, [&] { w.FModbusStartAdd_SD->open(); });
            walk(*w.FScanModbusStart, [&] { w.FScanModbusStart->open(); });
        }
        if (type == 5)
            walk(*w.FProfinetFileName, [&] { w.PROFINET_XML(); });
        if (type == 6) {
            walk(*w.FSet_SDO_Server_Access,
                 [&] { w.Show_SDO_Server_Access(state->File_SDO_Server); });
            walk(*w.FSet_SDO_Client_Access,
                 [&] { w.Show_SDO_Client_Access(state->File_SDO_Client); });
            walk(*w.FSet_PDO_Access, [&] { w.Show_PDO_Access(state->File_PDO); });
        }
    }

    // Picks a language in the options window, as the user does, and closes it with OK.
    void pick_language(const QString& name) {
        windows->Show_SoftOptions();
        QApplication::processEvents();
        QLabel* slot = nullptr;
        for (int k = 1; k <= 6 && !slot; ++k) {
            auto* label = windows->FSoftOptions->findChild<QLabel*>(QStringLiteral("L_L%1").arg(k));
            if (label && label->isVisibleTo(windows->FSoftOptions) && label->text() == name)
                slot = label;
        }
        ASSERT_NE(slot, nullptr) << name.toStdString() << " is not offered";
        io.boxes.answer(platform::Box_Answer::Yes);
        QTest::mouseClick(slot, Qt::LeftButton);
        QApplication::processEvents();
        windows->FSoftOptions->findChild<QPushButton*>(QStringLiteral("Btn_OK"))->click();
        QApplication::processEvents();
        EXPECT_EQ(state->Language, name);
    }
};

TEST_P(Longer_Texts, HaveTheirWidthWhereTheWindowHasRoomAndColumnsStayAligned) {
    const std::map<QString, Window_Places> english = english_places(false);
    start_in("Longer");
    ASSERT_EQ(state->text(15),
              test_support::longer_text(shell::builtin_english_text(15).toString()));
    walk_all([&](QWidget& window, const QString& tag) {
        expect_texts_shown(window, tag);
        ASSERT_TRUE(english.count(tag)) << tag.toStdString();
        const Window_Places now = test_support::places(window);
        test_support::expect_columns_kept(english.at(tag), now, tag.toStdString());
        test_support::expect_rows_kept(english.at(tag), now, tag.toStdString());
    });
    EXPECT_TRUE(boxes.shown().empty());
}

// Back to English in the options window: every window as an English start shows it, the
// ones shown at the change (the main window) and those shown later.
TEST_P(Longer_Texts, GoingBackToEnglishPutsEveryWidgetWhereAnEnglishStartDoes) {
    const std::map<QString, Window_Places> english = english_places(true);
    start_in("Longer");
    walk_all([](QWidget&, const QString&) {});
    pick_language(QStringLiteral("English"));
    EXPECT_EQ(state->text(0), shell::builtin_english_text(0).toString());
    walk_all([&](QWidget& window, const QString& tag) {
        screenshot(window, QStringLiteral("back"), tag);
        ASSERT_TRUE(english.count(tag)) << tag.toStdString();
        test_support::expect_same_places(english.at(tag), test_support::places(window),
                                         tag.toStdString());
    });
    // The question of the pick alone.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, test_support::Box_Kind::Confirm);
}

INSTANTIATE_TEST_SUITE_P(Registry, Longer_Texts, ::testing::Range(1, 7));

} // namespace
