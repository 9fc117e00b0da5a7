// The files a user names to the updater: images that are not regular files, and the
// file a service-panel read goes into.
#include "fifo_watchdog.h"
#include "support/pipes.h"
#include "update_run.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using namespace updater;
using namespace updater_test;
using sim::Fault_Kind;
using sim::Sim_Build;

// What stands where the user's file should be.
enum class Made { Fifo, Folder, Device };

// Puts a named pipe, a folder or a link to `device` at `path`; the path to hand over.
QString make_other(Made made, const QString& path, const QString& device) {
    switch (made) {
    case Made::Fifo:
        EXPECT_TRUE(test_support::make_fifo(path));
        break;
    case Made::Folder:
        EXPECT_TRUE(QDir().mkdir(path));
        break;
    case Made::Device:
        EXPECT_TRUE(QFile::link(device, path));
        break;
    }
    return path;
}

// `path` is still what make_other() put there.
void expect_untouched(Made made, const QString& path) {
    const QFileInfo info(path);
    switch (made) {
    case Made::Fifo:
        EXPECT_FALSE(info.isFile() || info.isDir() || info.isSymLink()) << path.toStdString();
        EXPECT_TRUE(info.exists()) << path.toStdString();
        break;
    case Made::Folder:
        EXPECT_TRUE(info.isDir()) << path.toStdString();
        EXPECT_TRUE(QDir(path).isEmpty()) << path.toStdString();
        break;
    case Made::Device:
        EXPECT_TRUE(info.isSymLink()) << path.toStdString();
        break;
    }
}

QStringList files_in(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System |
                                  QDir::Hidden);
}

// ---- the automatic update ----

struct Image_Case {
    const char* name;
    bool project; // bank.bin rather than the firmware image
    Made made;
    const char* firmware;
    const char* project_line;
};

// clang-format off
const Image_Case image_cases[] = {
    {"firmware_is_a_pipe",   false, Made::Fifo,   "File Firmware not found", "Waiting..."},
    {"firmware_is_a_folder", false, Made::Folder, "File Firmware not found", "Waiting..."},
    {"firmware_is_a_device", false, Made::Device, "File Firmware not found", "Waiting..."},
    {"project_is_a_pipe",    true,  Made::Fifo,   "OK", "File Project not found"},
    {"project_is_a_folder",  true,  Made::Folder, "OK", "File Project not found"},
    {"project_is_a_device",  true,  Made::Device, "OK", "File Project not found"},
};
// clang-format on

class Image_Not_A_File : public ::testing::TestWithParam<Image_Case> {};

TEST_P(Image_Not_A_File, IsRefusedOnItsLineAsAMissingFile) {
    const Image_Case& c = GetParam();
    Update_Run run(Build_Kind::Usb, {.build = Sim_Build::Usb});
    QString other;
    if (c.project) {
        run.make_firmware(firmware_size);
        other = make_other(c.made, run.project_folder() + "bank.bin", "/dev/zero");
    } else {
        run.make_project(project_size);
        other = make_other(c.made, run.firmware_path(), "/dev/zero");
    }
    Fifo_Watchdog watchdog(other);

    ASSERT_TRUE(run.run(run.args("FW", "FR", "PW", "PR")));
    EXPECT_FALSE(watchdog.fired()) << "the window waited on the pipe";
    EXPECT_EQ(run.text("LInit"), "OK");
    EXPECT_EQ(run.text("LFirm"), c.firmware);
    EXPECT_EQ(run.text("LProj"), c.project_line);
    EXPECT_EQ(run.sim.count(0x41), 0); // no reset after a refused image
    const auto writes = run.sim.addresses(0x02);
    if (c.project) {
        ASSERT_FALSE(writes.empty());
        EXPECT_LT(writes.back(), 0x24000u); // the firmware only
    } else {
        EXPECT_TRUE(writes.empty());
    }
    expect_untouched(c.made, other);
    EXPECT_TRUE(run.readback_files_left().isEmpty());
    EXPECT_TRUE(run.boxes.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, Image_Not_A_File, ::testing::ValuesIn(image_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Firmware_Image, DeviceNamedDirectlyIsRefused) {
    Update_Run run(Build_Kind::Serial);
    run.make_project(project_size);
    QStringList args = run.args("FW", "FR", "PW", "PR");
    args[5] = "/dev/zero";
    ASSERT_TRUE(run.run(args));
    EXPECT_EQ(run.text("LFirm"), "File Firmware not found");
    EXPECT_EQ(run.text("LProj"), "Waiting...");
    EXPECT_EQ(run.sim.count(0x02), 0);
}

// ---- the service panel ----

struct Service_Case {
    const char* name;
    const char* button;
    Made made;
};

// A read never goes into a pipe, a folder or a device, and a write never sends one. The
// device a read would go into is the simulator's own terminal: no test may write into
// the system's devices.
// clang-format off
const Service_Case service_cases[] = {
    {"read_into_a_pipe",    "Read program memory",  Made::Fifo},
    {"read_into_a_folder",  "Read ext mem PG",      Made::Folder},
    {"read_into_a_device",  "Read ext mem Var",     Made::Device},
    {"write_from_a_pipe",   "Write program memory", Made::Fifo},
    {"write_from_a_folder", "Write ext mem PG",     Made::Folder},
    {"write_from_a_device", "Write ext mem Var",    Made::Device},
};
// clang-format on

class Service_Panel_Not_A_File : public ::testing::TestWithParam<Service_Case> {};

TEST_P(Service_Panel_Not_A_File, IsRefusedWithAnErrorThatNamesIt) {
    const Service_Case& c = GetParam();
    Update_Run run(Build_Kind::Serial);
    init_service_panel(run);
    const bool read = std::string(c.button).starts_with("Read");
    const QString folder = run.readback_folder();
    const QString other =
        make_other(c.made, folder + "/chosen.bin", read ? run.sim.port() : "/dev/zero");
    Fifo_Watchdog watchdog(other);
    run.dialogs.answer(other);

    button(run, c.button)->click();
    EXPECT_FALSE(watchdog.fired()) << "the window waited on the pipe";
    ASSERT_EQ(run.boxes.shown().size(), 1u); // no question about replacing it
    EXPECT_EQ(run.boxes.shown()[0].kind, test_support::Box_Kind::Error);
    EXPECT_EQ(run.boxes.shown()[0].text, "File " + other + ": not a regular file");
    EXPECT_FALSE(run.progress().isVisible());
    EXPECT_EQ(run.window().link()->State.load(), Idle);
    ASSERT_TRUE(run.sim.wait_drained(generous));
    EXPECT_EQ(run.sim.addresses(0x03), std::vector<quint32>{0x3F000}); // the protection word only
    EXPECT_EQ(run.sim.count(0x02), 0);
    expect_untouched(c.made, other);
    EXPECT_EQ(files_in(folder), QStringList{"chosen.bin"}); // nothing left beside it
}

INSTANTIATE_TEST_SUITE_P(Table, Service_Panel_Not_A_File, ::testing::ValuesIn(service_cases),
                         [](const auto& info) { return std::string(info.param.name); });

enum class Ending { Completes, Converter_Falls_Silent, Cancelled, File_Made_Read_Only };

struct Read_End_Case {
    const char* name;
    Ending ending;
    Link_Result result;
    const char* cause; // of the error box naming the file; nullptr for none
};

// clang-format off
const Read_End_Case read_end_cases[] = {
    {"completed_read_replaces_the_file", Ending::Completes,             Link_Result::Completed, nullptr},
    {"converter_falls_silent",           Ending::Converter_Falls_Silent, Link_Result::Failed,   nullptr},
    {"cancelled",                        Ending::Cancelled,             Link_Result::Cancelled, nullptr},
    // The file passed the check before the read and cannot take it once it is whole.
    {"file_made_read_only_meanwhile",    Ending::File_Made_Read_Only,   Link_Result::Failed,
     "Permission denied"},
};
// clang-format on

const QFileDevice::Permissions read_only =
    QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

class Service_Panel_Read : public ::testing::TestWithParam<Read_End_Case> {};

// The file chosen for a read keeps its bytes until the read is whole; a read that does
// not complete leaves it as it was and nothing beside it.
TEST_P(Service_Panel_Read, ReplacesTheChosenFileOnlyWhenWhole) {
    const Read_End_Case& c = GetParam();
    Update_Run run(Build_Kind::Serial);
    // The reply to the third block waits for the test.
    run.sim.add_fault({.kind = Fault_Kind::Held_Reply, .command = 0x03, .address = 0x4100});
    if (c.ending == Ending::Converter_Falls_Silent)
        run.sim.add_fault(
            {.kind = Fault_Kind::No_Answer, .command = 0x03, .address = 0x4180, .count = 0});
    const QByteArray served = random_bytes(131072, 21);
    run.sim.load_program_memory(0x4000, served);
    const QByteArray own = "the user's own bytes, kept until a read is whole";
    const QString folder = run.readback_folder();
    const QString chosen = folder + "/program.bin";
    ASSERT_TRUE(write_file(chosen, own));
    init_service_panel(run);
    run.dialogs.answer(chosen);
    run.boxes.answer(platform::Box_Answer::Yes); // replace it

    button(run, "Read program memory")->click();
    ASSERT_TRUE(run.progress().isVisible());
    ASSERT_TRUE(run.sim.wait_received(0x03, 1, generous, 0x4100));
    EXPECT_EQ(read_file(chosen), own); // two blocks are in, and the file is as it was
    if (c.ending == Ending::Cancelled)
        run.progress().findChild<QPushButton*>("BitBtn1")->click();
    if (c.ending == Ending::File_Made_Read_Only) {
        ASSERT_TRUE(QFile::setPermissions(chosen, read_only));
    }
    run.sim.release_held();
    ASSERT_TRUE(wait_until([&] { return !run.progress().isVisible(); }, generous));

    EXPECT_EQ(run.window().link()->Result.load(), c.result);
    EXPECT_EQ(read_file(chosen), c.result == Link_Result::Completed ? served : own);
    EXPECT_EQ(files_in(folder), QStringList{"program.bin"});
    // The question about replacing it, then only a read that could not be stored.
    ASSERT_EQ(run.boxes.shown().size(), c.cause ? 2u : 1u);
    EXPECT_EQ(run.boxes.shown()[0].kind, test_support::Box_Kind::Confirm);
    if (c.cause) {
        EXPECT_EQ(run.boxes.shown()[1].kind, test_support::Box_Kind::Error);
        EXPECT_EQ(run.boxes.shown()[1].text, "File " + chosen + ": " + c.cause);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Service_Panel_Read, ::testing::ValuesIn(read_end_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A read-back that the converter sent whole but that cannot be stored says so on its line
// and in a box naming the file and the cause; it is not blamed on the converter, leaves no
// file behind, and stops the update before the project and the reset.
TEST(Read_Back, ThatCannotBeStoredSaysWhy) {
    Update_Run run(Build_Kind::Usb, {.build = Sim_Build::Usb});
    // The second block of the firmware's read-back waits for the test.
    run.sim.add_fault({.kind = Fault_Kind::Held_Reply, .command = 0x03, .address = 0x4080});
    run.make_firmware(firmware_size);
    run.make_project(project_size);
    ASSERT_TRUE(run.create_window(run.args("FW", "FR", "PW", "PR")));
    ASSERT_TRUE(wait_until([&] { return run.sim.wait_received(0x03, 1, 0ms, 0x4080); }, generous));
    const QStringList readback = run.readback_files_left();
    ASSERT_EQ(readback.size(), 1);
    const QString file = run.readback_folder() + "/" + readback[0];
    ASSERT_TRUE(QFile::setPermissions(file, read_only));
    bool finished = false;
    QObject::connect(&run.window(), &TFUpdate::sequence_finished, [&] { finished = true; });
    run.sim.release_held();
    ASSERT_TRUE(wait_until([&] { return finished; }, generous));
    ASSERT_TRUE(run.sim.wait_drained(generous));

    EXPECT_EQ(run.text("LFirm"), "Read-back Not Saved");
    EXPECT_EQ(run.colour("LFirm"), QColor(0xFF, 0x00, 0x00));
    EXPECT_EQ(run.text("LProj"), "Waiting...");
    ASSERT_EQ(run.boxes.shown().size(), 1u);
    EXPECT_EQ(run.boxes.shown()[0].kind, test_support::Box_Kind::Error);
    EXPECT_EQ(run.boxes.shown()[0].text, "File " + file + ": Permission denied");
    EXPECT_TRUE(run.readback_files_left().isEmpty());
    const auto writes = run.sim.addresses(0x02);
    ASSERT_FALSE(writes.empty());
    EXPECT_LT(writes.back(), 0x24000u); // the firmware only
    EXPECT_EQ(run.sim.count(0x41), 0);
}

} // namespace
