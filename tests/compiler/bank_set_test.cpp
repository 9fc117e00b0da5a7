// The bank files as one set: whatever stops their writing, the bin folder holds the whole
// old set or the whole new one.
#include "compile_helpers.h"
#include "compiler/bank_files.h"
#include "platform/file_set.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/other_user.h"
#include "support/project_xml.h"
#include "support/small_file_system.h"
#include "support/without_flock.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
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
    // A network file that is not well-formed XML, so that the compile fails; and back.
    bool break_network() { return project_.write_mbus("<M-Bus_Network><Nodo"); }
    bool mend_network() { return write_network(meters_now_); }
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

// Another program at work in bin while the bank files are written: it keeps a counter in
// count.txt (reads it, adds one, writes the new count beside it and renames it over the old
// one), and at each step makes a file and deletes the one it made `kept_made` steps before.
// It stops when `stop` is closed and says how often it saved the count and how many files
// it made, or what went wrong.
constexpr int kept_made = 5;

std::string work_beside(const QString& bin, int stop) {
    ::fcntl(stop, F_SETFL, O_NONBLOCK);
    const QString count = bin + "/count.txt";
    int saves = 0;
    int made = 0;
    for (;;) {
        char byte = 0;
        if (::read(stop, &byte, 1) == 0)
            break;
        const QByteArray text = test_support::read_file(count);
        const int now = text.isEmpty() ? 0 : text.toInt();
        if (!test_support::write_file(bin + "/.count.txt.swp", QByteArray::number(now + 1)) ||
            ::rename(QFile::encodeName(bin + "/.count.txt.swp").constData(),
                     QFile::encodeName(count).constData()) != 0)
            return "the count could not be saved";
        ++saves;
        if (!test_support::write_file(bin + "/made-" + QString::number(made),
                                      QByteArray::number(made)))
            return "a file could not be made";
        if (made >= kept_made && !QFile::remove(bin + "/made-" + QString::number(made - kept_made)))
            return "a file could not be deleted";
        ++made;
    }
    return std::to_string(saves) + ' ' + std::to_string(made);
}

// What the other program left, checked against what it said: the count holds every save,
// the files it kept are there, and none it deleted is back. Empty when all is well.
std::string check_work_beside(const QString& bin, const std::string& said) {
    const QStringList parts = QString::fromStdString(said).split(' ');
    if (parts.size() != 2)
        return "the other program said: " + said;
    const int saves = parts[0].toInt();
    const int made = parts[1].toInt();
    if (saves == 0)
        return "the other program never saved: nothing shown";
    std::string wrong;
    const QByteArray count = test_support::read_file(bin + "/count.txt");
    if (count != QByteArray::number(saves))
        wrong += "count.txt holds " + count.toStdString() + " after " + std::to_string(saves) +
                 " saves; ";
    int back = 0;
    int missing = 0;
    for (int i = 0; i < made; ++i) {
        const QString file = bin + "/made-" + QString::number(i);
        if (i < made - kept_made)
            back += QFileInfo::exists(file) ? 1 : 0;
        else
            missing += test_support::read_file(file) == QByteArray::number(i) ? 0 : 1;
    }
    if (back + missing > 0)
        wrong += std::to_string(back) + " deleted files back, " + std::to_string(missing) +
                 " kept files missing";
    return wrong;
}

// The other program, in a process of its own until stop() says it is done.
class Program_Beside {
public:
    template <class Before> Program_Beside(const QString& bin, Before before) {
        int ends[2];
        if (::pipe(ends) != 0)
            return;
        child_ = test_support::start_child([&]() -> std::string {
            ::close(ends[1]);
            if (!before())
                return "not prepared";
            return work_beside(bin, ends[0]);
        });
        ::close(ends[0]);
        stop_ = ends[1];
    }
    std::string stop() {
        ::close(stop_);
        const test_support::Child_End end = test_support::finish_child(child_);
        return end.exit_code == 0 ? end.said : "the other program did not end by itself";
    }

private:
    int stop_ = -1;
    test_support::Running_Child child_;
};

// What a write must leave as it was of an entry: the same entry, owner, group and mode.
using Entry_Status = std::tuple<ino_t, uid_t, gid_t, mode_t>;

Entry_Status status_of(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {info.st_ino, info.st_uid, info.st_gid, info.st_mode};
}

class Bank_Set_Beside_Another_User : public ::testing::TestWithParam<int> {};

// Update Device 30 times while another user's program works in bin, in a subfolder of its
// own (mode 0750) as well: its count holds every save, no file it deleted is back, and the
// owners and modes of bin and of its subfolder are as they were.
TEST_P(Bank_Set_Beside_Another_User, KeepsEverythingTheOtherProgramDid) {
    const int type = GetParam();
    Bank_Set_Project project(type, 40);
    ASSERT_TRUE(project.make_old_set());
    const QString bin = project.bin();
    ASSERT_TRUE(QDir(bin).mkpath("theirs"));
    ASSERT_TRUE(test_support::write_file(bin + "/theirs/settings.txt", "theirs"));
    // The other user reaches bin through the project folder.
    ASSERT_TRUE(QFile::setPermissions(
        project.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                            QFileDevice::ReadOther | QFileDevice::ExeOther));
    if (!test_support::give_to_other_user(bin + "/theirs/settings.txt", 0640) ||
        !test_support::give_to_other_user(bin + "/theirs", 0750) ||
        !test_support::give_to_other_user(bin, 0775))
        GTEST_SKIP() << "files of another user cannot be made here";
    const std::map<QString, Entry_Status> before = {
        {"bin", status_of(bin)},
        {"theirs", status_of(bin + "/theirs")},
        {"settings", status_of(bin + "/theirs/settings.txt")}};

    Program_Beside other(bin, [] { return test_support::become_other_user(); });
    for (int run = 0; run < 30; ++run)
        EXPECT_EQ(compile_bin(type, project.path()), "") << "run " << run;
    const std::string said = other.stop();

    EXPECT_EQ(check_work_beside(bin, said), "");
    const std::map<QString, Entry_Status> after = {
        {"bin", status_of(bin)},
        {"theirs", status_of(bin + "/theirs")},
        {"settings", status_of(bin + "/theirs/settings.txt")}};
    EXPECT_EQ(after, before);
    EXPECT_EQ(test_support::read_file(bin + "/theirs/settings.txt"), "theirs");
    for (const char* name : written_files(type))
        EXPECT_EQ(test_support::read_file(bin + '/' + name), project.new_file(name)) << name;
    EXPECT_TRUE(project.is_clean());
}

INSTANTIATE_TEST_SUITE_P(Types, Bank_Set_Beside_Another_User, ::testing::Values(3, 6),
                         [](const auto& info) { return "type_" + std::to_string(info.param); });

// The names a write of the set gives its temporaries and its record.
bool is_writers_own(const QString& name) {
    static const QRegularExpression own(
        QStringLiteral("^\\.((bank[12]?\\.bin|set-record)\\.new-[0-9a-f]{16}|set-record)$"));
    return own.match(name).hasMatch();
}

// The folder as its readers see it: without the writer's temporaries and record.
Snapshot visible(const QString& bin) {
    Snapshot files = snapshot(bin);
    std::erase_if(files, [](const auto& entry) { return is_writers_own(entry.first); });
    return files;
}

// Whether `now` holds, file by file, the old or the new file of the set, and the rest as
// it was.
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

// The step at which the child kills itself, and how many it has done.
int kill_at_step = 0;
int steps_done = 0;

void count_step(const char*) {
    if (++steps_done == kill_at_step)
        std::raise(SIGKILL);
}

struct Kill_Case {
    int type;
    bool flock; // else the file system gives no flock
};

// Runs `body` in a child, as on a file system without flock unless `flock`.
template <class Body> test_support::Child_End run_writer(bool flock, Body body) {
    return test_support::run_in_child([&]() -> std::string {
        if (!flock && !test_support::without_flock())
            return "flock cannot be taken away";
        return body();
    });
}

class Bank_Set_Kill : public ::testing::TestWithParam<Kill_Case> {};

// The writer is killed after each of its steps in turn, on a fresh copy of the old set each
// time. Without a record in place the folder holds one whole set; with one, each file is the
// old or the new one, and the next update, even one whose compile fails, first completes
// the record, so that the folder holds the whole new set. The next write that succeeds
// leaves nothing over, also where a killed write left its lock file (no flock).
TEST_P(Bank_Set_Kill, AtEveryStepLeavesOneWholeSet) {
    const auto [type, flock] = GetParam();
    bool ran_to_the_end = false;
    int kills = 0;
    int committed = 0;
    for (int step = 1; !ran_to_the_end && step < 200; ++step) {
        SCOPED_TRACE("killed after step " + std::to_string(step));
        Bank_Set_Project project(type, 3);
        ASSERT_TRUE(project.make_old_set());
        const QString project_path = project.path();
        const test_support::Child_End end = run_writer(flock, [&] {
            kill_at_step = step;
            platform::file_set_testing::step_done = count_step;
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
        const bool has_record = QFileInfo::exists(project.bin() + "/.set-record");
        committed += has_record ? 1 : 0;
        const Snapshot seen = visible(project.bin());
        if (has_record)
            EXPECT_TRUE(each_file_old_or_new(seen, project.old_set(), project.new_set()));
        else
            EXPECT_TRUE(seen == project.old_set() || seen == project.new_set());

        ASSERT_TRUE(project.break_network());
        const test_support::Child_End failed =
            run_writer(flock, [&] { return compile_bin(type, project_path); });
        EXPECT_NE(failed.said, "") << "the compile did not fail";
        EXPECT_EQ(snapshot(project.bin()), has_record ? project.new_set() : seen);

        ASSERT_TRUE(project.mend_network());
        const test_support::Child_End next =
            run_writer(flock, [&] { return compile_bin(type, project_path); });
        EXPECT_EQ(next.said, "");
        EXPECT_EQ(snapshot(project.bin()), project.new_set());
        EXPECT_TRUE(project.is_clean());
    }
    EXPECT_TRUE(ran_to_the_end);
    EXPECT_GE(kills, 8) << "fewer steps than the writer has";
    EXPECT_GE(committed, 3) << "no kill after the commit: the roll forward is not shown";
}

std::vector<Kill_Case> kill_cases() {
    std::vector<Kill_Case> cases;
    for (int type = 1; type <= 6; ++type)
        cases.push_back({type, true});
    cases.push_back({2, false});
    cases.push_back({6, false});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Types, Bank_Set_Kill, ::testing::ValuesIn(kill_cases()),
                         [](const auto& info) {
                             return "type_" + std::to_string(info.param.type) +
                                    (info.param.flock ? "" : "_without_flock");
                         });

// The set writer killed at random moments, again and again, while another program works in
// bin: after each kill the folder holds one whole set (the record completes it), and after
// the next update it holds the new set and everything the other program did.
TEST(Bank_Set_Random_Kill, KeepsTheOtherProgramsFilesAndLeavesOneWholeSet) {
    constexpr int type = 2;
    Bank_Set_Project project(type, 40);
    ASSERT_TRUE(project.make_old_set());
    const QString bin = project.bin();
    compiler::Images sets[2];
    sets[0].bank = project.old_set().at("bank.bin");
    sets[0].bank1 = project.old_set().at("bank1.bin");
    sets[0].bank2 = project.old_set().at("bank2.bin");
    sets[1] = compiled(type, project.path());
    const Snapshot banks[2] = {project.old_set(), project.new_set()};

    // The moments are spread over the first few writes, however long one takes here.
    const auto write_started = std::chrono::steady_clock::now();
    ASSERT_FALSE(compiler::Write_Bin_Files(sets[0], project.path()).has_value());
    const auto one_write = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - write_started);

    Program_Beside other(bin, [] { return true; });
    std::mt19937 random(39);
    int killed_while_committed = 0;
    for (int kill = 0; kill < 40; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        const test_support::Running_Child writer = test_support::start_child([&]() -> std::string {
            ::close(started[0]);
            const char byte = 1;
            if (::write(started[1], &byte, 1) != 1)
                return "not started";
            for (int round = 0;; ++round) {
                if (auto error = compiler::Write_Bin_Files(sets[round % 2], project.path()))
                    return error->english_text().toStdString();
            }
        });
        ::close(started[1]);
        char byte = 0;
        ASSERT_EQ(::read(started[0], &byte, 1), 1);
        ::close(started[0]);
        // A moment within the first writes.
        std::this_thread::sleep_for(std::chrono::microseconds(
            std::uniform_int_distribution<long>(0, 4 * one_write.count())(random)));
        ::kill(writer.pid, SIGKILL);
        const test_support::Child_End end = test_support::finish_child(writer);
        ASSERT_TRUE(end.killed) << end.said;

        const QStringList set_names = {"bank.bin", "bank1.bin", "bank2.bin"};
        Snapshot now;
        for (const QString& name : set_names)
            now[name] = test_support::read_file(bin + '/' + name);
        Snapshot old_or_new[2];
        for (int i = 0; i < 2; ++i) {
            for (const QString& name : set_names)
                old_or_new[i][name] = banks[i].at(name);
        }
        if (QFileInfo::exists(bin + "/.set-record")) {
            ++killed_while_committed;
            ASSERT_FALSE(platform::finish_file_set(bin, set_names).has_value());
            for (const QString& name : set_names)
                now[name] = test_support::read_file(bin + '/' + name);
        }
        EXPECT_TRUE(now == old_or_new[0] || now == old_or_new[1]);
    }
    EXPECT_EQ(compile_bin(type, project.path()), "");
    const std::string said = other.stop();
    EXPECT_EQ(check_work_beside(bin, said), "");
    for (const char* name : written_files(type))
        EXPECT_EQ(test_support::read_file(bin + '/' + name), project.new_file(name)) << name;
    Snapshot left = snapshot(bin);
    std::erase_if(left, [](const auto& entry) {
        return entry.first.startsWith("made-") || entry.first == "count.txt";
    });
    Snapshot expected = project.new_set();
    EXPECT_EQ(left, expected);
    EXPECT_TRUE(project.is_clean());
    // How many kills came after a commit depends on the machine's load; the kills at every
    // step (Bank_Set_Kill) show each of those moments for certain.
    RecordProperty("kills_after_the_commit", killed_while_committed);
    RecordProperty("microseconds_per_write", static_cast<int>(one_write.count()));
}

} // namespace
