// The bank files as one set: whatever stops their writing, the bin folder holds the whole
// old set or the whole new one.
#include "compile_helpers.h"
#include "compiler/bank_files.h"
#include "platform/file_set.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/project_xml.h"
#include "support/small_file_system.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <sys/mount.h>
#include <unistd.h>

namespace {

using namespace compiler_test;

using Snapshot = test_support::Folder_Snapshot;
using test_support::snapshot;

// The names each converter type writes, in the order it writes them.
std::vector<const char*> written_files(int type) {
    if (type <= 3)
        return {"bank.bin", "bank1.bin", "bank2.bin"};
    return {"bank1.bin", "bank2.bin"};
}

std::vector<Test_Node> meters(int count) {
    std::vector<Test_Node> nodes;
    for (int i = 0; i < count; ++i)
        nodes.push_back(node({{"ID_Primary", QString::number(i + 1)}}, {variable(), variable()}));
    return nodes;
}

std::string compile_bin(int type, const QString& project) {
    const auto error = compiler::Compile_Bin(type, project, false);
    return error ? error->english_text().toStdString() : std::string();
}

// A project whose bin folder holds the set of a one-meter network and what else a bin
// folder may hold (a file no image holds, a folder, a link, a bank.bin of another type),
// and whose network has since grown to `meters_now` meters.
class Bank_Set_Project {
public:
    Bank_Set_Project(int type, int meters_now) : type_(type), meters_now_(meters_now) {}

    // Puts the old set in place; false when that fails.
    bool make_old_set() {
        if (!write_network(1))
            return false;
        if (!QDir(project_.path()).mkpath("bin/archive") ||
            !test_support::write_file(project_.bin("notes.txt"), "kept by the engineer") ||
            !test_support::write_file(project_.bin("archive/bank.bin"), "an earlier image") ||
            !QFile::link("notes.txt", project_.bin("notes.link")))
            return false;
        if (type_ >= 4 && !test_support::write_file(project_.bin("bank.bin"), "of another type"))
            return false;
        if (const std::string error = compile_bin(type_, project_.path()); !error.empty()) {
            ADD_FAILURE() << error;
            return false;
        }
        old_ = snapshot(bin());
        if (!write_network(meters_now_))
            return false;
        new_ = old_;
        const compiler::Images images = compiled(type_, project_.path());
        const std::pair<const char*, const std::optional<QByteArray>&> banks[] = {
            {"bank.bin", images.bank}, {"bank1.bin", images.bank1}, {"bank2.bin", images.bank2}};
        for (const auto& [name, bytes] : banks) {
            if (bytes)
                new_[name] = *bytes;
        }
        return new_ != old_;
    }

    QString bin() const { return project_.path() + "/bin"; }
    QString path() const { return project_.path(); }
    const Snapshot& old_set() const { return old_; }
    const Snapshot& new_set() const { return new_; }
    QByteArray new_file(const char* name) const { return new_.at(name); }
    // Whether the project folder holds its files and the bin folder, nothing left over.
    bool is_clean() const {
        const QStringList clean = type_ == 6 ? QStringList{"bin", "M_Bus.xml"}
                                             : QStringList{"bin", "M_Bus.xml", "ParGen.xml"};
        const QStringList entries =
            QDir(project_.path())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        EXPECT_EQ(entries, clean);
        return entries == clean;
    }

private:
    // The CANopen model compiles on its defaults without ParGen.xml.
    bool write_network(int count) {
        return (type_ == 6 || project_.write_pargen(pargen_xml(Required_Items))) &&
               project_.write_mbus(mbus_xml(meters(count)));
    }

    int type_;
    int meters_now_;
    Project_Folder project_;
    Snapshot old_;
    Snapshot new_;
};

// Where the room for the bank files ends.
enum class Room { File_Size_Limit, Full_Disk };

struct No_Room_Case {
    int type;
    Room room;
    off_t bytes; // that a file may hold, or that the disk has free
};

// Prepares the room in the child process; false where the system does not allow it.
bool make_room(const No_Room_Case& c, Bank_Set_Project& project, bool& allowed) {
    allowed =
        c.room == Room::File_Size_Limit || test_support::mount_small_file_system(project.path());
    if (!allowed || !project.make_old_set())
        return false;
    if (c.room == Room::File_Size_Limit)
        return test_support::limit_file_size(static_cast<rlim_t>(c.bytes));
    return test_support::fill_file_system(project.path() + "/filler", c.bytes);
}

class Bank_Set_No_Room : public ::testing::TestWithParam<No_Room_Case> {};

// A device that is full after so many bytes: the first file that does not fit is named
// with the system's cause, and the old set stays byte for byte.
TEST_P(Bank_Set_No_Room, NamesTheFileAndKeepsTheOldSet) {
    const No_Room_Case c = GetParam();
    Bank_Set_Project project(c.type, 40);
    const test_support::Child_End end = test_support::run_in_child([&]() -> std::string {
        bool allowed = false;
        if (!make_room(c, project, allowed))
            return allowed ? "not prepared" : "not allowed";
        const std::string error = compile_bin(c.type, project.path());
        const bool kept = snapshot(project.bin()) == project.old_set();
        QFile::remove(project.path() + "/filler");
        return error + (kept ? " | old set kept" : " | old set changed") +
               (project.is_clean() ? "" : " | files left over");
    });
    if (end.said == "not allowed")
        GTEST_SKIP() << "no file system of its own can be mounted here";
    ASSERT_EQ(end.exit_code, 0);

    // The sizes of the new images, from a project of its own.
    Bank_Set_Project reference(c.type, 40);
    ASSERT_TRUE(reference.make_old_set());
    const char* too_large = nullptr;
    for (const char* name : written_files(c.type)) {
        if (reference.new_file(name).size() > c.bytes) {
            too_large = name;
            break;
        }
    }
    ASSERT_NE(too_large, nullptr) << "every image fits: the case shows nothing";
    const char* cause =
        c.room == Room::File_Size_Limit ? "File too large" : "No space left on device";
    EXPECT_EQ(end.said,
              QStringLiteral("File %1/%2: %3 | old set kept")
                  .arg(project.bin(), QString::fromLatin1(too_large), QString::fromLatin1(cause))
                  .toStdString());
}

std::vector<No_Room_Case> no_room_cases() {
    std::vector<No_Room_Case> cases;
    for (int type = 1; type <= 6; ++type) {
        for (off_t bytes : {0, 100, 3000})
            cases.push_back({type, Room::File_Size_Limit, bytes});
        cases.push_back({type, Room::Full_Disk, 0});
    }
    // Room for the smaller file of the set, not for the larger one, written first.
    cases.push_back({6, Room::Full_Disk, 32768});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Types, Bank_Set_No_Room, ::testing::ValuesIn(no_room_cases()),
                         [](const auto& info) {
                             const No_Room_Case& c = info.param;
                             return "type_" + std::to_string(c.type) +
                                    (c.room == Room::File_Size_Limit ? "_files_up_to_"
                                                                     : "_disk_free_") +
                                    std::to_string(c.bytes) + "_bytes";
                         });

TEST(Bank_Set_Read_Only, MountIsRefusedInTheSystemsWords) {
    Bank_Set_Project project(3, 40);
    const test_support::Child_End end = test_support::run_in_child([&]() -> std::string {
        if (!test_support::mount_small_file_system(project.path()))
            return "not allowed";
        if (!project.make_old_set() ||
            ::mount(nullptr, QFile::encodeName(project.path()).constData(), nullptr,
                    MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return "not prepared";
        const std::string error = compile_bin(3, project.path());
        return error + (snapshot(project.bin()) == project.old_set() ? " | old set kept"
                                                                     : " | old set changed");
    });
    if (end.said == "not allowed")
        GTEST_SKIP() << "no file system of its own can be mounted here";
    EXPECT_EQ(end.said,
              ("File " + project.bin() + ": Read-only file system | old set kept").toStdString());
}

// In a child process: the project seen through an overlay mount whose lower layer holds
// it, with its upper layer in `upper` (seen by this process alone). False where the
// system does not allow it.
bool mount_overlay(const QString& project, const QString& upper) {
    if (!QDir(upper).mkpath("files") || !QDir(upper).mkpath("work"))
        return false;
    const QByteArray options = "lowerdir=" + QFile::encodeName(project) +
                               ",upperdir=" + QFile::encodeName(upper + "/files") +
                               ",workdir=" + QFile::encodeName(upper + "/work");
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("overlay", QFile::encodeName(project).constData(), "overlay", 0,
                   options.constData()) == 0;
}

// A project on an overlay mount (a container image, a live system) whose bin folder lies
// in the lower layer, which can be neither exchanged nor renamed: the new set is written
// all the same, and the engineer's files stay.
TEST(Bank_Set_Overlay, ABinFolderOfTheLowerLayerTakesTheNewSet) {
    Bank_Set_Project project(3, 40);
    ASSERT_TRUE(project.make_old_set());
    const QTemporaryDir upper;
    const test_support::Child_End end = test_support::run_in_child([&]() -> std::string {
        if (!mount_overlay(project.path(), upper.path()))
            return "not allowed";
        const std::string error = compile_bin(3, project.path());
        return error + (snapshot(project.bin()) == project.new_set() ? " | new set" : " | other") +
               (project.is_clean() ? "" : " | files left over");
    });
    if (end.said == "not allowed")
        GTEST_SKIP() << "no overlay can be mounted here";
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(end.said, " | new set");
}

// How often the set writer carried back what another program wrote into the old folder.
int carried_back = 0;

void count_carried_back(const char* step) {
    if (std::string(step) == "carried back")
        ++carried_back;
}

// Another program at work in bin: a sync client that makes a file every few milliseconds,
// an editor that saves notes.txt by writing beside it and renaming over it. A step that
// fails (the folder it named went away just then) is done again, as the user would. It
// stops when `stop` is closed and says how many files it made and the last text it saved.
std::string work_beside(const QString& bin, int stop) {
    ::fcntl(stop, F_SETFL, O_NONBLOCK);
    int made = 0;
    int saves = 0;
    std::string last;
    for (;;) {
        char byte = 0;
        if (::read(stop, &byte, 1) == 0)
            break;
        const QByteArray file = QFile::encodeName(bin + "/made-" + QString::number(made));
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            const std::string text = std::to_string(made);
            const bool written =
                ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            ::close(fd);
            if (!written)
                return "a file could not be written";
            ++made;
        }
        const std::string text = "notes saved " + std::to_string(saves);
        const QByteArray beside = QFile::encodeName(bin + "/.notes.txt.swp");
        const int notes =
            ::open(beside.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (notes >= 0) {
            const bool written =
                ::write(notes, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            ::close(notes);
            if (written && ::rename(beside.constData(),
                                    QFile::encodeName(bin + "/notes.txt").constData()) == 0) {
                last = text;
                ++saves;
            }
        }
        ::usleep(2000);
    }
    return std::to_string(made) + "\n" + last;
}

// The bank files written 30 times into a bin folder with 3000 files in a subfolder while
// another program works in it: every file it made is there afterwards, notes.txt holds the
// text it saved last, and every write wrote the whole new set.
TEST(Bank_Set_Beside_Another_Program, KeepsEveryFileItWrote) {
    Bank_Set_Project project(3, 40);
    ASSERT_TRUE(project.make_old_set());
    const QString bin = project.bin();
    ASSERT_TRUE(QDir(bin).mkpath("many"));
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(test_support::write_file(bin + "/many/image" + QString::number(i) + ".bin",
                                             QByteArray::number(i)));
    int stop[2];
    ASSERT_EQ(::pipe(stop), 0);
    const test_support::Running_Child other = test_support::start_child([&] {
        ::close(stop[1]);
        return work_beside(bin, stop[0]);
    });
    ::close(stop[0]);
    carried_back = 0;
    platform::file_set_testing::step_done = count_carried_back;
    for (int run = 0; run < 30; ++run)
        EXPECT_EQ(compile_bin(3, project.path()), "") << "run " << run;
    platform::file_set_testing::step_done = nullptr;
    ::close(stop[1]);
    const test_support::Child_End end = test_support::finish_child(other);
    ASSERT_EQ(end.exit_code, 0);
    const auto lines = QString::fromStdString(end.said).split('\n');
    ASSERT_EQ(lines.size(), 2) << end.said;
    const int made = lines[0].toInt();
    EXPECT_GT(made, 0);
    EXPECT_GT(carried_back, 0) << "the other program never wrote during a write: nothing shown";

    const Snapshot now = snapshot(bin);
    int missing = 0;
    for (int i = 0; i < made; ++i) {
        const auto found = now.find("made-" + QString::number(i));
        missing += found == now.end() || found->second != QByteArray::number(i) ? 1 : 0;
    }
    EXPECT_EQ(missing, 0) << "of " << made << " files made";
    EXPECT_EQ(now.at("notes.txt"), lines[1].toUtf8());
    for (int i = 0; i < 3000; ++i)
        EXPECT_EQ(now.at("many/image" + QString::number(i) + ".bin"), QByteArray::number(i));
    for (const char* name : written_files(3))
        EXPECT_EQ(now.at(name), project.new_file(name));
    EXPECT_TRUE(project.is_clean());
}

// The step at which the child kills itself, and how many it has done.
int kill_at_step = 0;
int steps_done = 0;

void count_step(const char*) {
    if (++steps_done == kill_at_step)
        std::raise(SIGKILL);
}

// How the file system lets the new set take the old one's place.
enum class Placing {
    Exchanged,     // the two folders are exchanged in one step
    Renamed_Aside, // the old folder is renamed aside, the new one into its place
    In_Place,      // no folder can be renamed (an overlay's lower layer): file by file
};

struct Kill_Case {
    int type;
    Placing placing;
};

// Whether `now` holds, file by file, the old or the new file of the set, and the rest as
// it was: what a kill may leave where the set is written file by file.
bool each_file_old_or_new(const Snapshot& now, const Snapshot& old_set, const Snapshot& new_set) {
    if (now.size() != new_set.size())
        return false;
    for (const auto& [name, bytes] : new_set) {
        const auto found = now.find(name);
        const auto old = old_set.find(name);
        if (found == now.end() ||
            (found->second != bytes && (old == old_set.end() || found->second != old->second)))
            return false;
    }
    return true;
}

class Bank_Set_Kill : public ::testing::TestWithParam<Kill_Case> {};

// The writer is killed after each of its steps in turn, on a fresh copy of the old set
// each time; the folder then holds one whole set (file by file where no folder can be
// renamed), and the next write leaves nothing over.
TEST_P(Bank_Set_Kill, AtEveryStepLeavesOneWholeSet) {
    const auto [type, placing] = GetParam();
    bool ran_to_the_end = false;
    int kills = 0;
    for (int step = 1; !ran_to_the_end && step < 200; ++step) {
        SCOPED_TRACE("killed after step " + std::to_string(step));
        Bank_Set_Project project(type, 3);
        ASSERT_TRUE(project.make_old_set());
        const QString project_path = project.path();
        const test_support::Child_End end = test_support::run_in_child([&] {
            kill_at_step = step;
            platform::file_set_testing::step_done = count_step;
            platform::file_set_testing::without_exchange = placing == Placing::Renamed_Aside;
            platform::file_set_testing::folders_on_lower_layer = placing == Placing::In_Place;
            return compile_bin(type, project_path);
        });
        if (!end.killed) {
            ran_to_the_end = true;
            EXPECT_EQ(end.exit_code, 0);
            EXPECT_EQ(end.said, "");
            EXPECT_EQ(snapshot(project.bin()), project.new_set());
            EXPECT_TRUE(project.is_clean());
            continue;
        }
        ++kills;
        Snapshot now = snapshot(project.bin());
        // Without an exchange, a kill between the two renames leaves the old set aside,
        // where the next write puts it back.
        if (placing == Placing::Renamed_Aside && !QFileInfo::exists(project.bin())) {
            const QStringList aside =
                QDir(project.path()).entryList({".bin.old-*"}, QDir::Dirs | QDir::Hidden);
            ASSERT_EQ(aside.size(), 1);
            now = snapshot(project.path() + "/" + aside.front());
            EXPECT_EQ(now, project.old_set());
        }
        if (placing == Placing::In_Place)
            EXPECT_TRUE(each_file_old_or_new(now, project.old_set(), project.new_set()));
        else
            EXPECT_TRUE(now == project.old_set() || now == project.new_set());
        // The next write cleans up and writes the new set.
        EXPECT_EQ(compile_bin(type, project.path()), "");
        EXPECT_EQ(snapshot(project.bin()), project.new_set());
        EXPECT_TRUE(project.is_clean());
    }
    EXPECT_TRUE(ran_to_the_end);
    EXPECT_GE(kills, 5) << "fewer steps than the writer has";
}

std::vector<Kill_Case> kill_cases() {
    std::vector<Kill_Case> cases;
    for (int type = 1; type <= 6; ++type)
        cases.push_back({type, Placing::Exchanged});
    cases.push_back({2, Placing::Renamed_Aside});
    cases.push_back({4, Placing::Renamed_Aside});
    cases.push_back({2, Placing::In_Place});
    cases.push_back({6, Placing::In_Place});
    return cases;
}

std::string kill_case_name(const ::testing::TestParamInfo<Kill_Case>& info) {
    constexpr const char* placings[] = {"_exchanged", "_renamed_aside", "_in_place"};
    return "type_" + std::to_string(info.param.type) +
           placings[static_cast<int>(info.param.placing)];
}

INSTANTIATE_TEST_SUITE_P(Types, Bank_Set_Kill, ::testing::ValuesIn(kill_cases()), kill_case_name);

} // namespace
