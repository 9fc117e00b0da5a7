// The scan window and its dialogs, offscreen, against the simulated converter.
#include "scan/scan_window.h"

#include "compile_helpers.h"
#include "engine_rig.h"
#include "platform/data_grid.h"
#include "project/network_file.h"
#include "project/network_window.h"
#include "project/new_node_id_dialog.h"
#include "project/pargen_file.h"
#include "scan/scan_dialogs.h"
#include "scan/telegram_decoder.h"
#include "shell/prepared_state.h"
#include "shell/text_room.h"
#include "support/address_typing.h"
#include "support/capabilities.h"
#include "support/files.h"
#include "support/longer_texts.h"
#include "support/meter_frames.h"
#include "support/prefixed_language.h"
#include "support/project_xml.h"
#include "support/screenshots.h"
#include "support/scripted_window_services.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <linux/fs.h>
#include <map>
#include <memory>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

using namespace scan;
using namespace scan_test;
using platform::Box_Answer;
using test_support::Box_Kind;

namespace {

constexpr int Generous_Ms = 60000;

constexpr std::uint16_t Wireless_Port = 10502;
constexpr std::int32_t Telit_Listening = 134;

class Listed_Ports final : public platform::Serial_Port_Lister {
public:
    QStringList device_paths() override { return paths; }
    QStringList paths;
};

sim::Wired_Meter wired_meter(int primary, std::uint32_t id, const char* records) {
    sim::Wired_Meter m{primary, id, {}};
    Wired_Header header;
    header.a = static_cast<std::uint8_t>(primary);
    header.id_bcd = id;
    m.frames.push_back(wired_frame(header, hex_bytes(records)));
    return m;
}

// What the wireless grid shows in a cell, in one role.
QVariant shown(const QAbstractItemView* grid, int row, int column, int role = Qt::DisplayRole) {
    return grid->model()->index(row, column).data(role);
}
QString text_at(const QAbstractItemView* grid, int row, int column) {
    return shown(grid, row, column).toString();
}

QByteArray file_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The scan window of one converter type with its dialogs, its engine on fast timings,
// and the simulated converter at the address the window's octets name.
class Scan_Window_Rig {
public:
    Scan_Window_Rig(int converter_type, sim::Converter_Options options)
        : state(shell_test::prepared_state(converter_type, dir.path())),
          key_dialog(state, services.boxes), start_dialog(state),
          window(state, services.services, ports, key_dialog, start_dialog, fast_profile(clock)) {
        options.address = Rig::converter_address();
        options.other_address = test_support::loopback_address(2);
        sim = std::make_unique<sim::Converter_Sim>(std::move(options));
        clock.watch(sim.get(), &window.engine());
        window.XML_Code_Dev = converter_type == 3   ? 3
                              : converter_type == 4 ? 16
                              : converter_type == 5 ? 17
                              : converter_type == 6 ? 19
                                                    : 10;
        window.Form_Type = converter_type == 4 || converter_type == 5 ? 1 : 0;
        window.FileName_MBus = mbus();
    }
    ~Scan_Window_Rig() {
        window.close();
        (void)window.engine().wait_idle(std::chrono::milliseconds(Generous_Ms));
        clock.watch(nullptr, nullptr);
    }

    QString mbus() const { return dir.filePath(QStringLiteral("M_Bus.xml")); }

    // Shows the window and points its address at the simulated converter.
    void show() {
        window.show();
        const QStringList octets = Rig::converter_address().split(u'.');
        window.E_IP1->setText(octets[0]);
        window.E_IP2->setText(octets[1]);
        window.E_IP3->setText(octets[2]);
        window.E_IP4->setText(octets[3]);
    }

    // Starts a wireless scan on the port and waits until the radio module listens.
    bool start_wireless(const QString& port = QString::number(Wireless_Port)) {
        window.CB_ScanMethod->setCurrentIndex(1);
        window.E_Port->setText(port);
        window.Btn_StartScan->click();
        return window.phase() == 4 && window.engine().wait_for_step(
                                          Telit_Listening, std::chrono::milliseconds(Generous_Ms));
    }

    bool wait_phase(int phase) {
        return QTest::qWaitFor([&] { return window.phase() == phase; }, Generous_Ms);
    }

    std::vector<QString> boxes(Box_Kind kind) const {
        std::vector<QString> out;
        for (const auto& box : services.boxes.shown())
            if (box.kind == kind)
                out.push_back(box.text);
        return out;
    }

    QTemporaryDir dir;
    Settled_Clock clock;
    Listed_Ports ports;
    test_support::Scripted_Window_Services services;
    shell::Program_State state;
    TFInsertKeyWireless key_dialog;
    TFModbusStartAdd_SD start_dialog;
    TFScanDecode window;
    std::unique_ptr<sim::Converter_Sim> sim;
};

TEST(ScanWindow, PrimaryScanListsEveryAddressAndTheMeterThenSavesItUnchecked) {
    Scan_Window_Rig rig(2, {.meters = {wired_meter(5, 0x22222222, "04 13 D2040000")}});
    rig.show();
    EXPECT_EQ(rig.window.phase(), 1);
    EXPECT_TRUE(rig.window.Btn_StartScan->isVisible());
    rig.window.Btn_StartScan->click();
    EXPECT_EQ(rig.window.phase(), 2);
    EXPECT_TRUE(rig.window.LB_AvailableDevice->isVisible());
    EXPECT_TRUE(rig.window.Btn_StopScan->isVisible());
    EXPECT_TRUE(rig.window.Btn_AbortScan->isVisible());
    ASSERT_TRUE(rig.wait_phase(3));

    QListWidget* list = rig.window.LB_AvailableDevice;
    ASSERT_EQ(list->count(), 251);
    for (int a = 0; a <= 250; ++a) {
        const QString line = list->item(a)->text();
        const Progress_Line_Look look = progress_line_look(line);
        if (a == 5) {
            EXPECT_EQ(line, QStringLiteral("ID = 5\t"));
            EXPECT_EQ(look.color, QColor(Qt::blue));
            EXPECT_FALSE(look.two_columns);
        } else {
            EXPECT_EQ(line, QStringLiteral("ID = %1\t[NOT FOUND]").arg(a));
            EXPECT_EQ(look.color, QColor(Qt::red));
            EXPECT_EQ(look.first, QStringLiteral("ID = %1").arg(a));
            EXPECT_EQ(look.second, QStringLiteral("[NOT FOUND]"));
        }
    }
    EXPECT_TRUE(rig.window.VST->isVisible());
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(rig.window.L_Num_Slave->text(), QStringLiteral("1"));
    ASSERT_EQ(rig.window.VST->topLevelItemCount(), 1);
    QTreeWidgetItem* meter = rig.window.VST->topLevelItem(0);
    EXPECT_TRUE(meter->text(0).startsWith(
        QStringLiteral("Primary Address = 5 - Secondary Address = 22222222 - Manufacturer = ")))
        << meter->text(0).toStdString();
    EXPECT_EQ(meter->checkState(0), Qt::Checked);
    ASSERT_EQ(meter->childCount(), 1);
    QTreeWidgetItem* record = meter->child(0);
    ASSERT_EQ(record->childCount(), 12);
    EXPECT_TRUE(record->child(0)->text(0).startsWith(QStringLiteral("Storage Number = ")));
    EXPECT_TRUE(record->child(11)->text(0).startsWith(QStringLiteral("DATA = $")));
    EXPECT_FALSE(record->child(0)->flags() & Qt::ItemIsUserCheckable);
    // Each level of the tree shows its own image.
    EXPECT_EQ(meter->icon(0).cacheKey(), rig.window.IL_Tree1[0].cacheKey());
    EXPECT_EQ(record->icon(0).cacheKey(), rig.window.IL_Tree1[1].cacheKey());
    EXPECT_EQ(record->child(11)->icon(0).cacheKey(), rig.window.IL_Tree1[2].cacheKey());
    EXPECT_TRUE(rig.window.Btn_NewScan->isVisible());
    EXPECT_TRUE(rig.window.Btn_SaveConf->isVisible());
    EXPECT_TRUE(rig.window.Btn_SaveConfManual->isVisible());

    meter->setCheckState(0, Qt::Unchecked);
    rig.window.Btn_SaveConf->click();
    EXPECT_EQ(rig.boxes(Box_Kind::Information), std::vector<QString>{rig.state.text(730)});
    const project::Network_Read read = project::read_network(rig.mbus(), 2);
    ASSERT_FALSE(read.error.has_value()) << read.error->english_text().toStdString();
    ASSERT_EQ(read.nodes.size(), 1u);
    EXPECT_FALSE(read.nodes[0].Enable);
    EXPECT_EQ(read.nodes[0].Node_ID_Primary, 5);
    ASSERT_EQ(read.nodes[0].Var_List.size(), 1u);
    EXPECT_TRUE(read.nodes[0].Var_List[0].Enable);
}

// An identification number with hexadecimal digits is no secondary address: the meter is
// saved without one and the box that tells of the save names it and says why.
TEST(ScanWindow, AMeterWhoseIdentificationNumberIsNotDecimalIsNamedWhenSaved) {
    Scan_Window_Rig rig(2, {.meters = {wired_meter(5, 0x1A2B3C4D, "04 13 D2040000")}});
    rig.show();
    rig.window.Btn_StartScan->click();
    ASSERT_TRUE(rig.wait_phase(3));
    rig.window.Btn_SaveConf->click();
    EXPECT_TRUE(rig.boxes(Box_Kind::Information).empty());
    const std::vector<QString> warnings = rig.boxes(Box_Kind::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].startsWith(rig.state.text(730) + QStringLiteral("\n\nMeter 1 (")))
        << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].endsWith(
        QStringLiteral(", identification number \"1A2B3C4D\"): saved by its primary address 5 "
                       "without a secondary address; its identification number is not decimal, "
                       "so it is no secondary address.")))
        << warnings[0].toStdString();
    const project::Network_Read read = project::read_network(rig.mbus(), 2);
    ASSERT_FALSE(read.error.has_value()) << read.error->english_text().toStdString();
    ASSERT_EQ(read.nodes.size(), 1u);
    EXPECT_EQ(read.nodes[0].Node_ID_Primary, 5);
}

TEST(ScanWindow, SaveOverAnExistingFileAsksAndCancelWritesNothing) {
    Scan_Window_Rig rig(2, {.meters = {wired_meter(5, 0x22222222, "04 13 D2040000")}});
    rig.show();
    rig.window.Btn_StartScan->click();
    ASSERT_TRUE(rig.wait_phase(3));
    const QByteArray old = "<M-Bus_Network/>";
    ASSERT_TRUE(test_support::write_file(rig.mbus(), old));

    struct Case {
        Box_Answer answer;
        int nodes; // in the file afterwards
    };
    // clang-format off
    const Case cases[] = {
        {Box_Answer::Cancel, 0},
        {Box_Answer::Yes,    1},
        {Box_Answer::Yes,    2},
        {Box_Answer::No,     1},
    };
    // clang-format on
    for (const Case& c : cases) {
        rig.services.boxes.clear();
        rig.services.boxes.answer(c.answer);
        rig.window.Btn_SaveConf->click();
        EXPECT_EQ(rig.boxes(Box_Kind::Yes_No_Cancel), std::vector<QString>{rig.state.text(737)});
        EXPECT_EQ(rig.boxes(Box_Kind::Information).size(),
                  c.answer == Box_Answer::Cancel ? 0u : 1u);
        if (c.answer == Box_Answer::Cancel) {
            EXPECT_EQ(file_bytes(rig.mbus()), old);
        }
        const project::Network_Read read = project::read_network(rig.mbus(), 2);
        EXPECT_FALSE(read.error.has_value());
        EXPECT_EQ(read.nodes.size(), static_cast<std::size_t>(c.nodes));
        EXPECT_TRUE(rig.services.all_answers_used());
    }
}

// A save past the 1000 nodes a network holds writes nothing and says so, with the room the
// network still has: unticking meters makes none, since a meter that is not ticked is saved
// too, disabled.
TEST(ScanWindow, SavePastTheNodeLimitSaysNothingWasSavedAndWhatWouldFit) {
    Scan_Window_Rig rig(2, {.meters = {wired_meter(5, 0x22222222, "04 13 D2040000"),
                                       wired_meter(6, 0x33333333, "04 13 D2040000"),
                                       wired_meter(7, 0x44444444, "04 13 D2040000")}});
    project::Node_List held(999);
    for (project::TNodo& node : held)
        node.Description = QStringLiteral("held");
    ASSERT_FALSE(project::write_network(rig.mbus(), held, 2));
    const QByteArray before = file_bytes(rig.mbus());
    rig.show();
    rig.window.Btn_StartScan->click();
    ASSERT_TRUE(rig.wait_phase(3));
    ASSERT_EQ(rig.window.VST->topLevelItemCount(), 3);
    rig.window.VST->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    rig.window.VST->topLevelItem(2)->setCheckState(0, Qt::Unchecked);

    rig.services.boxes.answer(Box_Answer::Yes); // add to the file
    rig.window.Btn_SaveConf->click();
    EXPECT_EQ(rig.boxes(Box_Kind::Error),
              std::vector<QString>{
                  "File " + rig.mbus() +
                  ": the network would hold 1002 nodes (999 already there and 3 meters to "
                  "save), more than the 1000 a network may hold, so nothing was saved. The "
                  "network has room for 1 more node; meters that are not ticked count too, "
                  "since they are saved disabled."});
    EXPECT_TRUE(rig.boxes(Box_Kind::Information).empty());
    EXPECT_TRUE(rig.services.all_answers_used());
    EXPECT_EQ(file_bytes(rig.mbus()), before);
}

// Sets or clears the immutable flag of a file; false where the file system or the user's
// rights do not allow it.
bool set_immutable(const QString& path, bool immutable) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// A save that fails says, in the language table's words, that nothing was saved and that
// the scanned meters are still in the window, and what to do before saving again: for a
// file that cannot be written (immutable where the system allows it, else read-only), and
// for a file to add to that cannot be read. Under a language that puts a prefix before each
// text, each piece of the box shows it. The meters stay, and the next save takes them.
TEST(ScanWindow, AFailedSaveSaysInTheTablesWordsWhatWasNotDoneAndWhatToDo) {
    Scan_Window_Rig rig(2, {.meters = {wired_meter(5, 0x22222222, "04 13 D2040000")}});
    const QString language = rig.dir.filePath(QStringLiteral("Prefixed.lng"));
    ASSERT_TRUE(test_support::write_file(language, test_support::prefixed_language()));
    ASSERT_FALSE(shell::Read_Lang_File(rig.state.Lang, language));
    rig.window.Set_Lang();
    rig.show();
    rig.window.Btn_StartScan->click();
    ASSERT_TRUE(rig.wait_phase(3));
    using test_support::prefixed;
    const QString save_again = prefixed("Save Conf.");

    // A file that cannot be written.
    const QByteArray held = "<M-Bus_Network/>";
    ASSERT_TRUE(test_support::write_file(rig.mbus(), held));
    const bool immutable = set_immutable(rig.mbus(), true);
    // The flag goes whatever the test finds, or the folder could not be removed.
    struct Flag_Cleared {
        QString file;
        ~Flag_Cleared() {
            if (!file.isEmpty())
                set_immutable(file, false);
        }
    } const flag_cleared{immutable ? rig.mbus() : QString()};
    if (!immutable) {
        ASSERT_TRUE(QFile::setPermissions(rig.mbus(), QFileDevice::ReadOwner));
    }
    rig.services.boxes.answer(Box_Answer::Yes); // add to the file
    rig.window.Btn_SaveConf->click();
    EXPECT_EQ(rig.boxes(Box_Kind::Error),
              std::vector<QString>{
                  prefixed("File ") + rig.mbus() + ": " +
                  prefixed(immutable ? "Operation not permitted" : "Permission denied") + "\n\n" +
                  prefixed("Nothing was saved: the file is as it was, and the scanned meters are "
                           "kept in this window. Make the file and its folder writable for you, "
                           "or free room on the disk, then press %1 again.")
                      .replace("%1", save_again)});
    EXPECT_TRUE(rig.boxes(Box_Kind::Information).empty());
    if (immutable) {
        EXPECT_TRUE(set_immutable(rig.mbus(), false));
    }
    EXPECT_EQ(file_bytes(rig.mbus()), held);

    // A file to add to that cannot be read.
    const QByteArray broken = "<M-Bus_Network>";
    ASSERT_TRUE(
        QFile::setPermissions(rig.mbus(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(test_support::write_file(rig.mbus(), broken));
    rig.services.boxes.clear();
    rig.services.boxes.answer(Box_Answer::Yes);
    rig.window.Btn_SaveConf->click();
    const std::vector<QString> errors = rig.boxes(Box_Kind::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith(prefixed("File ") + rig.mbus())) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].endsWith(
        "\n\n" +
        prefixed("Nothing was saved: the file is as it was, and the scanned meters are kept in "
                 "this window. To add them to it, make the file readable for you or correct what "
                 "is named above, then press %1 again; or answer No to the question before the "
                 "save, which replaces the file with the scanned meters alone.")
            .replace("%1", save_again)))
        << errors[0].toStdString();
    EXPECT_EQ(file_bytes(rig.mbus()), broken);

    // Mended, the next save takes the meters still in the window.
    ASSERT_TRUE(test_support::write_file(rig.mbus(), held));
    rig.services.boxes.clear();
    rig.services.boxes.answer(Box_Answer::Yes);
    rig.window.Btn_SaveConf->click();
    EXPECT_EQ(rig.boxes(Box_Kind::Information), std::vector<QString>{rig.state.text(730)});
    const project::Network_Read read = project::read_network(rig.mbus(), 2);
    ASSERT_FALSE(read.error.has_value()) << read.error->english_text().toStdString();
    EXPECT_EQ(read.nodes.size(), 1u);
}

// The wireless scan listens on the converter's wireless port. A user without
// CAP_NET_BIND_SERVICE may not bind a port below 1024: the box names the port and the two
// ways out, and the window stays on its options.
TEST(ScanWindow, AWirelessPortBelow1024WithoutTheCapabilitySaysWhatToDo) {
    QFile unprivileged(QStringLiteral("/proc/sys/net/ipv4/ip_unprivileged_port_start"));
    if (unprivileged.open(QIODevice::ReadOnly) && unprivileged.readAll().trimmed().toInt() <= 502)
        GTEST_SKIP() << "this system lets every program bind port 502";
    Scan_Window_Rig rig(5, {.wireless_port = 502, .module = sim::Radio_Module::Telit});
    rig.show();
    {
        // The start binds the port on this thread.
        const test_support::Without_Capabilities user({CAP_NET_BIND_SERVICE});
        EXPECT_FALSE(rig.start_wireless(QStringLiteral("502")));
    }
    EXPECT_EQ(rig.window.phase(), 1);
    EXPECT_FALSE(rig.window.engine().FInScan());
    EXPECT_EQ(rig.boxes(Box_Kind::Error),
              std::vector<QString>{
                  "The wireless scan cannot listen on UDP port 502: Permission denied. Linux lets "
                  "a program use a port below 1024 only with the capability "
                  "CAP_NET_BIND_SERVICE: give it to the program (sudo setcap "
                  "cap_net_bind_service=ep " +
                  QCoreApplication::applicationFilePath() +
                  "), or set the converter's wireless port to 1024 or more and enter that port "
                  "in the field Port."});
    EXPECT_TRUE(rig.sim->received().empty());
}

// From the converter to the bank files: scan, save, compile, open the saved network in
// the network editor, take it with OK and compile again to the same images.
TEST(ScanWindow, ScannedAndSavedNetworkOpensInTheEditorAndCompiles) {
    Scan_Window_Rig rig(2, {.meters = {wired_meter(5, 0x22222222, "04 13 D2040000"),
                                       wired_meter(9, 0x33333333, "04 13 01000000 02 5B 1500")}});
    rig.show();
    rig.window.Btn_StartScan->click();
    ASSERT_TRUE(rig.wait_phase(3));
    rig.window.Btn_SaveConf->click();
    ASSERT_EQ(rig.boxes(Box_Kind::Information), std::vector<QString>{rig.state.text(730)});
    const QString pargen = rig.dir.filePath(QStringLiteral("ParGen.xml"));
    ASSERT_TRUE(
        test_support::write_file(pargen, compiler_test::pargen_xml(compiler_test::Required_Items)));
    const compiler::Images scanned = compiler_test::compiled(2, rig.dir.path());
    ASSERT_TRUE(scanned.bank.has_value());

    rig.services.boxes.clear();
    project::TFNewIDNode new_id(rig.state, rig.services.boxes);
    project::TFMeter_Bus editor(rig.state, rig.services.services, new_id);
    editor.Show_Meter_Bus(pargen, rig.mbus(), rig.dir.path());
    ASSERT_TRUE(editor.isVisible());
    EXPECT_TRUE(rig.services.boxes.shown().empty());
    QStringList tree;
    for (int n = 0; n < editor.NODE_ORIG->childCount(); ++n) {
        QTreeWidgetItem* node = editor.NODE_ORIG->child(n);
        tree << node->text(0);
        for (int v = 0; v < node->childCount(); ++v)
            tree << QStringLiteral("  ") + node->child(v)->text(0);
    }
    // Manufacturer 0x0443 reads "ABC"; the records' texts are the VIF table's.
    const QStringList expected = {
        QStringLiteral("ID 5 - ABC"),
        QStringLiteral("  VAR - Volume m3 (U0S0T0)"),
        QStringLiteral("ID 9 - ABC"),
        QStringLiteral("  VAR - Volume m3 (U0S0T0)"),
        QStringLiteral("  VAR - Flow Temperature \u00B0C (U0S0T0)"),
    };
    EXPECT_EQ(tree, expected);

    editor.Btn_OK->click();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_TRUE(rig.services.boxes.shown().empty());
    const compiler::Images edited = compiler_test::compiled(2, rig.dir.path());
    EXPECT_EQ(edited.bank, scanned.bank);
}

// The window after a wired scan, its buttons placed for the results, when it shows its
// texts in `language` (a file of the test's LANGUAGE folder, or the built-in English), as
// a change of language in the options window leaves it; empty when the scan fails.
test_support::Window_Places places_after_scan(Scan_Window_Rig& rig, const QString& language) {
    QString loaded = language;
    EXPECT_TRUE(shell::Load_Lang(rig.state.Lang, rig.state.Path_Language, loaded).isEmpty());
    EXPECT_EQ(loaded, language);
    shell::take_back_texts_room(&rig.window);
    rig.window.Set_Lang();
    rig.show();
    rig.window.Btn_StartScan->click();
    if (!rig.wait_phase(3))
        return {};
    QApplication::processEvents();
    return test_support::places(rig.window);
}

// A language whose texts run longer: after the scan the result buttons have their texts'
// room beside each other; back in English, the next scan shows every widget where an
// English scan window has it.
TEST(ScanWindow, AfterAWiredScanLongerTextsHaveTheirRoomAndEnglishComesBackWhole) {
    const std::vector<sim::Wired_Meter> meters{wired_meter(5, 0x22222222, "04 13 D2040000")};
    test_support::Window_Places english;
    {
        Scan_Window_Rig rig(2, {.meters = meters});
        shell::keep_texts_in_room(&rig.window);
        english = places_after_scan(rig, QStringLiteral("English"));
        ASSERT_FALSE(english.empty());
    }
    Scan_Window_Rig rig(2, {.meters = meters});
    shell::keep_texts_in_room(&rig.window);
    ASSERT_TRUE(test_support::write_file(rig.dir.filePath(QStringLiteral("LANGUAGE/Longer.lng")),
                                         test_support::longer_language()));
    const test_support::Window_Places longer = places_after_scan(rig, QStringLiteral("Longer"));
    ASSERT_FALSE(longer.empty());
    ASSERT_EQ(rig.window.Btn_SaveConfManual->text(),
              test_support::longer_text(shell::builtin_english_text(739).toString()));
    const test_support::Cuts cuts = test_support::cut_texts(rig.window);
    for (const test_support::Cut& cut : cuts.with_room)
        ADD_FAILURE() << cut.name << " is " << cut.width << " wide and needs " << cut.needed;
    EXPECT_EQ(cuts.covered, std::vector<std::string>{});
    for (QPushButton* b :
         {rig.window.Btn_NewScan, rig.window.Btn_SaveConf, rig.window.Btn_SaveConfManual})
        EXPECT_GE(b->width(), test_support::needed_width(b)) << b->objectName().toStdString();
    test_support::expect_columns_kept(english, longer, "after the scan");
    test_support::expect_rows_kept(english, longer, "after the scan");
    if (const char* folder = std::getenv("KOMBRA_SCREENSHOTS"))
        test_support::save_screenshot(rig.window, QString::fromLocal8Bit(folder),
                                      QStringLiteral("longer_scan_done"));

    rig.window.close();
    ASSERT_TRUE(rig.window.engine().wait_idle(std::chrono::milliseconds(Generous_Ms)));
    test_support::expect_same_places(english, places_after_scan(rig, QStringLiteral("English")),
                                     "in English");
    EXPECT_TRUE(rig.services.boxes.shown().empty());
}

TEST(ScanWindow, SecondaryScanListsTheIdentificationNumbers) {
    Scan_Window_Rig rig(2, {.meters = {wired_meter(5, 0x22222222, "04 13 D2040000")}});
    rig.show();
    rig.window.CB_ScanBy->setCurrentIndex(1);
    rig.window.Btn_StartScan->click();
    ASSERT_TRUE(rig.wait_phase(3));
    QListWidget* list = rig.window.LB_AvailableDevice;
    ASSERT_GE(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), rig.state.text(727));
    EXPECT_EQ(list->item(list->count() - 1)->text(), rig.state.text(728));
    std::vector<QString> found;
    for (int i = 1; i + 1 < list->count(); ++i)
        found.push_back(list->item(i)->text());
    EXPECT_EQ(found, std::vector<QString>{QStringLiteral("ID = 22222222")});
    EXPECT_EQ(rig.window.VST->topLevelItemCount(), 1);
}

TEST(ScanWindow, ConverterThatDoesNotAnswerShowsTheErrorAndGoesBackToTheOptions) {
    Scan_Window_Rig rig(2, {.faults = {{.kind = sim::Fault_Kind::No_Answer, .count = 0}}});
    rig.show();
    rig.window.Btn_StartScan->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.boxes(Box_Kind::Error).empty(); }, Generous_Ms));
    EXPECT_EQ(rig.boxes(Box_Kind::Error), std::vector<QString>{rig.state.text(729)});
    EXPECT_EQ(rig.window.phase(), 1);
    EXPECT_TRUE(rig.window.Btn_StartScan->isVisible());
}

TEST(ScanWindow, StartDuringAScanRefusesAndCloseReopensIdle) {
    // A slow line: every meter answer is missing, so the primary search takes its time.
    Scan_Window_Rig rig(2, {});
    rig.show();
    rig.window.Btn_StartScan->click();
    ASSERT_TRUE(rig.window.engine().FInScan());
    rig.window.Btn_StartScan->click(); // hidden, but a start still reaches the handler
    EXPECT_EQ(rig.boxes(Box_Kind::Error), std::vector<QString>{rig.state.text(726)});
    EXPECT_EQ(rig.window.phase(), 2);

    rig.window.close();
    ASSERT_TRUE(rig.window.engine().wait_idle(std::chrono::milliseconds(Generous_Ms)));
    rig.window.show();
    EXPECT_EQ(rig.window.phase(), 1);
    EXPECT_FALSE(rig.window.engine().FInScan());
    EXPECT_TRUE(rig.window.P_Main->isVisible());
    EXPECT_FALSE(rig.window.P_TreeView->isVisible());
}

// Labels at x 16 or 32, controls at x 176 three pixels above their label, rows by the
// layout table.
TEST(ScanWindow, OptionsLayoutFollowsTheRowsTable) {
    struct Case {
        const char* name;
        int type;
        int method;
        int height;
        int hardware_top;
        int baud_top;   // -1: hidden
        int mode_top;   // -1: hidden
        int remote_top; // the check box's label row
    };
    // clang-format off
    const Case cases[] = {
        {"wired only",            2, 0, 523, 43, 123, -1, 323},
        {"two methods, wired",    4, 0, 571, 75, 155, -1, 355},
        {"two methods, wireless", 5, 1, 571, 43, -1, 155, 259},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scan_Window_Rig rig(c.type, {});
        rig.show();
        rig.window.CB_ScanMethod->setCurrentIndex(c.method);
        EXPECT_EQ(rig.window.height(), c.height);
        EXPECT_EQ(rig.window.L_HardwareType->y(), c.hardware_top);
        EXPECT_EQ(rig.window.CB_HardwareType->y(), c.hardware_top - 3);
        EXPECT_EQ(rig.window.CB_HardwareType->x(), 176);
        EXPECT_FALSE(rig.window.CB_HardwareType->isEnabled());
        EXPECT_EQ(rig.window.E_IP4->x(), 374);
        EXPECT_EQ(rig.window.L_MBus_Baud->isVisible(), c.baud_top >= 0);
        if (c.baud_top >= 0) {
            EXPECT_EQ(rig.window.L_MBus_Baud->y(), c.baud_top);
        }
        EXPECT_EQ(rig.window.L_wMBus_Mode->isVisible(), c.mode_top >= 0);
        if (c.mode_top >= 0) {
            EXPECT_EQ(rig.window.L_wMBus_Mode->y(), c.mode_top);
        }
        EXPECT_EQ(rig.window.CB_Opt_Enable_Remote_Scan->y() + 2, c.remote_top);
        EXPECT_EQ(rig.window.L_ScanMethod->isVisible(), c.type == 4 || c.type == 5);
    }
}

QStringList octets_of(const TFScanDecode& window) {
    return {window.E_IP1->text(), window.E_IP2->text(), window.E_IP3->text(), window.E_IP4->text()};
}

// ParGen.xml as a pretty-printing tool lays it out: the converter's address is read as
// numbers, without the blanks and line ends around them, from the items of each type.
TEST(ScanWindow, AddressFromParGenIsReadWithoutTheBlanksAround) {
    for (const auto& [type, prefix] :
         {std::pair{2, "Eth_"}, std::pair{3, "Eth_"}, std::pair{4, "Eth_"},
          std::pair{5, "PROFINET_"}, std::pair{6, "Eth_"}}) {
        SCOPED_TRACE(type);
        Scan_Window_Rig rig(type, {});
        rig.state.File_ParGen = rig.dir.filePath(QStringLiteral("ParGen.xml"));
        const QByteArray p(prefix);
        ASSERT_TRUE(test_support::write_file(rig.state.File_ParGen,
                                             "<Par_Gen>\n  <" + p + "IP1> 10 </" + p + "IP1>\n  <" +
                                                 p + "IP2>\n    0x14\n  </" + p + "IP2>\n  <" + p +
                                                 "IP3>\t3\t</" + p + "IP3>\n  <" + p +
                                                 "IP4>\r\n4\r\n</" + p + "IP4>\n</Par_Gen>\n"));
        rig.window.show();
        EXPECT_TRUE(rig.services.boxes.shown().empty());
        EXPECT_EQ(octets_of(rig.window), QStringList({"10", "20", "3", "4"}));
    }
}

// An octet that holds no number is shown with its place, and no octet is taken.
TEST(ScanWindow, AddressOctetThatHoldsNoNumberIsShownWithItsPlace) {
    Scan_Window_Rig rig(2, {});
    rig.state.File_ParGen = rig.dir.filePath(QStringLiteral("ParGen.xml"));
    ASSERT_TRUE(test_support::write_file(
        rig.state.File_ParGen, "<Par_Gen>\n  <Eth_IP1>10</Eth_IP1>\n  <Eth_IP2>0</Eth_IP2>"
                               "\n  <Eth_IP3>three</Eth_IP3>\n</Par_Gen>\n"));
    rig.window.show();
    EXPECT_EQ(rig.boxes(Box_Kind::Error),
              std::vector<QString>{QStringLiteral("File %1, line 4, column 4: element Eth_IP3: "
                                                  "\"three\" is not a number; the field "
                                                  "EtherNet/IP IP Address 3 takes 0 to 255"
                                                  "\n\nThe address fields keep what they "
                                                  "showed. Make the file readable for you or "
                                                  "correct it, and its address is filled in "
                                                  "when this window next opens.")
                                       .arg(rig.state.File_ParGen)});
    EXPECT_EQ(octets_of(rig.window), QStringList({"192", "168", "2", "205"}));
}

// The PROFIBUS device without an Ethernet port, saved by the communication parameters
// window with its hidden address fields blank or holding odd text: the compile takes the
// file, and so does the scan window, which leaves each such octet as it was.
TEST(ScanWindow, AddressFieldsSwitchedOffAreNoReasonToRefuse) {
    for (const int model : {0, 1}) {
        for (const char* text : {"", "abc", "300", "-1"}) {
            SCOPED_TRACE(std::to_string(model) + " \"" + text + "\"");
            Scan_Window_Rig rig(3, {});
            rig.state.File_ParGen = rig.dir.filePath(QStringLiteral("ParGen.xml"));
            project::ParGen_Values values;
            values.Hardware_Type = model;
            values.Eth_IP1 = values.Eth_IP2 = values.Eth_IP3 = QString::fromLatin1(text);
            values.Eth_IP4 = QStringLiteral("9"); // a number of the field is taken as it is
            ASSERT_FALSE(project::write_pargen(rig.state.File_ParGen, values, 3));
            rig.window.show();
            EXPECT_TRUE(rig.services.boxes.shown().empty());
            EXPECT_EQ(octets_of(rig.window), QStringList({"192", "168", "2", "9"}));
        }
    }
}

// With the Ethernet port chosen the same octet is refused with its place, as the compile
// refuses it, and no octet is taken.
TEST(ScanWindow, AddressFieldOnIsHeldToItsRange) {
    Scan_Window_Rig rig(3, {});
    rig.state.File_ParGen = rig.dir.filePath(QStringLiteral("ParGen.xml"));
    ASSERT_TRUE(test_support::write_file(
        rig.state.File_ParGen, "<Par_Gen>\n  <Eth_IP1>10</Eth_IP1>\n  <Eth_IP2>300</Eth_IP2>"
                               "\n  <Hardware_Type>2</Hardware_Type>\n</Par_Gen>\n"));
    rig.window.show();
    EXPECT_EQ(rig.boxes(Box_Kind::Error),
              std::vector<QString>{QStringLiteral("File %1, line 3, column 4: element Eth_IP2: "
                                                  "\"300\" is outside 0 to 255, the range of "
                                                  "the field Ethernet IP Address 2"
                                                  "\n\nThe address fields keep what they "
                                                  "showed. Make the file readable for you or "
                                                  "correct it, and its address is filled in "
                                                  "when this window next opens.")
                                       .arg(rig.state.File_ParGen)});
    EXPECT_EQ(octets_of(rig.window), QStringList({"192", "168", "2", "205"}));
}

TEST(ScanWindow, DotMovesToTheNextOctetAndIsNeverTyped) {
    Scan_Window_Rig rig(2, {});
    rig.show();
    rig.window.activateWindow();
    QLineEdit* octets[] = {rig.window.E_IP1, rig.window.E_IP2, rig.window.E_IP3, rig.window.E_IP4};
    for (int i = 0; i < 4; ++i) {
        octets[i]->setFocus();
        const QString before = octets[i]->text();
        QTest::keyClick(octets[i], Qt::Key_Period, Qt::NoModifier);
        EXPECT_EQ(octets[i]->text(), before);
        EXPECT_EQ(rig.window.focusWidget(), octets[i < 3 ? i + 1 : 3]) << "octet " << i + 1;
    }
}

TEST(ScanWindow, TypingOverTheFilledAddressReplacesItsOctets) {
    Scan_Window_Rig rig(2, {});
    rig.show();
    rig.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&rig.window));
    const auto address = [&rig] {
        return QStringList{rig.window.E_IP1->text(), rig.window.E_IP2->text(),
                           rig.window.E_IP3->text(), rig.window.E_IP4->text()}
            .join(u'.');
    };
    test_support::type_over(rig.window.E_IP1, QStringLiteral("192.168.2.205"));
    EXPECT_EQ(address(), "192.168.2.205");
    test_support::type_over(rig.window.E_IP1, QStringLiteral("\t7"));
    EXPECT_EQ(address(), "192.7.2.205");
}

// An encrypted meter is listed red with the closed padlock; its key, typed after a
// double click on its row, reaches the radio module, and the next telegram shows its
// records. Unchecked in the tree, it is saved disabled with its key.
TEST(ScanWindow, WirelessMeterTakesItsKeyByDoubleClickAndIsSavedDisabled) {
    const Key16 key = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                       0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    Link_Header link;
    link.manufacturer = 0x2C2D;
    link.id = 0x87654321;
    Scan_Window_Rig rig(
        5, {.wireless_port = Wireless_Port,
            .module = sim::Radio_Module::Telit,
            .telegrams = {mode5_telegram(link, 0x5C, key, hex_bytes("0C 13 78563412"))}});
    rig.show();
    rig.window.CB_ScanMethod->setCurrentIndex(1);
    rig.window.E_Port->setText(QString::number(Wireless_Port));
    rig.window.Btn_StartScan->click();
    ASSERT_EQ(rig.window.phase(), 4);
    EXPECT_TRUE(rig.window.P_View_Wireless->isVisible());
    ASSERT_TRUE(
        rig.window.engine().wait_for_step(Telit_Listening, std::chrono::milliseconds(Generous_Ms)));

    Wireless_Grid* grid = rig.window.ASG_Wireless;
    // The module may still be taking the engine's last command: send once it listens.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.sim->send_telegrams(); }, Generous_Ms));
    ASSERT_TRUE(QTest::qWaitFor([&] { return text_at(grid, 0, 0) == "1"; }, Generous_Ms));
    EXPECT_EQ(text_at(grid, 0, 7), QStringLiteral("KAM(2C2D)"));
    EXPECT_EQ(text_at(grid, 0, 8), QStringLiteral("87654321"));
    EXPECT_EQ(shown(grid, 0, 3, Qt::BackgroundRole).value<QBrush>().color(),
              QColor(0xFF, 0xBB, 0xB9));
    EXPECT_TRUE(shown(grid, 0, 12, Qt::UserRole).toBool());
    EXPECT_EQ(shown(grid, 0, 12, Qt::DecorationRole).value<QIcon>().cacheKey(),
              rig.window.Encrypted_Icon.cacheKey());

    emit grid->clicked(grid->model()->index(0, 0));
    ASSERT_EQ(rig.window.VST_Wireless->topLevelItemCount(), 1);
    EXPECT_EQ(rig.window.VST_Wireless->topLevelItem(0)->text(0),
              QStringLiteral("Manufacturer = KAM - Address = 87654321 - Version = 51 - Device "
                             "Type = 3 - CRIPTED!!"));
    EXPECT_EQ(rig.window.VST_Wireless->topLevelItem(0)->icon(0).cacheKey(),
              rig.window.IL_Tree1[0].cacheKey());

    QTimer::singleShot(0, &rig.key_dialog, [&] {
        rig.key_dialog.E_Key->setText(QStringLiteral("00112233445566778899AABBCCDDEEFF"));
        rig.key_dialog.Btn_OK->click();
    });
    grid->setCurrentIndex(grid->model()->index(0, 0));
    emit grid->doubleClicked(grid->model()->index(0, 0));
    EXPECT_TRUE(rig.key_dialog.E_Key->text().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.sim->telit_keys().empty(); }, Generous_Ms));
    ASSERT_TRUE(
        rig.window.engine().wait_for_step(Telit_Listening, std::chrono::milliseconds(Generous_Ms)));
    // The module may still be taking the engine's last command: send once it listens.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.sim->send_telegrams(); }, Generous_Ms));
    auto decoded = [&] {
        auto lists = rig.window.meters().lock();
        const auto& meters = lists.List_Slave_Wireless;
        return !meters.empty() &&
               std::any_of(meters[0].List_Var.begin(), meters[0].List_Var.end(),
                           [](const TVariable_MBus& v) { return v.Real_Wireless_Var; });
    };
    ASSERT_TRUE(QTest::qWaitFor(decoded, Generous_Ms));

    emit grid->clicked(grid->model()->index(0, 0));
    QTreeWidget* tree = rig.window.VST_Wireless;
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* meter = tree->topLevelItem(0);
    // Decoded with its key, the meter is no longer shown as encrypted.
    EXPECT_EQ(meter->text(0), QStringLiteral("Manufacturer = KAM - Address = 87654321 - Version = "
                                             "51 - Device Type = 3 - "));
    bool shown = false;
    for (int i = 0; i < meter->childCount(); ++i) {
        QTreeWidgetItem* record = meter->child(i);
        shown = shown || record->text(0).startsWith(QStringLiteral("Value = 12345.678 - "));
        EXPECT_EQ(record->icon(0).cacheKey(), rig.window.IL_Tree1[1].cacheKey());
        ASSERT_EQ(record->childCount(), 12);
        EXPECT_EQ(record->child(0)->icon(0).cacheKey(), rig.window.IL_Tree1[2].cacheKey());
    }
    EXPECT_TRUE(shown);

    meter->setCheckState(0, Qt::Unchecked);
    rig.window.Btn_StopScan->click();
    ASSERT_TRUE(rig.wait_phase(5));
    rig.window.Btn_SaveConf->click();
    EXPECT_EQ(rig.boxes(Box_Kind::Information), std::vector<QString>{rig.state.text(730)});
    const project::Network_Read read = project::read_network(rig.mbus(), 5);
    ASSERT_FALSE(read.error.has_value()) << read.error->english_text().toStdString();
    ASSERT_EQ(read.nodes.size(), 1u);
    EXPECT_FALSE(read.nodes[0].Enable);
    EXPECT_EQ(read.nodes[0].MBus_Type, project::MBus_Wireless);
    EXPECT_EQ(read.nodes[0].wMBus_En_Key, 1);
    EXPECT_EQ(read.nodes[0].wMBus_Key[15], QStringLiteral("255"));
}

// A double click opens the key dialog only on the row of an encrypted meter.
TEST(ScanWindow, DoubleClickAsksTheKeyOnlyOfAnEncryptedMeter) {
    const Key16 key = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                       0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    Link_Header clear;
    clear.id = 0x11111111;
    Link_Header encrypted;
    encrypted.id = 0x22222222;
    Scan_Window_Rig rig(
        5, {.wireless_port = Wireless_Port,
            .module = sim::Radio_Module::Telit,
            .telegrams = {plain_short_telegram(clear, 0x21, hex_bytes("04 13 39300000")),
                          mode5_telegram(encrypted, 0x5C, key, hex_bytes("0C 13 78563412"))}});
    rig.show();
    ASSERT_TRUE(rig.start_wireless());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.sim->send_telegrams(); }, Generous_Ms));
    Wireless_Grid* grid = rig.window.ASG_Wireless;
    ASSERT_TRUE(QTest::qWaitFor([&] { return text_at(grid, 1, 0) == "2"; }, Generous_Ms));

    struct Case {
        int row;
        const char* address; // the grid's "Address (LLA)"
        bool asks;
    };
    // clang-format off
    const Case cases[] = {
        {0, "11111111", false},
        {1, "22222222", true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(text_at(grid, c.row, 4), QString::fromLatin1(c.address));
        // A dialog that opens is seen and cancelled, so the test never waits on it.
        auto asked = std::make_shared<bool>(false);
        QTimer::singleShot(0, &rig.key_dialog, [&dialog = rig.key_dialog, asked] {
            *asked = dialog.isVisible();
            if (*asked)
                dialog.Btn_Cancel->click();
        });
        grid->setCurrentIndex(grid->model()->index(c.row, 0));
        emit grid->doubleClicked(grid->model()->index(c.row, 0));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.key_dialog.isVisible(); }, Generous_Ms));
        QCoreApplication::processEvents();
        EXPECT_EQ(*asked, c.asks);
    }
    EXPECT_TRUE(rig.sim->telit_keys().empty());
    EXPECT_TRUE(rig.services.boxes.shown().empty());

    // Every header and cell has room for its text, and no column is narrower than its
    // own width.
    const int widths[] = {40, 65, 90, 120, 90, 85, 110, 120, 90, 85, 110, 50, 70};
    ASSERT_EQ(grid->model()->columnCount(), 13);
    for (int c = 0; c < 13; ++c) {
        SCOPED_TRACE(c);
        EXPECT_GE(grid->columnWidth(c), widths[c]);
        const QFontMetrics header(grid->horizontalHeader()->font());
        EXPECT_GE(
            grid->columnWidth(c),
            header.horizontalAdvance(grid->model()->headerData(c, Qt::Horizontal).toString()));
        for (int r = 0; r < 2; ++r) {
            EXPECT_GE(grid->columnWidth(c),
                      grid->fontMetrics().horizontalAdvance(text_at(grid, r, c)));
        }
    }
}

// An E_Port that is not a number reaches the engine as port 65535: the window binds it
// and talks to the converter's port 65535.
TEST(ScanWindow, PortThatIsNotANumberScansOnTheLastPort) {
    constexpr std::uint16_t Last_Port = 65535;
    Scan_Window_Rig rig(5, {.wireless_port = Last_Port, .module = sim::Radio_Module::Telit});
    rig.show();
    ASSERT_TRUE(rig.start_wireless(QStringLiteral("5O2")));
    EXPECT_TRUE(rig.services.boxes.shown().empty());
    EXPECT_EQ(rig.window.engine().local_port(), Last_Port);
    const std::vector<sim::Received> received = rig.sim->received();
    ASSERT_FALSE(received.empty());
    for (const sim::Received& r : received)
        EXPECT_EQ(r.port, Last_Port);
    EXPECT_TRUE(rig.sim->listening());
}

// Closed while the radio module listens, the window comes back idle on its options.
TEST(ScanWindow, CloseDuringAWirelessScanReopensIdleInPhaseOne) {
    Scan_Window_Rig rig(5, {.wireless_port = Wireless_Port, .module = sim::Radio_Module::Telit});
    rig.show();
    ASSERT_TRUE(rig.start_wireless());
    EXPECT_TRUE(rig.window.P_View_Wireless->isVisible());

    rig.window.close();
    ASSERT_TRUE(rig.window.engine().wait_idle(std::chrono::milliseconds(Generous_Ms)));
    EXPECT_FALSE(rig.window.engine().FInScan());
    rig.window.show();
    EXPECT_EQ(rig.window.phase(), 1);
    EXPECT_TRUE(rig.window.P_Main->isVisible());
    EXPECT_FALSE(rig.window.P_View_Wireless->isVisible());
    EXPECT_TRUE(rig.window.Btn_StartScan->isVisible());
    EXPECT_FALSE(rig.window.Btn_StopScan->isVisible());
    EXPECT_TRUE(rig.services.boxes.shown().empty());
    // The engine takes the next start at once.
    EXPECT_TRUE(rig.start_wireless());
    EXPECT_TRUE(rig.services.boxes.shown().empty());
}

// The serial ports by their names, in the list's order, each carrying its device path;
// refilled on showing and by the button.
TEST(ScanWindow, ComPortListShowsTheSerialPortsByName) {
    Scan_Window_Rig rig(2, {});
    rig.ports.paths = {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyS10"),
                       QStringLiteral("/dev/ttyS2")};
    rig.show();
    QComboBox* combo = rig.window.CB_ComPort;
    auto listed = [combo] {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i) + QStringLiteral(" ") + combo->itemData(i).toString();
        return out;
    };
    EXPECT_EQ(listed(),
              (QStringList{"ttyS2 /dev/ttyS2", "ttyS10 /dev/ttyS10", "ttyUSB0 /dev/ttyUSB0"}));
    EXPECT_EQ(combo->currentIndex(), 0);

    rig.ports.paths.clear();
    rig.window.Btn_COM_List->click();
    EXPECT_EQ(listed(), QStringList{});
    EXPECT_EQ(combo->currentIndex(), -1);
    rig.ports.paths = {QStringLiteral("/dev/ttyACM0")};
    rig.window.Btn_COM_List->click();
    EXPECT_EQ(listed(), QStringList{"ttyACM0 /dev/ttyACM0"});
    EXPECT_EQ(combo->currentIndex(), 0);
}

// The three images of the trees are drawn and differ from one another.
TEST(ScanWindow, TreeImagesDifferByLevel) {
    Scan_Window_Rig rig(2, {});
    std::vector<QImage> images;
    for (const QIcon& icon : rig.window.IL_Tree1) {
        ASSERT_FALSE(icon.isNull());
        images.push_back(icon.pixmap(16, 16).toImage());
    }
    EXPECT_NE(images[0], images[1]);
    EXPECT_NE(images[1], images[2]);
    EXPECT_NE(images[0], images[2]);
}

// Wireless meters as the radio module forwards them: meter m's link layer, its data
// encrypted for every fifth meter, and the module's raw signal byte.
struct Manufacturer {
    std::uint16_t code;
    const char* letters; // EN 13757-3: three letters of five bits each, 'A' = 1
};
// clang-format off
constexpr Manufacturer manufacturers[] = {
    {0x2C2D, "KAM"}, {0x1593, "ELS"}, {0x5EF7, "WWW"}, {0x2529, "III"},
};
// clang-format on

// A Telit module's raw signal byte and the signal strength it stands for: 254 - raw, as
// a signed byte.
struct Signal {
    std::uint8_t raw;
    const char* rssi;
};
// clang-format off
constexpr Signal Weak_0      = {0xFE, "0"};
constexpr Signal Minus_2     = {0x00, "-2"};
constexpr Signal Minus_18    = {0x10, "-18"};
constexpr Signal Plus_62     = {0xC0, "62"};
constexpr Signal Minus_128   = {0x7E, "-128"};
constexpr Signal strengths[] = {Weak_0, Minus_2, Minus_18, Plus_62, Minus_128};
// clang-format on

Link_Header meter_link(int m) {
    Link_Header link;
    link.c = m % 2 == 0 ? 0x44 : 0x46;
    link.manufacturer = manufacturers[m % 4].code;
    link.id = 0x10000000u + 7u * static_cast<std::uint32_t>(m);
    link.version = static_cast<std::uint8_t>(m % 200);
    link.device_type = static_cast<std::uint8_t>(m % 16);
    return link;
}

bool encrypted(int m) {
    return m % 5 == 0;
}

Bytes heard(int m, const Signal& signal) {
    const Bytes telegram =
        encrypted(m) ? mode5_telegram(meter_link(m), 0x5C, Key16{}, hex_bytes("0C 13 78563412"))
                     : plain_short_telegram(meter_link(m), 0x21, hex_bytes("04 13 39300000"));
    return datagram(telegram, false, signal.raw);
}

// The row of meter m, listed n-th, written from the grid's column rules; its
// telegrams carry no long header, so the application-layer columns repeat the link
// layer's.
QStringList expected_row(int n, int m, const Signal& last) {
    const Link_Header link = meter_link(m);
    const QString maker = QString::fromLatin1(manufacturers[m % 4].letters) +
                          QString::asprintf("(%04X)", link.manufacturer);
    const QString address = QString::asprintf("%08X", link.id);
    const QString version = QString::asprintf("%d (%02X)", link.version, link.version);
    const QString type = QString::asprintf("%d (%02X)", link.device_type, link.device_type);
    const QDateTime heard_at = fixed_environment().Now();
    return {QString::number(n),
            QLocale::system().toString(heard_at, QLocale::ShortFormat),
            QString::asprintf("0x%02X", link.c),
            maker,
            address,
            version,
            type,
            maker,
            address,
            version,
            type,
            QString::fromLatin1(last.rssi),
            QString()};
}

QStringList row_texts(const QAbstractItemView* grid, int row) {
    QStringList texts;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        texts << text_at(grid, row, c);
    return texts;
}

std::vector<int> column_widths(const QTableView* grid) {
    std::vector<int> widths;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        widths.push_back(grid->columnWidth(c));
    return widths;
}

// Decodes the datagrams on a thread of its own, as the converter link's listener
// does, each meter handed to the window's wireless procedure.
std::thread listener(TFScanDecode& window, std::vector<Bytes> datagrams) {
    return std::thread([&window, datagrams = std::move(datagrams)] {
        const Decode_Environment env = fixed_environment();
        const Wireless_Callback report = [&window](int index, const TSlave_wMBus& meter) {
            window.Proc_Wireless_Form(index, meter);
        };
        for (const Bytes& d : datagrams)
            (void)Decode_Wireless_Frame(d, false, window.meters(), env, report);
    });
}

// The whole batch is decoded before the GUI thread looks again, so the grid takes it
// in one drawing.
void hear_batch(TFScanDecode& window, std::vector<Bytes> datagrams) {
    listener(window, std::move(datagrams)).join();
}

// Thousands of meters, some heard two or three times, while the grid draws: every row
// ends with its meter's texts, colour and padlock, in the list's order, and every
// column has room for every text it shows.
TEST(ScanWindow, ThousandsOfMetersEndWithTheirRowsAndTexts) {
    Scan_Window_Rig rig(5, {.wireless_port = Wireless_Port, .module = sim::Radio_Module::Telit});
    rig.show();
    ASSERT_TRUE(rig.start_wireless());
    constexpr int Meters = 3000;
    std::vector<Bytes> datagrams;
    std::vector<Signal> last(Meters);
    auto hear = [&](int m, const Signal& s) {
        datagrams.push_back(heard(m, s));
        last[static_cast<std::size_t>(m)] = s;
    };
    for (int m = 0; m < Meters; ++m) {
        hear(m, strengths[m % 5]);
        if (m % 3 == 0 && m > 0)
            hear(m / 2, strengths[(m + 1) % 5]);
        if (m % 9 == 0)
            hear(m / 3, strengths[(m + 2) % 5]);
    }
    hear(1234, Minus_128);
    hear(1234, Plus_62); // the last telegram: once it shows, every earlier one was taken
    std::thread ears = listener(rig.window, std::move(datagrams));

    Wireless_Grid* grid = rig.window.ASG_Wireless;
    const bool drawn = QTest::qWaitFor(
        [&] {
            return grid->model()->rowCount() == Meters && text_at(grid, 1234, 11) == "62" &&
                   shown(grid, Meters - 1, 0).toString() == QString::number(Meters);
        },
        Generous_Ms);
    ears.join();
    ASSERT_TRUE(drawn);
    ASSERT_EQ(rig.window.meters().lock().List_Slave_Wireless.size(), std::size_t{Meters});

    const QStringList titles = {
        "N",
        "Date Time",
        "Message Type",
        "Manufacturer (LLA)",
        "Address (LLA)",
        "Version (LLA)",
        "Device Type (LLA)",
        "Manufacturer (ALA)",
        "Address (ALA)",
        "Version (ALA)",
        "Device Type (ALA)",
        "RSSI",
        "Cripted",
    };
    QStringList headers;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        headers << grid->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, titles);

    const QFontMetrics metrics = grid->fontMetrics();
    const std::vector<int> widths = column_widths(grid);
    int wrong = 0;
    for (int m = 0; m < Meters && wrong < 5; ++m) {
        SCOPED_TRACE(m);
        const QStringList texts = row_texts(grid, m);
        const QStringList expected = expected_row(m + 1, m, last[static_cast<std::size_t>(m)]);
        if (texts != expected) {
            ++wrong;
            EXPECT_EQ(texts, expected);
        }
        const QColor colour = encrypted(m) ? QColor(0xFF, 0xBB, 0xB9) : QColor(0xA8, 0xFF, 0xA8);
        EXPECT_EQ(shown(grid, m, 5, Qt::BackgroundRole).value<QBrush>().color(), colour);
        EXPECT_EQ(shown(grid, m, 12, Qt::UserRole).toBool(), encrypted(m));
        const QIcon& padlock = encrypted(m) ? rig.window.Encrypted_Icon : rig.window.Clear_Icon;
        EXPECT_EQ(shown(grid, m, 12, Qt::DecorationRole).value<QIcon>().cacheKey(),
                  padlock.cacheKey());
        for (int c = 0; c < texts.size(); ++c)
            EXPECT_GE(widths[static_cast<std::size_t>(c)], metrics.horizontalAdvance(texts[c]))
                << "column " << c;
    }
    EXPECT_EQ(wrong, 0);
}

// One drawing per batch of telegrams: a row whose meter was heard again with other
// texts is redrawn once, however often the meter sent; a meter that sent the same
// again is not redrawn; new meters come in together, the first taking over the empty
// row.
TEST(ScanWindow, EachDrawingRedrawsOnlyTheRowsOfMetersHeardAgain) {
    Scan_Window_Rig rig(5, {.wireless_port = Wireless_Port, .module = sim::Radio_Module::Telit});
    rig.show();
    ASSERT_TRUE(rig.start_wireless());
    QAbstractItemModel* model = rig.window.ASG_Wireless->model();
    ASSERT_EQ(model->rowCount(), 1);

    struct Case {
        const char* name;
        std::vector<std::pair<int, Signal>> again; // meters heard again, in order
        int new_meters;                            // after them
        std::vector<int> redrawn;
    };
    // clang-format off
    const Case cases[] = {
        {"first meters, one taking over the empty row", {},                                         200, {0}},
        {"a meter with another signal strength",        {{3, Minus_18}},                             1, {3}},
        {"the same telegram again",                     {{3, Minus_18}},                             1, {}},
        {"three telegrams of one meter",                {{77, Minus_2}, {77, Minus_128}, {77, Weak_0}}, 1, {77}},
        {"two meters in turn",                          {{5, Minus_18}, {150, Minus_2}, {5, Minus_128}}, 1, {5, 150}},
        {"several new meters",                          {{150, Minus_2}},                            3, {}},
    };
    // clang-format on
    int listed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Bytes> datagrams;
        for (const auto& [m, s] : c.again)
            datagrams.push_back(heard(m, s));
        for (int m = listed; m < listed + c.new_meters; ++m)
            datagrams.push_back(heard(m, Plus_62));
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        hear_batch(rig.window, std::move(datagrams));
        const int first_new = std::max(listed, 1);
        listed += c.new_meters;
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount() == listed; }, Generous_Ms));

        std::vector<int> redrawn;
        for (const QList<QVariant>& notice : changed) {
            const auto top_left = notice[0].value<QModelIndex>();
            const auto bottom_right = notice[1].value<QModelIndex>();
            EXPECT_EQ(top_left.row(), bottom_right.row());
            EXPECT_EQ(top_left.column(), 0);
            EXPECT_EQ(bottom_right.column(), 12);
            redrawn.push_back(top_left.row());
        }
        std::sort(redrawn.begin(), redrawn.end());
        EXPECT_EQ(redrawn, c.redrawn);
        ASSERT_EQ(inserted.count(), 1);
        EXPECT_EQ(inserted[0][1].toInt(), first_new);
        EXPECT_EQ(inserted[0][2].toInt(), listed - 1);
        std::map<int, const char*> last_rssi;
        for (const auto& [m, s] : c.again)
            last_rssi[m] = s.rssi;
        for (const auto& [m, rssi] : last_rssi)
            EXPECT_EQ(text_at(rig.window.ASG_Wireless, m, 11), QString::fromLatin1(rssi));
    }
}

// With large cells under small headers the cells' texts decide the widths: a column
// widens when a text wider than any before first appears, and keeps its width when
// narrower texts follow.
TEST(ScanWindow, GridColumnsWidenForAWiderTextAndNeverNarrow) {
    Scan_Window_Rig rig(5, {.wireless_port = Wireless_Port, .module = sim::Radio_Module::Telit});
    rig.show();
    Wireless_Grid* grid = rig.window.ASG_Wireless;
    QFont cells = grid->font();
    cells.setPixelSize(48);
    grid->setFont(cells);
    QFont headers = grid->horizontalHeader()->font();
    headers.setPixelSize(10);
    grid->horizontalHeader()->setFont(headers);
    ASSERT_TRUE(rig.start_wireless()); // a new scan fits the columns to their headers again
    const int minimum[] = {40, 65, 90, 120, 90, 85, 110, 120, 90, 85, 110, 50, 70};
    constexpr int Rssi = 11;
    constexpr int Any = -1;
    constexpr int None = -2;

    struct Case {
        const char* name;
        std::vector<std::pair<int, Signal>> heard;
        int widens; // the one column that widens, Any or None
    };
    // clang-format off
    const Case cases[] = {
        {"three meters with a weak signal",    {{0, Weak_0}, {1, Weak_0}, {2, Weak_0}}, Any},
        {"a strong signal",                    {{1, Minus_128}},                        Rssi},
        {"a short text again",                 {{1, Weak_0}},                           None},
        {"a text between the two",             {{2, Minus_18}},                         None},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> before = column_widths(grid);
        std::vector<Bytes> datagrams;
        for (const auto& [m, s] : c.heard)
            datagrams.push_back(heard(m, s));
        hear_batch(rig.window, std::move(datagrams));
        const int last_meter = c.heard.back().first;
        const Signal last_signal = c.heard.back().second;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return text_at(grid, last_meter, 0) == QString::number(last_meter + 1) &&
                       text_at(grid, last_meter, Rssi) == QString::fromLatin1(last_signal.rssi);
            },
            Generous_Ms));
        const std::vector<int> after = column_widths(grid);
        for (int col = 0; col < 13; ++col) {
            SCOPED_TRACE(col);
            const auto i = static_cast<std::size_t>(col);
            EXPECT_GE(after[i], minimum[col]);
            EXPECT_GE(after[i], before[i]);
            if (c.widens == None || (c.widens >= 0 && c.widens != col)) {
                EXPECT_EQ(after[i], before[i]);
            }
            if (c.widens == col) {
                EXPECT_GT(after[i], before[i]);
            }
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                EXPECT_GE(after[i], grid->fontMetrics().horizontalAdvance(text_at(grid, row, col)));
        }
    }
}

TEST(ScanDialogs, KeyDialogTakesOnlyThirtyTwoHexDigits) {
    shell::Program_State state = shell_test::prepared_state(5, QString());
    test_support::Scripted_Window_Services services;
    TFInsertKeyWireless dialog(state, services.boxes);
    struct Case {
        const char* typed;
        const char* shown; // in the edit after typing
        int message;       // 0: accepted
    };
    // clang-format off
    const Case cases[] = {
        {"00112233445566778899aabbccddeeff",  "00112233445566778899AABBCCDDEEFF", 0},
        {"0011223344556677889900AABBCCDDEE",  "0011223344556677889900AABBCCDDEE", 0},
        {"0011223344556677889900AABBCCDDE",   "0011223344556677889900AABBCCDDE",  904},
        {"0011223344556677889900AABBCCDDEG",  "0011223344556677889900AABBCCDDEG", 903},
        {"00112233445566778899AABBCCDDEEFF00", "00112233445566778899AABBCCDDEEFF", 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        services.boxes.clear();
        dialog.E_Key->clear();
        dialog.show();
        QTest::keyClicks(dialog.E_Key, QString::fromLatin1(c.typed));
        EXPECT_EQ(dialog.E_Key->text(), QString::fromLatin1(c.shown));
        dialog.Btn_OK->click();
        if (c.message == 0) {
            EXPECT_TRUE(services.boxes.shown().empty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.Take_Key(), QString::fromLatin1(c.shown));
            EXPECT_TRUE(dialog.E_Key->text().isEmpty());
        } else {
            ASSERT_EQ(services.boxes.shown().size(), 1u);
            EXPECT_EQ(services.boxes.shown()[0].kind, Box_Kind::Error);
            EXPECT_EQ(services.boxes.shown()[0].text, state.text(c.message));
            EXPECT_TRUE(dialog.isVisible());
            dialog.Btn_Cancel->click();
            EXPECT_TRUE(dialog.E_Key->text().isEmpty());
        }
    }
}

TEST(ScanDialogs, StartAddressDialogGivesThirtyOnesAndBothOptionsOff) {
    shell::Program_State state = shell_test::prepared_state(2, QString());
    TFModbusStartAdd_SD dialog(state);
    EXPECT_EQ(dialog.Start_Addresses(), std::vector<std::int32_t>(30, 1));
    EXPECT_FALSE(dialog.CB_En_NodeState->isChecked());
    EXPECT_FALSE(dialog.CB_En_IndNum->isChecked());
    EXPECT_EQ(dialog.sga->cell(0, 0), QStringLiteral("M-Bus ID"));
    EXPECT_EQ(dialog.sga->cell(1, 0), QStringLiteral("Modbus Start Address"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Modbus Start Address"));
    dialog.sga->set_cell(1, 2, QStringLiteral("200"));
    dialog.sga->set_cell(1, 3, QStringLiteral("x"));
    std::vector<std::int32_t> expected(30, 1);
    expected[1] = 200;
    EXPECT_EQ(dialog.Start_Addresses(), expected);
}

} // namespace
