// The updater window, end to end against the simulated boot loader.
#include "update_run.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using namespace updater;
using namespace updater_test;
using sim::Fault;
using sim::Fault_Kind;
using sim::Sim_Build;

// A converter whose protection word is the marker of the updater's own build is let through, and
// the other build's marker is refused. Both stand before fault_cases because its rows copy them,
// and objects in one file are initialized in order.
const quint32 serial_marker = traits_of(Build_Kind::Serial).protection_marker;
const quint32 usb_marker = traits_of(Build_Kind::Usb).protection_marker;

// One row is a simulated converter with its faults, and what the window and the converter's memory
// must show after a full update with read-back.
struct Fault_Case {
    const char* name;
    Build_Kind build;
    Sim_Build converter;
    // The protection word the simulator starts with. In the rows without faults, 0 and the build's
    // own marker lead to OK, and other values to PROTECTION on all three lines.
    quint32 word;
    // The two no_answer rows for a USB write show what .count = 0 does: without it the block at
    // 0x4080 is missed once, is sent again and the update ends OK; with it the block is never
    // answered and the firmware line ends in Error.
    std::vector<Fault> faults;
    const char* init;
    const char* firmware;
    const char* project;
    // Judged by the stored bytes, not by the status line. With wrong_xor_on_every_read_of_a_block
    // the line says Error but the firmware is there, since just the read-back failed; with
    // flipped_byte_stored the blocks were written, yet one byte differs, so the flag is false.
    bool firmware_written; // the converter holds the firmware afterwards
    bool project_written;
};

constexpr auto U = Build_Kind::Usb;
constexpr auto S = Build_Kind::Serial;
constexpr auto CU = Sim_Build::Usb;
constexpr auto CS = Sim_Build::Serial;
const char* const ok = "OK";
const char* const err = "Error";
const char* const waiting = "Waiting...";
const char* const prot = "PROTECTION";

// clang-format off
const Fault_Case fault_cases[] = {
    {"usb_clean", U, CU, 0, {}, ok, ok, ok, true, true},
    {"usb_word_is_its_marker", U, CU, usb_marker, {}, ok, ok, ok, true, true},
    {"usb_word_is_the_serial_marker", U, CU, serial_marker, {}, prot, prot, prot, false, false},
    {"protection_word_set", U, CU, 0x12345678, {}, prot, prot, prot, false, false},
    {"no_answer_once_to_a_write", U, CU, 0,
     {{.kind = Fault_Kind::No_Answer, .command = 0x02, .address = 0x4080}}, ok, ok, ok, true, true},
    {"no_answer_to_a_write_ever", U, CU, 0,
     {{.kind = Fault_Kind::No_Answer, .command = 0x02, .address = 0x4080, .count = 0}},
     ok, err, waiting, false, false},
    {"wrong_xor_once_on_a_read", U, CU, 0,
     {{.kind = Fault_Kind::Wrong_Xor, .command = 0x03, .address = 0x4100}}, ok, ok, ok, true, true},
    {"wrong_xor_on_every_read_of_a_block", U, CU, 0,
     {{.kind = Fault_Kind::Wrong_Xor, .command = 0x03, .address = 0x4100, .count = 0}},
     ok, err, waiting, true, false},
    {"bad_ack_on_every_write_of_a_project_block", U, CU, 0,
     {{.kind = Fault_Kind::Bad_Ack, .command = 0x02, .address = 0x24080, .count = 0}},
     ok, ok, err, true, false},
    {"lower_case_data_replies", U, CU, 0,
     {{.kind = Fault_Kind::Lower_Case_Hex, .command = 0x03, .address = 0x4000, .count = 0}},
     ok, err, waiting, true, false},
    {"lower_case_ack_once", U, CU, 0,
     {{.kind = Fault_Kind::Lower_Case_Hex, .command = 0x02, .address = 0x24000}},
     ok, ok, ok, true, true},
    {"short_data_replies", U, CU, 0,
     {{.kind = Fault_Kind::Short_Reply, .command = 0x03, .address = 0x24000, .count = 0}},
     ok, ok, err, true, true},
    {"short_ack_once", U, CU, 0,
     {{.kind = Fault_Kind::Short_Reply, .command = 0x02, .address = 0x4200}},
     ok, ok, ok, true, true},
    {"split_data_replies_within_the_wait", U, CU, 0,
     {{.kind = Fault_Kind::Split_Reply, .command = 0x03, .count = 0, .delay = 20ms}},
     ok, ok, ok, true, true},
    {"split_ack_once", U, CU, 0,
     {{.kind = Fault_Kind::Split_Reply, .command = 0x02, .address = 0x4000, .delay = 50ms}},
     ok, ok, ok, true, true},
    {"slow_data_reply_once", U, CU, 0,
     {{.kind = Fault_Kind::Slow_Reply, .command = 0x03, .address = 0x4080, .delay = 150ms}},
     ok, ok, ok, true, true},
    // The first protection reply is held back until the sequence is over, all tries
    // included; the simulated converter answers nothing else meanwhile.
    {"protection_reply_after_every_try", U, CU, 0,
     {{.kind = Fault_Kind::Held_Reply, .command = 0x03, .address = 0x3F000}},
     prot, prot, prot, false, false},
    {"garbage_from_the_third_write", U, CU, 0,
     {{.kind = Fault_Kind::Garbage, .command = 0x02, .occurrence = 3}},
     ok, err, waiting, false, false},
    {"flipped_byte_stored", U, CU, 0,
     {{.kind = Fault_Kind::Flipped_Byte, .command = 0x02, .address = 0x4080}},
     ok, "Error After Read", waiting, false, false},
    {"flipped_byte_in_a_read_reply", U, CU, 0,
     {{.kind = Fault_Kind::Flipped_Byte, .command = 0x03, .address = 0x24000}},
     ok, ok, "Error After Read", true, true},
    {"hang_up_in_mid_firmware", U, CU, 0,
     {{.kind = Fault_Kind::Hang_Up, .command = 0x02, .occurrence = 4}},
     ok, err, waiting, false, false},
    {"serial_clean", S, CS, 0, {}, ok, ok, ok, true, true},
    {"serial_word_is_its_marker", S, CS, serial_marker, {}, ok, ok, ok, true, true},
    {"serial_word_is_the_usb_marker", S, CS, usb_marker, {}, prot, prot, prot, false, false},
    // The serial build takes an unanswered protection read for the word 0.
    {"serial_protection_read_unanswered", S, CS, 0,
     {{.kind = Fault_Kind::No_Answer, .command = 0x03, .address = 0x3F000, .count = 0}},
     ok, ok, ok, true, true},
    {"serial_updater_on_a_usb_converter", S, CU, 0, {}, ok, err, waiting, false, false},
    {"serial_no_answer_to_a_write_ever", S, CS, 0,
     {{.kind = Fault_Kind::No_Answer, .command = 0x02, .address = 0x24000, .count = 0}},
     ok, ok, err, true, false},
};
// clang-format on

class Update_Faults : public ::testing::TestWithParam<Fault_Case> {};

// Runs each row with all four option words set, then compares what the window says with what the
// simulator saw. For no_answer_to_a_write_ever the firmware stops at 0x4080, so its line is Error,
// the project line still says Waiting..., no reset goes out and neither image is in memory.
TEST_P(Update_Faults, StatusLinesTellWhatHappened) {
    const Fault_Case& c = GetParam();
    Update_Run run(c.build, {.build = c.converter, .protection_word = c.word});
    for (const Fault& f : c.faults)
        run.sim.add_fault(f);
    const QByteArray firmware = run.make_firmware(firmware_size);
    const QByteArray project = run.make_project(project_size);

    ASSERT_TRUE(run.run(run.args("FW", "FR", "PW", "PR")));
    EXPECT_EQ(run.text("LInit"), c.init);
    EXPECT_EQ(run.text("LFirm"), c.firmware);
    EXPECT_EQ(run.text("LProj"), c.project);

    // The std::string on the left makes these comparisons of text; two const char* would compare
    // addresses. LInit needs no part in it, because the rows where it is not OK have PROTECTION on
    // the other two lines as well.
    const bool all_ok = std::string(c.firmware) == ok && std::string(c.project) == ok;
    const bool sends_reset = all_ok && c.build == Build_Kind::Usb;
    EXPECT_EQ(run.sim.count(0x41), sends_reset ? 1 : 0); // no reset after a failure
    if (std::string(c.init) == prot) {
        EXPECT_EQ(run.sim.count(0x02), 0); // nothing written on a protected converter
    }
    // Holds for failed and refused runs too: writes stay within 0x4000 to 0x43FF for the 1000
    // bytes of firmware and 0x24000 to 0x2417F for the 300 bytes of project.
    expect_writes_inside(run.sim, firmware_size, project_size);
    // After a hang-up the memory is not compared, so the two written flags of that row have no
    // effect.
    if (!run.sim.hung_up()) {
        EXPECT_EQ(run.sim.program_memory(0x4000, firmware_size) == firmware, c.firmware_written);
        EXPECT_EQ(run.sim.program_memory(0x24000, project_size) == project, c.project_written);
        // The first byte after the project's third block. It must still be erased, whether the
        // project was written or not.
        EXPECT_EQ(run.sim.program_memory(0x24000 + 384, 1), QByteArray(1, '\xFF'));
    }
    // The jump is expected even in the USB rows that end in PROTECTION, because it goes out before
    // the protection word is read. A serial updater sends none, not even to a USB converter.
    EXPECT_EQ(run.sim.boot_jumps(), c.build == Build_Kind::Usb && c.converter == CU ? 1 : 0);
    EXPECT_TRUE(run.readback_files_left().isEmpty())
        << run.readback_files_left().join(' ').toStdString();
    EXPECT_EQ(run.window().link()->State.load(), Idle);
    // Faults of the converter are told on the status lines alone; a box would hold up an update
    // that runs unattended.
    EXPECT_TRUE(run.boxes.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, Update_Faults, ::testing::ValuesIn(fault_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks the lines twice: as the window first shows them, and again once the sequence has coloured
// them.
TEST(Update_Window, LinesShowTheirColours) {
    Update_Run run(Build_Kind::Usb, {.build = CU});
    run.make_project(project_size);
    ASSERT_TRUE(run.create_window(run.args("NO", "NO", "PW", "PR")));
    // The event loop has not been spun since the window was created, so these lines are still in
    // their starting state. The firmware, with NO for both its words, is already marked as not
    // used.
    EXPECT_EQ(run.text("LInit"), "Waiting...");
    EXPECT_EQ(run.colour("LInit"), QColor(Qt::black));
    EXPECT_EQ(run.text("LFirm"), "Not Used");
    EXPECT_EQ(run.colour("LFirm"), QColor(0x80, 0x80, 0x80));
    // Both conditions are needed: running() could also be false before the sequence has begun, and
    // the line alone could say OK while the sequence still has a reset to send.
    ASSERT_TRUE(wait_until(
        [&] { return !run.window().sequence().running() && run.text("LProj") == "OK"; }, generous));
    EXPECT_EQ(run.colour("LInit"), QColor(0x00, 0xFF, 0x00));
    EXPECT_EQ(run.colour("LProj"), QColor(0x00, 0xFF, 0x00));
    EXPECT_EQ(run.window().windowTitle(), "SW58118-B2 USB Update");
    EXPECT_EQ(run.window().size(), QSize(402, 162));
}

TEST(Update_Window, ErrorLinesAreRed) {
    Update_Run run(Build_Kind::Serial, {.protection_word = 0x1});
    run.make_firmware(firmware_size);
    ASSERT_TRUE(run.run(run.args("FW", "NO", "NO", "NO")));
    // A set protection word puts its text on all three lines, even on LProj, whose two option
    // words are NO here.
    for (const char* line : {"LInit", "LFirm", "LProj"}) {
        EXPECT_EQ(run.text(line), "PROTECTION");
        EXPECT_EQ(run.colour(line), QColor(0xFF, 0x00, 0x00));
    }
    EXPECT_EQ(run.window().windowTitle(), "SW58118 Serial Update");
}

TEST(Update_Window, PortThatDoesNotOpenIsDeviceNotFound) {
    Update_Run run(Build_Kind::Usb);
    run.make_firmware(firmware_size);
    QStringList args = run.args("FW", "FR", "PW", "PR");
    // The first argument is the port. The simulator keeps its own port, which nobody opens, so it
    // must have received no frame at the end.
    args[0] = "/dev/kombra-no-such-port";
    ASSERT_TRUE(run.run(args));
    EXPECT_EQ(run.text("LInit"), "Device Not Found");
    EXPECT_EQ(run.text("LFirm"), "Waiting...");
    EXPECT_EQ(run.text("LProj"), "Waiting...");
    EXPECT_TRUE(run.sim.frames().empty());
}

// No firmware image is made, but a good project image is. LInit still reaches OK, so the file is
// reported after the protection check has passed, and the project is not tried on its own.
TEST(Update_Window, MissingFirmwareStopsBeforeTheProject) {
    Update_Run run(Build_Kind::Usb, {.build = CU});
    run.make_project(project_size);
    ASSERT_TRUE(run.run(run.args("FW", "FR", "PW", "PR")));
    EXPECT_EQ(run.text("LInit"), "OK");
    EXPECT_EQ(run.text("LFirm"), "File Firmware not found");
    EXPECT_EQ(run.text("LProj"), "Waiting...");
    EXPECT_EQ(run.sim.count(0x02), 0);
    EXPECT_EQ(run.sim.count(0x41), 0);
}

// The firmware is written and its line says OK, yet the reset is withheld because the update as a
// whole did not succeed.
TEST(Update_Window, MissingProjectImageSendsNoReset) {
    Update_Run run(Build_Kind::Usb, {.build = CU});
    run.make_firmware(firmware_size);
    ASSERT_TRUE(run.run(run.args("FW", "NO", "PW", "NO")));
    EXPECT_EQ(run.text("LFirm"), "OK");
    EXPECT_EQ(run.text("LProj"), "File Project not found");
    EXPECT_EQ(run.sim.count(0x41), 0);
}

// A read-back word without its write word counts for nothing: with NO and PR the project is Not
// Used, and the project image that was never made is not missed. The reset still follows, since
// the work that was asked for succeeded.
TEST(Update_Window, WriteWithoutReadBackReadsNothingBack) {
    Update_Run run(Build_Kind::Usb, {.build = CU});
    const QByteArray firmware = run.make_firmware(firmware_size);
    ASSERT_TRUE(run.run(run.args("FW", "NO", "NO", "PR")));
    EXPECT_EQ(run.text("LFirm"), "OK");
    EXPECT_EQ(run.text("LProj"), "Not Used");
    EXPECT_EQ(run.sim.addresses(0x03), std::vector<quint32>{0x3F000}); // the protection word only
    EXPECT_EQ(run.sim.program_memory(0x4000, firmware_size), firmware);
    EXPECT_EQ(run.sim.count(0x41), 1);
}

TEST(Update_Window, ImagesThatDoNotFitAreRefusedBeforeAnythingIsWritten) {
    // An empty image and one that is a single byte too long. The firmware has 131072 bytes,
    // 0x20000, from 0x4000 up to 0x24000, where the project begins; one byte more would reach into
    // the project.
    for (const int size : {0, 131073}) {
        Update_Run run(Build_Kind::Usb, {.build = CU});
        run.make_firmware(size);
        run.make_project(project_size);
        ASSERT_TRUE(run.run(run.args("FW", "FR", "PW", "PR")));
        EXPECT_EQ(run.text("LFirm"), "Error") << size;
        EXPECT_EQ(run.text("LProj"), "Waiting...");
        EXPECT_EQ(run.sim.count(0x02), 0);
        EXPECT_EQ(run.sim.count(0x41), 0);
    }
    Update_Run run(Build_Kind::Serial);
    // One byte over 16384, or 0x4000, the room for a project. The firmware is switched off so that
    // the sequence gets as far as this image.
    run.make_project(16385);
    ASSERT_TRUE(run.run(run.args("NO", "NO", "PW", "PR")));
    EXPECT_EQ(run.text("LProj"), "Error");
    EXPECT_EQ(run.sim.count(0x02), 0);
}

// Read-back words alone give the update nothing to do. FormCreate() then returns false after its
// error box, so create_window() fails before the window is shown, and nothing is sent.
TEST(Update_Window, ArgumentsWithoutAWriteEndTheProgramWithAnErrorBox) {
    Update_Run run(Build_Kind::Usb);
    EXPECT_FALSE(run.create_window(run.args("NO", "FR", "NO", "PR")));
    ASSERT_EQ(run.boxes.shown().size(), 1u);
    EXPECT_EQ(run.boxes.shown()[0].kind, test_support::Box_Kind::Error);
    EXPECT_EQ(run.boxes.shown()[0].text, "Error!!! No update must do into device.");
    EXPECT_TRUE(run.sim.frames().empty());
}

TEST(Update_Window, NoArgumentsOpenTheServicePanelAndStartNothing) {
    Update_Run run(Build_Kind::Usb);
    ASSERT_TRUE(run.create_window({}));
    // The condition never holds, so this just runs the events for 50 ms, and the result is of no
    // interest. A sequence that started by itself would have time to show up in the checks below.
    wait_until([] { return false; }, 50ms);
    EXPECT_FALSE(run.window().findChild<QWidget*>("Panel_Button")->isHidden());
    EXPECT_TRUE(run.window().findChild<QWidget*>("Panel_Auto")->isHidden());
    EXPECT_EQ(run.window().size(), QSize(442, 237));
    // There is no link before a port has been opened; other tests ask link() for its state after
    // Init or an automatic start.
    EXPECT_EQ(run.window().link(), nullptr);
    EXPECT_TRUE(run.sim.frames().empty());
}

// A converter's acknowledgement that the test holds back is not given up on meanwhile.
void be_patient(Update_Run& run) {
    // Both limits are raised, so that neither ends the wait while a test holds a reply. The window
    // receives the profile when it is created, so this has to be called before create_window() or
    // init_service_panel().
    run.profile.link.ack_silent_polls = 100000;
    run.profile.link.ack_deadline = std::chrono::hours(1);
}

// The target does not exist yet, so the read asks no question and shows no box. Its 131072 bytes
// are the whole firmware room from 0x4000 to 0x24000.
TEST(Service_Panel, ReadProgramMemoryIntoTheChosenFile) {
    Update_Run run(Build_Kind::Serial);
    const QByteArray content = random_bytes(131072, 3);
    run.sim.load_program_memory(0x4000, content);
    init_service_panel(run);
    const QString target = run.readback_folder() + "/program.bin";
    run.dialogs.answer(target);
    button(run, "Read program memory")->click();
    // click() returns while the transfer is still going on. The progress window is visible from
    // then until the end, which is what the next wait relies on.
    EXPECT_TRUE(run.progress().isVisible());
    ASSERT_TRUE(wait_until([&] { return !run.progress().isVisible(); }, generous));
    EXPECT_EQ(read_file(target), content);
    EXPECT_TRUE(run.boxes.shown().empty());
    ASSERT_EQ(run.dialogs.shown().size(), 1u);
    const auto& dialog = run.dialogs.shown()[0];
    EXPECT_EQ(dialog.kind, test_support::Dialog_Kind::Save);
    EXPECT_EQ(dialog.request.folder, run.window().Exe_Folder);
    EXPECT_EQ(dialog.request.default_suffix, "bin");
}

struct Overwrite_Case {
    const char* name;
    platform::Box_Answer answer;
    bool replaced;
};

// clang-format off
const Overwrite_Case overwrite_cases[] = {
    {"yes_replaces_the_file", platform::Box_Answer::Yes, true},
    {"no_keeps_the_file",     platform::Box_Answer::No,  false},
};
// clang-format on

class Service_Panel_Overwrite : public ::testing::TestWithParam<Overwrite_Case> {};

// The file is put in place before the click, so the question comes up in both rows; the answer
// decides whether anything beyond the protection word is read.
TEST_P(Service_Panel_Overwrite, ReadIntoAnExistingFileAsksFirst) {
    const Overwrite_Case& c = GetParam();
    Update_Run run(Build_Kind::Serial);
    init_service_panel(run);
    const QString target = run.readback_folder() + "/pg.bin";
    ASSERT_TRUE(write_file(target, "the user's own bytes"));
    run.dialogs.answer(target);
    run.boxes.answer(c.answer);
    button(run, "Read ext mem PG")->click();
    // After No there is no transfer and the progress window stays hidden, so this wait ends at its
    // first check.
    ASSERT_TRUE(wait_until([&] { return !run.progress().isVisible(); }, generous));
    ASSERT_EQ(run.boxes.shown().size(), 1u);
    EXPECT_EQ(run.boxes.shown()[0].kind, test_support::Box_Kind::Confirm);
    EXPECT_EQ(run.boxes.shown()[0].text, "File already exists! Do you want to overwrite the file?");
    ASSERT_TRUE(run.sim.wait_drained(generous));
    const auto reads = run.sim.addresses(0x03);
    // Init reads the protection word, one frame. A full read adds 0x10000 / 0x80 = 512 blocks, the
    // last of them at 0x10000 - 0x80 = 0xFF80.
    ASSERT_EQ(reads.size(), c.replaced ? 1u + 512 : 1u);
    EXPECT_EQ(reads.front(), 0x3F000u); // the protection word first
    EXPECT_EQ(reads.back(), c.replaced ? 0xFF80u : 0x3F000u);
    // Nothing was loaded into this memory, so the simulator serves it as erased, 0xFF throughout.
    EXPECT_EQ(read_file(target),
              c.replaced ? QByteArray(0x10000, '\xFF') : QByteArray("the user's own bytes"));
}

INSTANTIATE_TEST_SUITE_P(Answers, Service_Panel_Overwrite, ::testing::ValuesIn(overwrite_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// One click for a write and one for an erase, each answered by a warning. The word is checked
// before a file is asked for, which is why no dialog appears, and neither click sends a command
// 0x04.
TEST(Service_Panel, ProtectedConverterGetsTheWarningAndNoDialog) {
    Update_Run run(Build_Kind::Serial, {.protection_word = 0xDEADBEEF});
    init_service_panel(run);
    button(run, "Write program memory")->click();
    button(run, "Del ext memory")->click();
    ASSERT_EQ(run.boxes.shown().size(), 2u);
    EXPECT_EQ(run.boxes.shown()[0].kind, test_support::Box_Kind::Warning);
    EXPECT_EQ(run.boxes.shown()[0].text, "Protection");
    EXPECT_TRUE(run.dialogs.shown().empty());
    EXPECT_EQ(run.sim.count(0x04), 0);
    // The label reads NO when the word is set, here 0xDEADBEEF.
    EXPECT_EQ(run.window().findChild<QLabel*>("L_Protection")->text(), "NO");
}

// The acknowledgement of the third block is held so that the cancel is sure to arrive while that
// block is under way. The transfer must take the reply first and then stop: three blocks go out of
// the 8192 / 128 = 64 in the image.
TEST(Service_Panel, CancelStopsTheTransferAfterTheBlockInHand) {
    Update_Run run(Build_Kind::Serial);
    be_patient(run);
    run.sim.add_fault({.kind = Fault_Kind::Held_Reply, .command = 0x02, .address = 0x4100});
    init_service_panel(run);
    const QString image = run.readback_folder() + "/image.bin";
    ASSERT_TRUE(write_file(image, random_bytes(8192, 4)));
    run.dialogs.answer(image);
    button(run, "Write program memory")->click();
    // Blocks this thread without spinning its event loop. That works because the panel's transfer
    // goes on without it, unlike the automatic sequence in ClosingDuringATransferStopsIt.
    ASSERT_TRUE(run.sim.wait_received(0x02, 1, generous, 0x4100)); // the third block is in hand
    run.progress().findChild<QPushButton*>("BitBtn1")->click();
    // Released after the cancel, not before: otherwise the fourth block could go out before the
    // cancel is seen.
    run.sim.release_held();
    ASSERT_TRUE(wait_until([&] { return !run.progress().isVisible(); }, generous));
    EXPECT_EQ(run.window().link()->Result.load(), Link_Result::Cancelled);
    ASSERT_TRUE(run.sim.wait_drained(generous));
    EXPECT_EQ(run.sim.addresses(0x02), (std::vector<quint32>{0x4000, 0x4080, 0x4100}));
}

// The same stop as a cancel, but caused by closing the window in the middle of an automatic
// update. The second block's acknowledgement is held until the close has been asked for.
TEST(Update_Window, ClosingDuringATransferStopsIt) {
    Update_Run run(Build_Kind::Serial);
    be_patient(run);
    run.sim.add_fault({.kind = Fault_Kind::Held_Reply, .command = 0x02, .address = 0x4080});
    run.make_firmware(firmware_size);
    ASSERT_TRUE(run.create_window(run.args("FW", "FR", "NO", "NO")));
    // The sequence runs on this thread: the events go on while the test waits.
    ASSERT_TRUE(wait_until([&] { return run.sim.addresses(0x02).size() >= 2; }, generous));
    EXPECT_EQ(run.text("LFirm"), "Write in Progress...");
    run.window().close();
    run.sim.release_held();
    // Closing hides the window but does not destroy it, since Update_Run owns it, so its link can
    // still be asked. The wait is for the link to become idle, not for the sequence to report its
    // end.
    EXPECT_TRUE(wait_until([&] { return run.window().link()->State.load() == Idle; }, generous));
    EXPECT_EQ(run.window().link()->Result.load(), Link_Result::Cancelled);
    ASSERT_TRUE(run.sim.wait_drained(generous));
    // The block in hand is finished and no other follows, though the 1000 bytes of firmware would
    // take eight.
    EXPECT_EQ(run.sim.addresses(0x02), (std::vector<quint32>{0x4000, 0x4080}));
}

struct Full_Bar_Case {
    const char* name;
    Build_Kind build;
    Sim_Build converter;
    const char* fw;
    const char* fr;
    const char* pw;
    const char* pr;
};

// clang-format off
const Full_Bar_Case full_bar_cases[] = {
    {"usb_everything",        U, CU, "FW", "FR", "PW", "PR"},
    {"usb_firmware_only",     U, CU, "FW", "NO", "NO", "NO"},
    {"serial_everything",     S, CS, "FW", "FR", "PW", "PR"},
    {"serial_project_only",   S, CS, "NO", "NO", "PW", "NO"},
};
// clang-format on

class Update_Bar : public ::testing::TestWithParam<Full_Bar_Case> {};

// Both images are made in every row, even where a row uses one of them. The bar must reach 100 for
// each choice of work, so the parts that are switched off may not leave a gap in it.
TEST_P(Update_Bar, IsFullAfterASuccessfulUpdate) {
    const Full_Bar_Case& c = GetParam();
    Update_Run run(c.build, {.build = c.converter});
    run.make_firmware(firmware_size);
    run.make_project(project_size);
    ASSERT_TRUE(run.run(run.args(c.fw, c.fr, c.pw, c.pr)));
    EXPECT_EQ(run.text("LInit"), "OK");
    // Each row here is a successful update, so the build alone decides about the reset.
    EXPECT_EQ(run.sim.count(0x41), c.build == U ? 1 : 0);
    EXPECT_EQ(run.window().findChild<QProgressBar*>("GPB")->value(), 100);
}

INSTANTIATE_TEST_SUITE_P(Table, Update_Bar, ::testing::ValuesIn(full_bar_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Update_Window, PauseAfterTheBootJumpIsNeverShorterThanItsClockSays) {
    // On a clock that runs at a quarter of the real speed, the 100 ms pause lasts at
    // least 400 ms of real time; a pause that trusted its timer alone would last 100.
    // Only a lower bound is checked, with room for the simulator's own reading of the
    // two frames.
    static constexpr int slowdown = 4;
    constexpr auto pause = 100ms;
    constexpr auto room = 100ms;
    Update_Run run(Build_Kind::Usb, {.build = CU});
    const auto origin = std::chrono::steady_clock::now();
    // After 400 ms of real time this clock has moved 400 / 4 = 100 ms, exactly the pause. It
    // starts at the real time in `origin` and never runs backwards, because it is derived from
    // steady_clock.
    run.profile.sequence.clock = [origin] {
        return origin + (std::chrono::steady_clock::now() - origin) / slowdown;
    };
    run.profile.sequence.boot_jump_pause = pause;
    run.make_firmware(firmware_size);
    ASSERT_TRUE(run.run(run.args("FW", "NO", "NO", "NO")));
    EXPECT_EQ(run.text("LFirm"), "OK");
    const auto frames = run.sim.frames();
    // Ends the test here if a frame is missing, as the lines below index the first two. The pause
    // lies between the jump and the read of the protection word.
    ASSERT_GE(frames.size(), 2u);
    ASSERT_EQ(frames[0].text, "GO_TO_BOOT");
    ASSERT_EQ(frames[1].text, "0003F000030080"); // the protection word
    // 4 * 100 - 100 = 300 ms as the lower bound, still well above the 100 ms that a pause measured
    // by its timer alone would give.
    EXPECT_GE(frames[1].at - frames[0].at, slowdown * pause - room);
}

// What each build makes of a converter that never answers the protection read: the serial one
// reads once, takes the word for 0 and writes, while the USB one gives up after eight tries and
// refuses.
struct Unanswered_Case {
    const char* name;
    Build_Kind build;
    Sim_Build converter;
    const char* lines; // all three
    int protection_reads;
    bool written;
};

// clang-format off
const Unanswered_Case unanswered_cases[] = {
    {"serial_reads_once_and_goes_on", S, CS, "OK",         1, true},
    {"usb_tries_eight_times_refuses", U, CU, "PROTECTION", 8, false},
};
// clang-format on

class Protection_Read_Unanswered : public ::testing::TestWithParam<Unanswered_Case> {};

// The silence comes from a simulator option, so it lasts for the whole run. Read-back is off,
// which leaves the protection read as the sole user of command 0x03 and lets its frames be counted
// directly.
TEST_P(Protection_Read_Unanswered, OnlyTheSerialBuildGoesOn) {
    const Unanswered_Case& c = GetParam();
    Update_Run run(c.build, {.build = c.converter, .answers_protection_read = false});
    // Nothing but the protection read waits for a data reply here: no read-back.
    run.profile.link.data_polls = 20;
    const QByteArray firmware = run.make_firmware(firmware_size);
    const QByteArray project = run.make_project(project_size);

    ASSERT_TRUE(run.run(run.args("FW", "NO", "PW", "NO")));
    EXPECT_EQ(run.text("LInit"), c.lines);
    EXPECT_EQ(run.text("LFirm"), c.lines);
    EXPECT_EQ(run.text("LProj"), c.lines);
    EXPECT_EQ(run.sim.count(0x03), c.protection_reads);
    // A repeated try must be the same request as the first, not one for another address or length.
    for (const auto& f : run.sim.frames())
        if (f.command == 0x03) {
            EXPECT_EQ(f.text, "0003F000030080");
        }
    // Zero in both rows for different reasons: the serial build sends no reset even after success,
    // and the USB build was refused.
    EXPECT_EQ(run.sim.count(0x41), 0);

    // 1000 bytes go out in 8 blocks and 300 in 3, each last block padded with zeros.
    const std::vector<quint32> all_blocks = {0x4000, 0x4080, 0x4100,  0x4180,  0x4200, 0x4280,
                                             0x4300, 0x4380, 0x24000, 0x24080, 0x24100};
    EXPECT_EQ(run.sim.addresses(0x02), c.written ? all_blocks : std::vector<quint32>{});
    // The byte at 0x4400, just after the eighth block. It stays erased in both rows, so the last
    // block was not followed by another.
    const QByteArray erased_after_firmware = run.sim.program_memory(0x4000 + 1024, 1);
    EXPECT_EQ(erased_after_firmware, QByteArray(1, '\xFF'));
    // The padding fills up the last block: 1000 + 24 = 1024 and 300 + 84 = 384. Comparing whole
    // blocks shows that it is zeros and not the 0xFF of erased memory.
    if (c.written) {
        EXPECT_EQ(run.sim.program_memory(0x4000, 1024), firmware + QByteArray(24, '\0'));
        EXPECT_EQ(run.sim.program_memory(0x24000, 384), project + QByteArray(84, '\0'));
    } else {
        // After a refusal the room of both images must still be erased from end to end, which also
        // rules out a partial write.
        EXPECT_EQ(run.sim.program_memory(0x4000, 1024), QByteArray(1024, '\xFF'));
        EXPECT_EQ(run.sim.program_memory(0x24000, 384), QByteArray(384, '\xFF'));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Protection_Read_Unanswered, ::testing::ValuesIn(unanswered_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
