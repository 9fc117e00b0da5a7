// The update dialog: both layouts, the checks before anything starts, typing an address,
// the echo check on its worker, and the whole road from a compiled project to the boot
// loader or the Ethernet updater.
#include "compiler/bank_files.h"
#include "compiler/update_dialog.h"
#include "platform/detached_program_runner.h"
#include "platform/paths.h"
#include "platform/process_setup.h"
#include "sim/bootloader_sim.h"
#include "support/address_typing.h"
#include "support/capabilities.h"
#include "support/files.h"
#include "support/gui_events.h"
#include "support/prefixed_language.h"
#include "support/project_xml.h"
#include "support/scripted_file_dialogs.h"
#include "support/scripted_window_services.h"
#include "update_dialog_fixture.h"
#include "updater/command_line.h"
#include "updater/fast_profile.h"
#include "updater/update_run.h"
#include "updater/update_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>
#include <csignal>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

using namespace std::chrono_literals;
using compiler::TFBoot;
using test_support::Box_Kind;

constexpr std::chrono::milliseconds Generous{60s};
const std::deque<platform::Ping_Result> two_replies = {{platform::Ping_Outcome::Reply, 12, {}},
                                                       {platform::Ping_Outcome::Reply, 12, {}}};

// Counts the events of one type that reach a widget.
class Event_Counter final : public QObject {
public:
    Event_Counter(QObject& watched, QEvent::Type type) : type_(type) {
        watched.installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == type_;
        return false;
    }

private:
    QEvent::Type type_;
};

class Update_Dialog : public ::testing::Test {
protected:
    explicit Update_Dialog(int type = 3) : state_(type) {}
    void SetUp() override {
        compiler_test::prepare_update_state(state_, dir_);
        ports_.paths = {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB1")};
    }
    TFBoot& dialog(int Form_Type) {
        if (!dialog_)
            dialog_ = std::make_unique<TFBoot>(state_, services_.services, ports_);
        dialog_->Form_Type = Form_Type;
        dialog_->show();
        return *dialog_;
    }
    void set_ip(TFBoot& d, std::array<const char*, 4> octets) {
        for (int i = 0; i < 4; ++i)
            d.E_IP[i]->setText(QString::fromLatin1(octets[i]));
    }
    QString job_path() const { return dir_.filePath("Netload_Update.xml"); }
    // Runs the event loop until the dialog's echo check has ended.
    static bool wait_for_echo_end(const TFBoot& d) {
        return QTest::qWaitFor([&d] { return !d.echo_running(); }, int(Generous.count()));
    }
    // The Ethernet layout shown and active, with the stored address in its edits.
    TFBoot& active_ethernet_dialog(const char* address) {
        state_.IP_Address = QString::fromLatin1(address);
        TFBoot& d = dialog(1);
        d.activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&d] { return QApplication::activeWindow() == &d; },
                                    int(Generous.count())));
        return d;
    }
    // The Ethernet layout with `address` after a click on Update, its first echo request
    // come in and held by the pinger.
    TFBoot& update_with_held_echo(const char* address,
                                  std::deque<platform::Ping_Result> answers = {}) {
        services_.ping.clear();
        services_.ping.answers = std::move(answers);
        services_.ping.hold();
        TFBoot& d = active_ethernet_dialog(address);
        test_support::click(*d.Btn_Update);
        EXPECT_TRUE(services_.ping.wait_for_requests(1, Generous));
        return d;
    }
    static std::vector<bool> buttons_enabled(const TFBoot& d) {
        return {d.Btn_Update->isEnabled(), d.Btn_Cancel->isEnabled(), d.Btn_COM_List->isEnabled()};
    }

    QTemporaryDir dir_;
    shell::Program_State state_;
    test_support::Scripted_Window_Services services_;
    compiler_test::Listed_Ports ports_;
    std::unique_ptr<TFBoot> dialog_;
};

TEST_F(Update_Dialog, SerialLayoutShowsPortsAndRestoresTheLastChoice) {
    state_.Update_Option = 2;
    state_.Read_Back = false;
    TFBoot& d = dialog(0);
    EXPECT_EQ(d.windowTitle(), "Update Device by Serial");
    EXPECT_EQ(d.L_SW_Desc->text(), "Update Device Using the Serial Port");
    EXPECT_TRUE(d.P_Serial->isVisible());
    EXPECT_TRUE(d.P_Options->isVisible());
    EXPECT_FALSE(d.P_IP_Address->isVisible());
    EXPECT_FALSE(d.P_Eth_Search->isVisible());
    EXPECT_EQ(d.width(), 449);
    EXPECT_EQ(d.height(), 69 + 51 + 72 + 40);
    ASSERT_EQ(d.CB_COM_Port->count(), 2);
    EXPECT_EQ(d.CB_COM_Port->itemText(0), "ttyS0");
    EXPECT_EQ(d.CB_COM_Port->itemData(1).toString(), "/dev/ttyUSB1");
    EXPECT_EQ(d.CB_Update_Options->currentIndex(), 2);
    EXPECT_FALSE(d.CB_Update_Option_Read_Back->isChecked());
    EXPECT_EQ(d.CB_Update_Options->itemText(0), "Firmware + Configuration");

    // Shown again: Set_Lang resets the list, the last choice comes back.
    d.hide();
    TFBoot& again = dialog(0);
    EXPECT_EQ(again.CB_Update_Options->currentIndex(), 2);
    EXPECT_FALSE(again.CB_Update_Option_Read_Back->isChecked());

    ports_.paths.clear();
    test_support::click(*d.Btn_COM_List);
    EXPECT_EQ(d.CB_COM_Port->count(), 0);
    EXPECT_EQ(d.CB_COM_Port->currentIndex(), -1);
}

TEST_F(Update_Dialog, EthernetLayoutTakesTheStoredAddress) {
    state_.IP_Address = QStringLiteral("10.20.30.40");
    TFBoot& d = dialog(1);
    EXPECT_EQ(d.windowTitle(), "Update Device by Ethernet (UDP)");
    EXPECT_TRUE(d.P_IP_Address->isVisible());
    EXPECT_FALSE(d.P_Serial->isVisible());
    EXPECT_FALSE(d.P_Eth_Search->isVisible());
    EXPECT_EQ(d.height(), 69 + 49 + 72 + 40);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(d.E_IP[i]->text(), QString::number((i + 1) * 10));
}

TEST_F(Update_Dialog, DotMovesToTheNextOctetAndNeverLandsInAnEdit) {
    TFBoot& d = dialog(1);
    for (QLineEdit* edit : d.E_IP)
        edit->clear();
    QLineEdit* target = qobject_cast<QLineEdit*>(d.focusWidget());
    ASSERT_EQ(target, d.E_IP[0]); // the first octet has the focus when shown
    for (const QChar c : QStringLiteral("192.168.2.205.")) {
        test_support::press_key(target, c == u'.' ? Qt::Key_Period : Qt::Key(c.unicode()), c);
        // The edit that has the dialog's focus takes the next key.
        target = qobject_cast<QLineEdit*>(d.focusWidget());
        ASSERT_NE(target, nullptr);
    }
    EXPECT_EQ(d.E_IP[0]->text(), "192");
    EXPECT_EQ(d.E_IP[1]->text(), "168");
    EXPECT_EQ(d.E_IP[2]->text(), "2");
    EXPECT_EQ(d.E_IP[3]->text(), "205");
}

// clang-format off
struct Typing_Case {
    const char* name;
    int from;         // the octet clicked into, its text then selected
    const char* keys; // "\t": Tab
    std::array<const char*, 4> octets;
};
const Typing_Case typing_cases[] = {
    {"a whole address over a filled one", 0, "192.168.2.205", {"192", "168", "2", "205"}},
    {"two octets, the others stay",       0, "10.1",          {"10", "1", "0", "1"}},
    {"Tab into a filled octet",           0, "\t5",           {"127", "5", "0", "1"}},
    {"typed, then Tab on",                1, "9\t8",          {"127", "9", "8", "1"}},
};
// clang-format on

TEST_F(Update_Dialog, TypingOverAFilledAddressReplacesItsOctets) {
    for (const Typing_Case& c : typing_cases) {
        SCOPED_TRACE(c.name);
        TFBoot& d = active_ethernet_dialog("127.0.0.1");
        test_support::type_over(d.E_IP[c.from], QString::fromLatin1(c.keys));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(d.E_IP[i]->text(), QString::fromLatin1(c.octets[i])) << "octet " << i + 1;
        dialog_.reset(); // shown again, the offscreen window would not become active again
    }
}

TEST_F(Update_Dialog, SerialUpdateStartsTheUpdaterWithItsArgumentList) {
    ASSERT_TRUE(test_support::write_file(state_.File_ParGen,
                                         "<Par_Gen><Hardware_Type>1</Hardware_Type></Par_Gen>"));
    ASSERT_TRUE(test_support::write_file(state_.Path_Master + "/sim58118-B2.sim", "fw"));
    ASSERT_TRUE(test_support::write_file(state_.Path_Project + "/bin/bank.bin", "pj"));
    TFBoot& d = dialog(0);
    d.CB_COM_Port->setCurrentIndex(1);
    d.CB_Update_Options->setCurrentIndex(1);
    d.CB_Update_Option_Read_Back->setChecked(true);
    test_support::click(*d.Btn_Update);
    ASSERT_EQ(services_.programs.started.size(), 1u);
    EXPECT_EQ(services_.programs.started[0].program, dir_.filePath("USB_58118_Update"));
    EXPECT_EQ(
        services_.programs.started[0].arguments,
        (QStringList{"/dev/ttyUSB1", "FW", "FR", "NO", "NO",
                     state_.Path_Master + "/sim58118-B2.sim", state_.Path_Project + "/bin/"}));
    EXPECT_EQ(state_.Update_Option, 1);
    EXPECT_TRUE(state_.Read_Back);
    EXPECT_TRUE(d.Btn_Update->isEnabled());
    EXPECT_TRUE(d.isVisible()); // the dialog stays open
}

TEST_F(Update_Dialog, SerialUpdateRefusesWhatCannotWork) {
    TFBoot& d = dialog(0);
    ports_.paths.clear();
    d.update_ComPort();
    test_support::click(*d.Btn_Update);
    ASSERT_EQ(services_.boxes.shown().size(), 1u);
    EXPECT_EQ(services_.boxes.shown()[0].kind, Box_Kind::Error);
    EXPECT_EQ(services_.boxes.shown()[0].text, "No COM port is chosen for the update.");

    ports_.paths = {QStringLiteral("/dev/ttyS0")};
    d.update_ComPort();
    test_support::click(*d.Btn_Update); // no firmware image
    ASSERT_EQ(services_.boxes.shown().size(), 2u);
    EXPECT_EQ(services_.boxes.shown()[1].text,
              "The firmware image " + state_.Path_Master +
                  "/sim58118.sim does not exist. Firmware images are not part of this program: "
                  "they come from the converter's maker and go into the folder " +
                  state_.Path_Master +
                  " under the name sim58118.sim. The update option \"Configuration\" alone writes "
                  "the configuration and needs no firmware image.");
    EXPECT_TRUE(services_.programs.started.empty());
}

// A first update with the default option and no firmware image: the box names the image,
// the folder and where images come from, in the language table's words, the option that
// needs none by the name the dialog's list shows; with that option the update starts.
TEST_F(Update_Dialog, AFirstUpdateWithoutAFirmwareImageSaysWhereItGoesAndWhatNeedsNone) {
    const QString language = QDir(state_.Path_Exe).filePath(QStringLiteral("Prefixed.lng"));
    ASSERT_TRUE(test_support::write_file(language, test_support::prefixed_language()));
    ASSERT_FALSE(shell::Read_Lang_File(state_.Lang, language));
    TFBoot& d = dialog(0);
    ports_.paths = {QStringLiteral("/dev/ttyS0")};
    d.update_ComPort();
    ASSERT_EQ(d.CB_Update_Options->currentIndex(), 0);
    using test_support::prefixed;
    ASSERT_EQ(d.CB_Update_Options->itemText(2), prefixed("Configuration"));
    test_support::click(*d.Btn_Update);
    ASSERT_EQ(services_.boxes.shown().size(), 1u);
    EXPECT_EQ(services_.boxes.shown()[0].kind, Box_Kind::Error);
    EXPECT_EQ(services_.boxes.shown()[0].text,
              prefixed("The firmware image %1 does not exist. Firmware images are not part of "
                       "this program: they come from the converter's maker and go into the "
                       "folder %2 under the name %3. The update option \"%4\" alone writes the "
                       "configuration and needs no firmware image.")
                  .replace("%1", state_.Path_Master + "/sim58118.sim")
                  .replace("%2", state_.Path_Master)
                  .replace("%3", "sim58118.sim")
                  .replace("%4", prefixed("Configuration")));
    EXPECT_TRUE(services_.programs.started.empty());

    ASSERT_TRUE(test_support::write_file(state_.Path_Project + "/bin/bank.bin", "bank"));
    d.CB_Update_Options->setCurrentIndex(2);
    test_support::click(*d.Btn_Update);
    EXPECT_EQ(services_.boxes.shown().size(), 1u);
    EXPECT_EQ(services_.programs.started.size(), 1u);
}

// clang-format off
struct Echo_Case {
    std::array<const char*, 4> octets;
    std::vector<platform::Ping_Result> answers;
    const char* box;     // nullptr: no box
    bool started;
    int echoes;
};
// clang-format on

TEST_F(Update_Dialog, EthernetUpdateAfterTheEchoCheck) {
    using platform::Ping_Outcome;
    const platform::Ping_Result reply{Ping_Outcome::Reply, 12, {}};
    const platform::Ping_Result broken{Ping_Outcome::Socket_Error, 0,
                                       platform::Message::verbatim("Operation not permitted")};
    // clang-format off
    const Echo_Case cases[] = {
        {{"192", "168", "002", "205"}, {reply, reply}, nullptr,                          true,  2},
        {{"192", "168", "2", "205"},   {},             "Device Not Found!",               false, 13},
        {{"192", "168", "2", "256"},   {},             "Error!!! Check the Ip Address",  false, 0},
        {{"192", "168", "", "205"},    {},             "Error!!! Check the Ip Address",  false, 0},
        {{"192", "168", "2", "205"},   {broken},
         "No echo request can be sent to 192.168.2.205: Operation not permitted",        false, 1},
    };
    // clang-format on
    for (const Echo_Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.octets[2] << "." << c.octets[3] << " " << c.answers.size());
        QFile::remove(job_path());
        services_.boxes.clear();
        services_.programs.started.clear();
        services_.ping.clear();
        services_.ping.answers.assign(c.answers.begin(), c.answers.end());
        state_.IP_Address = QStringLiteral("10.0.0.1");
        state_.Update_Option = 0;
        TFBoot& d = dialog(1);
        set_ip(d, c.octets);
        d.CB_Update_Options->setCurrentIndex(2);
        d.CB_Update_Option_Read_Back->setChecked(false);
        test_support::click(*d.Btn_Update);
        ASSERT_TRUE(wait_for_echo_end(d));

        EXPECT_EQ(int(services_.ping.sent.size()), c.echoes);
        if (c.box) {
            ASSERT_EQ(services_.boxes.shown().size(), 1u);
            EXPECT_EQ(services_.boxes.shown()[0].text, c.box);
        } else {
            EXPECT_TRUE(services_.boxes.shown().empty());
        }
        EXPECT_EQ(services_.programs.started.size(), c.started ? 1u : 0u);
        EXPECT_EQ(QFile::exists(job_path()), c.started);
        if (c.started) {
            EXPECT_EQ(services_.programs.started[0].program, dir_.filePath("Netload_Update"));
            EXPECT_TRUE(services_.programs.started[0].arguments.isEmpty());
            EXPECT_EQ(state_.IP_Address, "192.168.2.205");
            EXPECT_EQ(state_.Update_Option, 2);
            EXPECT_FALSE(state_.Read_Back);
            const QByteArray job = test_support::read_file(job_path());
            EXPECT_TRUE(job.contains("<IP_Address_Dev>192.168.2.205</IP_Address_Dev>"));
        } else {
            EXPECT_EQ(state_.IP_Address, "10.0.0.1");
            EXPECT_EQ(state_.Update_Option, 0);
        }
        EXPECT_TRUE(d.Btn_Update->isEnabled());
        d.hide();
    }
}

// The echo check runs on a worker: while the converter has not answered, the dialog
// paints and takes events, its buttons disabled; the late answer goes on with the update.
TEST_F(Update_Dialog, LateEchoLeavesTheDialogResponsiveAndThenUpdates) {
    TFBoot& d = update_with_held_echo("192.168.2.205", two_replies);
    EXPECT_TRUE(d.echo_running());
    EXPECT_EQ(buttons_enabled(d), (std::vector<bool>{false, false, false}));
    bool timer_fired = false;
    QTimer::singleShot(0, &d, [&timer_fired] { timer_fired = true; });
    Event_Counter painted(*d.P_Button, QEvent::Paint);
    d.P_Button->update();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return timer_fired && painted.count > 0; }, int(Generous.count())));
    EXPECT_TRUE(d.echo_running());
    EXPECT_TRUE(services_.programs.started.empty());
    EXPECT_FALSE(QFile::exists(job_path()));

    services_.ping.release();
    ASSERT_TRUE(wait_for_echo_end(d));
    EXPECT_EQ(services_.ping.sent.size(), 2u);
    EXPECT_TRUE(services_.boxes.shown().empty());
    ASSERT_EQ(services_.programs.started.size(), 1u);
    EXPECT_EQ(services_.programs.started[0].program, dir_.filePath("Netload_Update"));
    EXPECT_TRUE(QFile::exists(job_path()));
    EXPECT_EQ(d.ping_res, 1);
    EXPECT_EQ(buttons_enabled(d), (std::vector<bool>{true, true, true}));
}

// The close box as a window manager works it: a spontaneous close event.
void close_box(TFBoot& d) {
    QCloseEvent event;
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::sendEvent(&d, &event);
}

// clang-format off
struct Close_Case {
    const char* name;
    void (*close)(TFBoot&);
    bool released_before_close; // the answer is on its way when the dialog closes
};
const Close_Case close_cases[] = {
    {"close box",                        close_box,                                              false},
    {"close()",                          [](TFBoot& d) { d.close(); },                          false},
    {"the window closed by the platform",[](TFBoot& d) { d.windowHandle()->close(); },          false},
    {"Escape",                           [](TFBoot& d) { QTest::keyClick(&d, Qt::Key_Escape); }, false},
    {"Cancel",                           [](TFBoot& d) { d.reject(); },                         false},
    {"hidden without a close",           [](TFBoot& d) { d.hide(); },                           false},
    {"close box, the answer on its way", close_box,                                              true},
    {"hidden, the answer on its way",    [](TFBoot& d) { d.hide(); },                           true},
};
// clang-format on

// Closing the dialog while the echo check runs, in whatever way, cancels it at once: the
// dialog is ready again, and whenever the answer comes nothing is stored, written, shown
// or started, and no further request is sent.
TEST_F(Update_Dialog, ClosingDuringTheEchoCheckCancelsIt) {
    for (const Close_Case& c : close_cases) {
        SCOPED_TRACE(c.name);
        TFBoot& d = update_with_held_echo("10.0.0.1", two_replies);
        if (c.released_before_close) {
            services_.ping.release();
            ASSERT_TRUE(services_.ping.wait_for_answers(2, Generous));
        }
        c.close(d);
        EXPECT_FALSE(d.isVisible());
        EXPECT_FALSE(d.echo_pending());
        EXPECT_EQ(buttons_enabled(d), (std::vector<bool>{true, true, true}));
        services_.ping.release();
        ASSERT_TRUE(wait_for_echo_end(d));

        EXPECT_EQ(services_.ping.sent.size(), c.released_before_close ? 2u : 1u);
        EXPECT_TRUE(services_.boxes.shown().empty());
        EXPECT_TRUE(services_.programs.started.empty());
        EXPECT_FALSE(QFile::exists(job_path()));
        EXPECT_EQ(state_.IP_Address, "10.0.0.1");
        EXPECT_EQ(d.ping_res, 0);
        EXPECT_EQ(buttons_enabled(d), (std::vector<bool>{true, true, true}));
        dialog_.reset();
    }
}

// Reopened after a close box while the cancelled check still waits for its answer, the
// dialog is ready at once; a new check runs beside the old one's last try, and only the
// new one's answer counts.
TEST_F(Update_Dialog, ReopenedAfterTheCloseBoxIsReadyAtOnce) {
    const platform::Ping_Result reply{platform::Ping_Outcome::Reply, 12, {}};
    TFBoot& d = update_with_held_echo("10.0.0.1", {reply, reply, reply});
    close_box(d);
    TFBoot& again = dialog(1);
    EXPECT_TRUE(again.isVisible());
    EXPECT_EQ(buttons_enabled(again), (std::vector<bool>{true, true, true}));
    test_support::click(*again.Btn_Update);
    EXPECT_TRUE(again.echo_pending());
    EXPECT_TRUE(services_.ping.wait_for_requests(2, Generous));
    services_.ping.release();
    ASSERT_TRUE(wait_for_echo_end(again));
    // One try of the cancelled check, two of the new one.
    EXPECT_EQ(services_.ping.sent.size(), 3u);
    EXPECT_TRUE(services_.boxes.shown().empty());
    ASSERT_EQ(services_.programs.started.size(), 1u);
    EXPECT_EQ(services_.programs.started[0].program, dir_.filePath("Netload_Update"));
    EXPECT_TRUE(QFile::exists(job_path()));
    EXPECT_EQ(buttons_enabled(again), (std::vector<bool>{true, true, true}));
}

// The dialog destroyed while its check is still answering: the check stops, its answer
// reaches no dialog, and nothing is started.
TEST_F(Update_Dialog, AnAnswerAfterTheDialogIsGoneIsDropped) {
    update_with_held_echo("10.0.0.1", two_replies);
    services_.ping.release();
    ASSERT_TRUE(services_.ping.wait_for_answers(1, Generous));
    dialog_.reset(); // waits for the worker, whose answer is still queued
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(services_.programs.started.empty());
    EXPECT_TRUE(services_.boxes.shown().empty());
    EXPECT_EQ(state_.IP_Address, "10.0.0.1");
}

// The Ethernet road with the real echo to 127.0.0.1 and the recording stand-in for the
// Ethernet updater, started as a program and run to its end.
TEST_F(Update_Dialog, EthernetRoadWritesTheJobAndStartsTheUpdater) {
    platform::Icmp_Ping ping;
    if (ping.echo("127.0.0.1", "probe", 0, 10s).outcome == platform::Ping_Outcome::Socket_Error)
        GTEST_SKIP() << "no ICMP socket can be opened on this machine (ping_group_range, "
                        "CAP_NET_RAW): the echo check cannot run";
    ASSERT_TRUE(QFile::copy(RECORDING_UPDATER, dir_.filePath("Netload_Update")));
    platform::Detached_Program_Runner runner;
    const shell::Window_Services services{services_.boxes, services_.file_dialogs, services_.urls,
                                          runner, ping};
    TFBoot d(state_, services, ports_);
    d.Form_Type = 1;
    d.show();
    set_ip(d, {"127", "0", "0", "1"});
    d.CB_Update_Options->setCurrentIndex(0);
    d.CB_Update_Option_Read_Back->setChecked(true);
    test_support::click(*d.Btn_Update);
    ASSERT_TRUE(wait_for_echo_end(d));
    EXPECT_TRUE(services_.boxes.shown().empty());

    const QByteArray record = test_support::read_file(dir_.filePath("Netload_Update.record"));
    const QByteArray job = test_support::read_file(job_path());
    ASSERT_FALSE(job.isEmpty());
    EXPECT_EQ(record, "args 0\nSIGXFSZ default\njob\n" + job);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(job.constData(), size_t(job.size())));
    EXPECT_STREQ(doc.child("Netload_Update").child("IP_Address_Dev").text().get(), "127.0.0.1");
    EXPECT_STREQ(doc.child("Netload_Update").child("Title").text().get(),
                 "Korvex - SW58118 Netload Update");
}

// A user who may open no ICMP socket: neither is the user's group in the kernel's range
// for ping sockets nor has the program CAP_NET_RAW. The dialog says that no echo request
// can be sent and how to allow one, and starts nothing.
TEST_F(Update_Dialog, WithoutAnIcmpSocketTheBoxSaysHowToAllowEchoRequests) {
    platform::Icmp_Ping ping;
    const test_support::Without_Capabilities user({CAP_NET_RAW});
    if (ping.echo("127.0.0.1", "probe", 0, 10s).outcome != platform::Ping_Outcome::Socket_Error)
        GTEST_SKIP() << "the user's group may open ping sockets on this machine";
    platform::Detached_Program_Runner programs;
    const shell::Window_Services services{services_.boxes, services_.file_dialogs, services_.urls,
                                          programs, ping};
    const QString address_before = state_.IP_Address;
    TFBoot d(state_, services, ports_);
    d.Form_Type = 1;
    d.show();
    set_ip(d, {"127", "0", "0", "1"});
    test_support::click(*d.Btn_Update); // the check's worker starts without the capability
    ASSERT_TRUE(wait_for_echo_end(d));
    const auto shown = services_.boxes.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, test_support::Box_Kind::Error);
    const QString text = shown[0].text;
    EXPECT_TRUE(text.startsWith("No echo request can be sent to 127.0.0.1: no ICMP socket can be "
                                "opened (ping socket: "))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("). To allow echo requests, put the user's group (%1) "
                                             "in the range of the kernel setting "
                                             "net.ipv4.ping_group_range, or give the program the "
                                             "capability CAP_NET_RAW: sudo setcap "
                                             "cap_net_raw=ep %2")
                                  .arg(::getgid())
                                  .arg(QCoreApplication::applicationFilePath())))
        << text.toStdString();
    EXPECT_FALSE(QFile::exists(job_path()));
    EXPECT_EQ(state_.IP_Address, address_before);
}

// Runs the serial updater's own window in this process with the argument list the
// dialog gives it, against the simulated boot loader, to the end of its sequence.
class In_Process_Updater final : public platform::Program_Runner {
public:
    explicit In_Process_Updater(QString readback) : readback_(std::move(readback)) {}
    platform::Run_Result start_and_wait(const QString& program, const QStringList& arguments,
                                        std::chrono::milliseconds,
                                        const platform::Start_Hold& = {}) override {
        started_program = program;
        started_arguments = arguments;
        updater::TFUpdate window(updater::Build_Kind::Serial,
                                 updater::parse_command_line(arguments),
                                 updater_test::fast_profile(readback_), boxes, dialogs);
        if (!window.FormCreate())
            return {platform::Run_Outcome::Ended, 1, {}};
        window.show();
        bool finished = false;
        QObject::connect(&window, &updater::TFUpdate::sequence_finished,
                         [&finished] { finished = true; });
        ended = updater_test::wait_until([&finished] { return finished; }, 120s);
        return {platform::Run_Outcome::Ended, 1, {}};
    }
    QString started_program;
    QStringList started_arguments;
    bool ended = false;
    test_support::Scripted_Message_Boxes boxes;
    test_support::Scripted_File_Dialogs dialogs;

private:
    QString readback_;
};

TEST_F(Update_Dialog, SerialRoadFromCompileToProgramMemory) {
    using namespace compiler_test;
    ASSERT_TRUE(QDir().mkpath(dir_.filePath("tmp")));
    ASSERT_TRUE(test_support::write_file(
        state_.File_ParGen, pargen_xml(merged(Required_Items, {{"Hardware_Type", "0"}}))));
    ASSERT_TRUE(test_support::write_file(
        state_.File_MBus, mbus_xml({node({{"ID_Primary", "5"}}, {variable(), variable()})})));
    ASSERT_FALSE(compiler::Compile_Bin(3, state_.Path_Project, true).has_value());
    const QByteArray bank = test_support::read_file(state_.Path_Project + "/bin/bank.bin");
    ASSERT_FALSE(bank.isEmpty());
    const QByteArray firmware(3000, '\x5A');
    ASSERT_TRUE(test_support::write_file(state_.Path_Master + "/sim58118.sim", firmware));

    sim::Bootloader_Sim sim;
    ports_.paths = {sim.port()};
    In_Process_Updater runner(dir_.filePath("tmp"));
    const shell::Window_Services services{services_.boxes, services_.file_dialogs, services_.urls,
                                          runner, services_.ping};
    TFBoot d(state_, services, ports_);
    d.Form_Type = 0;
    d.show();
    d.CB_Update_Options->setCurrentIndex(0);
    d.CB_Update_Option_Read_Back->setChecked(true);
    test_support::click(*d.Btn_Update);

    EXPECT_TRUE(services_.boxes.shown().empty());
    EXPECT_EQ(runner.started_program, dir_.filePath("Ser_58118_Update"));
    ASSERT_TRUE(runner.ended);
    ASSERT_TRUE(sim.wait_drained(10s));
    EXPECT_EQ(sim.program_memory(0x4000, int(firmware.size())), firmware);
    EXPECT_EQ(sim.program_memory(0x24000, int(bank.size())), bank);
    EXPECT_TRUE(runner.boxes.shown().empty());
}

// The DeviceNet model's update, whose serial updater comes from the converter's maker: the
// dialog starts it as a program, through the real runner.
class Update_Dialog_DeviceNet : public Update_Dialog {
protected:
    Update_Dialog_DeviceNet() : Update_Dialog(1) {}
    void SetUp() override {
        Update_Dialog::SetUp();
        ASSERT_TRUE(test_support::write_file(state_.Path_Master + "/sim58138.sim", "fw"));
        ASSERT_TRUE(test_support::write_file(state_.Path_Project + "/bin/bank.bin", "pj"));
    }
    // Clicks "Execute Update Firmware" with the first port, both images and no read-back.
    void update(platform::Program_Runner& runner) {
        const shell::Window_Services services{services_.boxes, services_.file_dialogs,
                                              services_.urls, runner, services_.ping};
        TFBoot d(state_, services, ports_);
        d.Form_Type = 0;
        d.show();
        d.CB_COM_Port->setCurrentIndex(0);
        d.CB_Update_Options->setCurrentIndex(0);
        d.CB_Update_Option_Read_Back->setChecked(false);
        test_support::click(*d.Btn_Update);
    }
    QString updater_path() const { return dir_.filePath("Ser_58138_Update"); }
};

// A script whose interpreter is not installed: exec says "No such file or directory" of a
// file that is there. The box names the program, what is missing and what to do.
TEST_F(Update_Dialog_DeviceNet, AnUpdaterThatCannotRunIsNamedWithItsCause) {
    ASSERT_TRUE(
        test_support::write_file(updater_path(), "#!/opt/maker/bin/update-shell\nexit 0\n"));
    ASSERT_TRUE(QFile::setPermissions(
        updater_path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    platform::Detached_Program_Runner runner;
    update(runner);
    const auto shown = services_.boxes.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, Box_Kind::Error);
    EXPECT_EQ(shown[0].text, "Error! The program could not be started: " + updater_path() +
                                 "\nThe program file names /opt/maker/bin/update-shell as its "
                                 "interpreter on its first line, and there is no such file.\n"
                                 "Install the interpreter that the first line of "
                                 "Ser_58138_Update in the program folder " +
                                 dir_.path() + " names, or correct that line, and try again.");
}

// The configurator ignores SIGXFSZ, so that its own saves fail rather than end it; the
// updater it starts takes the signal at its default, as from a shell.
TEST_F(Update_Dialog_DeviceNet, TheUpdaterStartsWithTheFileSizeSignalAtItsDefault) {
    ASSERT_TRUE(QFile::copy(RECORDING_UPDATER, updater_path()));
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGXFSZ, nullptr, &before), 0);
    platform::prepare_process();
    platform::Detached_Program_Runner runner;
    update(runner);
    ::sigaction(SIGXFSZ, &before, nullptr);
    EXPECT_TRUE(services_.boxes.shown().empty());
    const QByteArray record = test_support::read_file(updater_path() + ".record");
    EXPECT_EQ(record, "args 7\n/dev/ttyS0\nFW\nNO\nPW\nNO\n" + state_.Path_Master.toUtf8() +
                          "/sim58138.sim\n" + state_.Path_Project.toUtf8() +
                          "/bin/\nSIGXFSZ default\njob missing\n");
}

} // namespace
