// Where a read from the converter is stored. What it could never be stored in is refused
// before the read; a read that the disk cannot take whole (a nearly full file system or a
// file-size limit) either stores the whole file or fails, naming the file and the
// system's cause, and leaves the old file as it was. Those cases run in a child process
// each, which may mount its own small file system or limit its files.
#include "fast_profile.h"
#include "sim/bootloader_sim.h"
#include "support/child_process.h"
#include "support/small_file_system.h"
#include "updater/boot_link.h"
#include "updater/update_sequence.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace updater;
using namespace updater_test;

constexpr auto generous = 60s;
constexpr off_t kib = 1024;

// Where the room for the read ends.
enum class Room { Disk_Free, File_Size_Limit };

// In the child, before any thread starts: a small file system of its own for a disk that
// is to be full.
bool own_file_system(Room room, const QString& folder) {
    return room != Room::Disk_Free || test_support::mount_small_file_system(folder);
}

// In the child, once the port is open (opening it writes a lock file): the room for the
// read ends.
bool limit_room(Room room, off_t bytes, const QString& folder) {
    return room == Room::Disk_Free ? test_support::fill_file_system(folder + "/filler", bytes)
                                   : test_support::limit_file_size(static_cast<rlim_t>(bytes));
}

// What the folder holds besides the filler.
QString entries_of(const QString& folder) {
    QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                 QDir::Hidden | QDir::System);
    entries.removeAll(QStringLiteral("filler"));
    return entries.join(u' ');
}

const char* result_name(Link_Result result) {
    switch (result) {
    case Link_Result::Completed:
        return "Completed";
    case Link_Result::Failed:
        return "Failed";
    case Link_Result::Cancelled:
        return "Cancelled";
    case Link_Result::None:
        break;
    }
    return "None";
}

// ---- the link's read into a file (the service panel's reads) ----

struct Read_Room_Case {
    const char* name;
    Room room;
    off_t bytes; // free on the disk, or that a file may hold
    bool fits;   // the 128 KiB read can be stored whole
};

// clang-format off
const Read_Room_Case read_room_cases[] = {
    {"disk_free_0_kib",     Room::Disk_Free,       0,          false},
    {"disk_free_8_kib",     Room::Disk_Free,       8 * kib,    false},
    {"disk_free_64_kib",    Room::Disk_Free,       64 * kib,   false},
    {"disk_free_120_kib",   Room::Disk_Free,       120 * kib,  false},
    {"disk_free_256_kib",   Room::Disk_Free,       256 * kib,  true},
    {"files_up_to_0_kib",   Room::File_Size_Limit, 0,          false},
    {"files_up_to_8_kib",   Room::File_Size_Limit, 8 * kib,    false},
    {"files_up_to_64_kib",  Room::File_Size_Limit, 64 * kib,   false},
    {"files_up_to_120_kib", Room::File_Size_Limit, 120 * kib,  false},
    {"files_up_to_128_kib", Room::File_Size_Limit, 128 * kib,  true},
};
// clang-format on

class Read_Into_A_File : public ::testing::TestWithParam<Read_Room_Case> {};

// The whole program memory (128 KiB) read into a file that holds the user's own bytes.
TEST_P(Read_Into_A_File, StoresTheWholeReadOrKeepsTheOldFile) {
    const Read_Room_Case& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    const QString target = folder + "/program.bin";
    const QByteArray old = "the user's own bytes, kept until a read is whole";
    const QByteArray served = random_bytes(128 * 1024, 30);

    const test_support::Child_End end = test_support::run_in_child([&]() -> std::string {
        if (!own_file_system(c.room, folder))
            return "not allowed";
        sim::Bootloader_Sim sim;
        sim.load_program_memory(0x4000, served);
        Tarm_SER link(Build_Kind::Serial, sim.port(), fast_link());
        if (!link.wait_port_attempt(generous) || link.Port_Open.load() != 1)
            return "port not open";
        if (!write_file(target, old) || !limit_room(c.room, c.bytes, folder))
            return "not prepared";
        link.File_Name = target;
        if (link.Read_Prog_Mem(0, 0) != Started)
            return "not started: " + link.file_error().english_text().toStdString();
        if (!link.wait_idle(generous))
            return "still busy";
        std::string said = result_name(link.Result.load());
        if (link.store_error())
            said += " | " + link.store_error()->english_text().toStdString();
        const QByteArray now = read_file(target);
        said += now == served ? " | whole read"
                : now == old  ? " | old file"
                              : " | a file of " + std::to_string(now.size()) + " bytes";
        return said + " | " + entries_of(folder).toStdString();
    });
    if (end.said == "not allowed")
        GTEST_SKIP() << "no file system of its own can be mounted here";
    ASSERT_EQ(end.exit_code, 0) << end.said;
    const std::string cause =
        c.room == Room::Disk_Free ? "No space left on device" : "File too large";
    EXPECT_EQ(end.said, c.fits ? "Completed | whole read | program.bin"
                               : "Failed | File " + target.toStdString() + ": " + cause +
                                     " | old file | program.bin");
}

INSTANTIATE_TEST_SUITE_P(Table, Read_Into_A_File, ::testing::ValuesIn(read_room_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- what the read would go into ----

struct Target_Case {
    const char* name;
    const char* made; // "read-only" (a file of the user's, mode 444), "folder" or "none"
    const char* path; // under the test folder
    const char* cause;
};

// clang-format off
const Target_Case target_cases[] = {
    {"read_only_file",      "read-only", "program.bin",        "Permission denied"},
    {"folder_in_its_place", "folder",    "program.bin",        "not a regular file"},
    {"folder_missing",      "none",      "no/such/program.bin", "No such file or directory"},
};
// clang-format on

class Read_Target : public ::testing::TestWithParam<Target_Case> {};

// What the read could never be stored in is refused before a block is asked for, in the
// system's words, and stays as it was.
TEST_P(Read_Target, IsRefusedBeforeAnyBlockIsRead) {
    const Target_Case& c = GetParam();
    QTemporaryDir dir;
    const QString target = dir.filePath(c.path);
    const QByteArray own = "the user's own bytes";
    const std::string made = c.made;
    if (made == "read-only") {
        ASSERT_TRUE(write_file(target, own));
        // Refused also when root reads, whom the system would let write it.
        ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                      QFileDevice::ReadOther));
    } else if (made == "folder") {
        ASSERT_TRUE(QDir().mkdir(target));
    }
    sim::Bootloader_Sim sim;
    Tarm_SER link(Build_Kind::Serial, sim.port(), fast_link());
    ASSERT_TRUE(link.wait_port_attempt(generous));
    link.File_Name = target;
    EXPECT_EQ(link.Read_Ext_Mem(0, 0), File_Error);
    EXPECT_EQ(link.file_error().english_text(), "File " + target + ": " + c.cause);
    EXPECT_EQ(link.State.load(), Idle);
    ASSERT_TRUE(sim.wait_drained(generous));
    EXPECT_EQ(sim.count(0x03), 0);
    if (made == "read-only") {
        EXPECT_EQ(read_file(target), own);
    }
    EXPECT_EQ(entries_of(dir.path()), made == "none" ? "" : "program.bin");
}

INSTANTIATE_TEST_SUITE_P(Table, Read_Target, ::testing::ValuesIn(target_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the update's read-back ----

struct Read_Back_Case {
    const char* name;
    Room room;
    off_t bytes;
    const char* firmware_line;
    const char* cause; // of the message, nullptr for none
};

// An image of 8000 bytes is read back in 63 blocks: 8064 bytes.
// clang-format off
const Read_Back_Case read_back_cases[] = {
    {"disk_free_4_kib",    Room::Disk_Free,       4 * kib,  "Read-back Not Saved", "No space left on device"},
    {"files_up_to_4_kib",  Room::File_Size_Limit, 4 * kib,  "Read-back Not Saved", "File too large"},
    {"disk_free_64_kib",   Room::Disk_Free,       64 * kib, "OK",                  nullptr},
    {"files_up_to_8_kib",  Room::File_Size_Limit, 8 * kib,  "OK",                  nullptr},
};
// clang-format on

class Read_Back_Room : public ::testing::TestWithParam<Read_Back_Case> {};

// The read-back folder has little room: a read-back that cannot be stored says so on its
// line and in a message naming the file and the cause, rather than blaming the converter;
// it leaves no file behind and stops the update before the reset.
TEST_P(Read_Back_Room, SaysWhyTheReadBackCannotBeStored) {
    const Read_Back_Case& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString readback_folder = dir.filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(readback_folder));
    const QString firmware = dir.filePath("fw.bin");
    ASSERT_TRUE(write_file(firmware, random_bytes(8000, 31)));

    const test_support::Child_End end = test_support::run_in_child([&]() -> std::string {
        if (!own_file_system(c.room, readback_folder))
            return "not allowed";
        sim::Bootloader_Sim sim({.build = sim::Sim_Build::Usb});
        std::unique_ptr<Tarm_SER> link;
        bool prepared = false;
        Sequence_Profile profile = fast_profile(readback_folder).sequence;
        Update_Sequence sequence(
            Build_Kind::Usb,
            parse_command_line({sim.port(), "FW", "FR", "NO", "NO", firmware, dir.path() + '/'}),
            profile, readback_folder, [&](const QString& port) {
                link = std::make_unique<Tarm_SER>(Build_Kind::Usb, port, fast_link());
                link->wait_port_attempt(generous);
                prepared = limit_room(c.room, c.bytes, readback_folder);
                return link.get();
            });
        QStringList messages;
        QObject::connect(&sequence, &Update_Sequence::read_back_not_stored,
                         [&](const QString& error) { messages << error; });
        run_to_its_end(sequence);
        if (!prepared)
            return "not prepared";
        if (!sim.wait_drained(generous))
            return "not drained";
        return std::string(look_of(Line::Firmware, sequence.status(Line::Firmware)).text) + '\n' +
               messages.join(u'\n').toStdString() + '\n' +
               entries_of(readback_folder).toStdString() +
               "\nresets sent: " + std::to_string(sim.count(0x41));
    });
    if (end.said == "not allowed")
        GTEST_SKIP() << "no file system of its own can be mounted here";
    ASSERT_EQ(end.exit_code, 0) << end.said;
    const QStringList said = QString::fromStdString(end.said).split(u'\n');
    ASSERT_EQ(said.size(), 4) << end.said;
    EXPECT_EQ(said[0], c.firmware_line);
    if (c.cause) {
        const QRegularExpression message(
            "^File " + QRegularExpression::escape(readback_folder) +
            "/USB[0-9]+\\.b79: " + QRegularExpression::escape(c.cause) + '$');
        EXPECT_TRUE(message.match(said[1]).hasMatch()) << said[1].toStdString();
    } else {
        EXPECT_EQ(said[1], "");
    }
    EXPECT_EQ(said[2], ""); // no read-back file is left behind
    EXPECT_EQ(said[3], c.cause ? "resets sent: 0" : "resets sent: 1");
}

INSTANTIATE_TEST_SUITE_P(Table, Read_Back_Room, ::testing::ValuesIn(read_back_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
