#include "platform/file_access.h"
#include "platform/process_setup.h"
#include "support/capabilities.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/pipes.h"

#include "support/qt_printers.h"
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <ostream>
#include <sys/file.h>
#include <sys/resource.h>

namespace {

using platform::read_regular_file;
using test_support::entries;
using test_support::read_file;
using test_support::write_file;

struct Read_Case {
    const char* name;
    const char* made; // "file", "folder", "fifo" or "none"
    qint64 size;      // of a file
    qint64 max_bytes;
    const char* refusal; // the error's message; nullptr when the file is read
};

std::ostream& operator<<(std::ostream& out, const Read_Case& c) {
    return out << c.name;
}

// clang-format off
const Read_Case read_cases[] = {
    {"empty_file",      "file",   0,    16, nullptr},
    {"at_the_cap",      "file",   16,   16, nullptr},
    {"over_the_cap",    "file",   17,   16, "the file is larger than 16 bytes, the most that is read of it"},
    {"far_over_the_cap","file",   5000, 16, "the file is larger than 16 bytes, the most that is read of it"},
    {"folder",          "folder", 0,    16, "not a regular file"},
    {"pipe",            "fifo",   0,    16, "not a regular file"},
    {"missing",         "none",   0,    16, "No such file or directory"},
};
// clang-format on

class Read_Regular_File : public ::testing::TestWithParam<Read_Case> {};

TEST_P(Read_Regular_File, ReadsOnlyARegularFileUnderTheCap) {
    const Read_Case& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("data");
    const QByteArray content(static_cast<qsizetype>(c.size), 'k');
    const std::string made = c.made;
    if (made == "file") {
        ASSERT_TRUE(write_file(path, content));
    } else if (made == "folder") {
        ASSERT_TRUE(QDir(dir.path()).mkdir("data"));
    } else if (made == "fifo") {
        ASSERT_TRUE(test_support::make_fifo(path));
    }

    QByteArray bytes = "left from before";
    bool blocked = false;
    const auto error = test_support::run_beside_fifo(
        path, [&] { return read_regular_file(path, c.max_bytes, bytes); }, blocked);
    EXPECT_FALSE(blocked) << "the read waited for a writer";
    if (!c.refusal) {
        EXPECT_FALSE(error.has_value()) << error->english_text().toStdString();
        EXPECT_EQ(bytes, content);
        return;
    }
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->english_text(), "File " + path + ": " + c.refusal);
    EXPECT_TRUE(bytes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, Read_Regular_File, ::testing::ValuesIn(read_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Read_Regular_File_Device, IsRefused) {
    QByteArray bytes;
    const auto error = read_regular_file("/dev/zero", 16, bytes);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->message.english(), QStringLiteral("not a regular file"));
    EXPECT_FALSE(platform::is_regular_file("/dev/zero"));
}

TEST(Set_Aside_File, TakesTheNextFreeNameAndNeverReplacesOne) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Kombra.xml");
    ASSERT_TRUE(write_file(dir.filePath("Kombra.xml.bad"), "kept first"));
    ASSERT_TRUE(write_file(dir.filePath("Kombra.xml.bad2"), "kept third"));
    const char* const generations[] = {"one", "two", "three"};
    const char* const expected_names[] = {"Kombra.xml.bad1", "Kombra.xml.bad3", "Kombra.xml.bad4"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(write_file(path, generations[i]));
        QString kept_as;
        const auto error = platform::set_aside_file(path, &kept_as);
        ASSERT_FALSE(error.has_value()) << error->english_text().toStdString();
        EXPECT_EQ(kept_as, dir.filePath(expected_names[i]));
        EXPECT_FALSE(QFileInfo::exists(path));
    }
    EXPECT_EQ(read_file(dir.filePath("Kombra.xml.bad")), "kept first");
    EXPECT_EQ(read_file(dir.filePath("Kombra.xml.bad1")), "one");
    EXPECT_EQ(read_file(dir.filePath("Kombra.xml.bad2")), "kept third");
    EXPECT_EQ(read_file(dir.filePath("Kombra.xml.bad3")), "two");
    EXPECT_EQ(read_file(dir.filePath("Kombra.xml.bad4")), "three");
}

// A language table of a test: the texts it sets, nothing for the others.
class Table final : public platform::Texts {
public:
    QString text(int number) const override { return texts.value(number); }
    QHash<int, QString> texts;
};

// The number of the own text with these English words.
int number_of(QStringView english) {
    for (const platform::Own_Text_Entry& entry : platform::own_texts) {
        if (QStringView(entry.english.data(), qsizetype(entry.english.size())) == english)
            return entry.number;
    }
    return -1;
}

// A file that cannot be set aside (its folder is read-only to the user) says why in the
// system's words, which a language file translates, and stays where and as it was.
TEST(Set_Aside_File, RefusedSaysTheCauseAndKeepsTheFile) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("PROJECTS");
    ASSERT_TRUE(QDir(dir.path()).mkdir("PROJECTS"));
    const QString path = folder + "/M_Bus.xml";
    ASSERT_TRUE(write_file(path, "<damaged"));
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                  QFileDevice::ReadGroup | QFileDevice::ExeGroup));
    std::optional<platform::File_Error> error;
    {
        // As a user who may not write the folder; root may write any folder.
        const test_support::Without_Capabilities user({CAP_DAC_OVERRIDE, CAP_FOWNER});
        QString kept_as;
        error = platform::set_aside_file(path, &kept_as);
        EXPECT_TRUE(kept_as.isEmpty());
    }
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->english_text(),
              "File " + path + ": cannot rename it to M_Bus.xml.bad: Permission denied");
    Table german;
    german.texts[number_of(u"cannot rename it to %1: %2")] =
        "kann nicht in %1 umbenannt werden: %2";
    german.texts[number_of(u"Permission denied")] = "Keine Berechtigung";
    EXPECT_EQ(error->text(german),
              "File " + path +
                  ": kann nicht in M_Bus.xml.bad umbenannt werden: Keine Berechtigung");
    EXPECT_EQ(read_file(path), "<damaged");
    EXPECT_EQ(entries(folder), QStringList{"M_Bus.xml"});
}

// A read that fails once the file is open (here /proc/self/mem, a regular file whose first
// page cannot be read) tells the system's cause through the own texts.
TEST(Read_Regular_File_Failure, TellsTheCauseInTheSystemsWords) {
    QByteArray bytes = "left from before";
    const auto error = read_regular_file("/proc/self/mem", 4096, bytes);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->english_text(), "File /proc/self/mem: Input/output error");
    Table german;
    german.texts[number_of(u"Input/output error")] = "Ein-/Ausgabefehler";
    EXPECT_EQ(error->text(german), "File /proc/self/mem: Ein-/Ausgabefehler");
    EXPECT_TRUE(bytes.isEmpty());
}

TEST(Set_Aside_File, MissingFileIsNothingToKeep) {
    QTemporaryDir dir;
    QString kept_as;
    EXPECT_FALSE(platform::set_aside_file(dir.filePath("none.xml"), &kept_as).has_value());
    EXPECT_TRUE(kept_as.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(File_Too_Large, NamesTheCapInItsUnit) {
    EXPECT_EQ(platform::file_too_large("f", 32 * 1024 * 1024).english_text(),
              "File f: the file is larger than 32 MiB (33554432 bytes), the most that is read of "
              "it");
    EXPECT_EQ(platform::file_too_large("f", 4096).english_text(),
              "File f: the file is larger than 4 KiB (4096 bytes), the most that is read of it");
    EXPECT_EQ(platform::file_too_large("f", 1000).english_text(),
              "File f: the file is larger than 1000 bytes, the most that is read of it");
}

// While it lives, a file of this process can grow to `bytes` only; a write past it fails
// with EFBIG, as a device that is full after so many bytes.
class File_Size_Limit {
public:
    explicit File_Size_Limit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        set_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~File_Size_Limit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }
    bool set() const { return set_; }

private:
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
    bool set_ = false;
};

struct Save_Failure_Case {
    const char* name;
    const char* made;    // "file" (the old file), "read-only" (the same, mode 444), "folder"
                         // in its place, or "none"
    const char* path;    // under the test folder
    rlim_t size_limit;   // 0: none
    const char* message; // the system's words for the cause
};

std::ostream& operator<<(std::ostream& out, const Save_Failure_Case& c) {
    return out << c.name;
}

// clang-format off
const Save_Failure_Case save_failure_cases[] = {
    {"full_after_1000_bytes", "file",   "data.xml",        1000, "File too large"},
    {"read_only_file",        "read-only", "data.xml",     0,    "Permission denied"},
    {"folder_missing",        "none",   "no/such/data.xml", 0,   "No such file or directory"},
    {"folder_in_its_place",   "folder", "data.xml",        0,    "Is a directory"},
};
// clang-format on

class Save_Failure : public ::testing::TestWithParam<Save_Failure_Case> {};

// The save tells the cause in the system's words, and the old file stays byte for byte,
// with no temporary file left beside it.
TEST_P(Save_Failure, TellsTheCauseAndKeepsTheOldFile) {
    const Save_Failure_Case& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(c.path);
    const QByteArray old = "<Old>kept byte for byte</Old>";
    const std::string made = c.made;
    if (made == "file" || made == "read-only") {
        ASSERT_TRUE(write_file(path, old));
    } else if (made == "folder") {
        ASSERT_TRUE(QDir(dir.path()).mkdir(c.path));
    }
    // Refused also when root saves, whom the system would let write it.
    if (made == "read-only") {
        ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                    QFileDevice::ReadOther));
    }
    const QStringList before =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    std::optional<platform::File_Error> error;
    {
        std::optional<File_Size_Limit> limit;
        if (c.size_limit > 0) {
            limit.emplace(c.size_limit);
            ASSERT_TRUE(limit->set());
        }
        error = platform::save_whole_file(path, QByteArray(4096, 'n'));
    }
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->english_text(), "File " + path + ": " + c.message);
    if (made == "file" || made == "read-only") {
        EXPECT_EQ(read_file(path), old);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              before);
}

INSTANTIATE_TEST_SUITE_P(Table, Save_Failure, ::testing::ValuesIn(save_failure_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Save_Whole_File, ReplacesTheFileALinkNamesAndKeepsTheLink) {
    QTemporaryDir dir;
    const QString target = dir.filePath("real.xml");
    const QString link = dir.filePath("link.xml");
    ASSERT_TRUE(write_file(target, "<Old/>"));
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_FALSE(platform::save_whole_file(link, "<New/>").has_value());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(read_file(target), "<New/>");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"link.xml", "real.xml"}));
}

// A program started as the system's programs start, under a file-size limit: the save
// fails in the system's words instead of ending the program, and leaves the old file as
// it was, with nothing beside it.
TEST(Save_Whole_File, UnderAFileSizeLimitOfAStartedProgramSaysFileTooLarge) {
    QTemporaryDir dir;
    const QString path = dir.filePath("M_Bus.xml");
    const QByteArray old(3000, 'o');
    ASSERT_TRUE(write_file(path, old));
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "written without a name" : "written under a temporary name");
        const test_support::Child_End end = test_support::run_in_child([&]() -> std::string {
            platform::prepare_process();
            platform::file_access_testing::without_unnamed_files = !unnamed;
            rlimit limit{};
            if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
                return "no limit";
            limit.rlim_cur = 1000;
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return "no limit";
            const auto error = platform::save_whole_file(path, QByteArray(4096, 'n'));
            return error ? error->english_text().toStdString() : "saved";
        });
        EXPECT_EQ(end.exit_code, 0) << "ended by a signal";
        EXPECT_EQ(end.said, ("File " + path + ": File too large").toStdString());
        EXPECT_EQ(read_file(path), old);
        EXPECT_EQ(entries(dir.path()), QStringList{"M_Bus.xml"});
    }
}

// The step at which a child kills itself, and how many it has done.
int kill_at_step = 0;
int steps_done = 0;

void count_step(const char*) {
    if (++steps_done == kill_at_step)
        std::raise(SIGKILL);
}

class Save_Kill : public ::testing::TestWithParam<bool> {};

// The save is killed after each of its steps in turn: the file is then the whole old one
// or the whole new one, and the next save leaves nothing beside it, also where the file
// system writes a temporary file under a name from the start.
TEST_P(Save_Kill, AtEveryStepLeavesOneWholeFileAndTheNextSaveNoTemporary) {
    const bool unnamed = GetParam();
    const QByteArray old = "<Old>" + QByteArray(5000, 'o') + "</Old>";
    const QByteArray now = "<New>" + QByteArray(7000, 'n') + "</New>";
    bool ran_to_the_end = false;
    int kills = 0;
    int leftovers = 0;
    for (int step = 1; !ran_to_the_end && step < 20; ++step) {
        SCOPED_TRACE("killed after step " + std::to_string(step));
        QTemporaryDir dir;
        const QString path = dir.filePath("M_Bus.xml");
        ASSERT_TRUE(write_file(path, old));
        const test_support::Child_End end = test_support::run_in_child([&]() -> std::string {
            kill_at_step = step;
            platform::file_access_testing::step_done = count_step;
            platform::file_access_testing::without_unnamed_files = !unnamed;
            const auto error = platform::save_whole_file(path, now);
            return error ? error->english_text().toStdString() : std::string();
        });
        if (!end.killed) {
            ran_to_the_end = true;
            EXPECT_EQ(end.exit_code, 0);
            EXPECT_EQ(end.said, "");
            EXPECT_EQ(read_file(path), now);
            EXPECT_EQ(entries(dir.path()), QStringList{"M_Bus.xml"});
            continue;
        }
        ++kills;
        const QByteArray found = read_file(path);
        EXPECT_TRUE(found == old || found == now);
        if (entries(dir.path()).size() > 1)
            ++leftovers;
        ASSERT_FALSE(platform::save_whole_file(path, "<Next/>").has_value());
        EXPECT_EQ(read_file(path), "<Next/>");
        EXPECT_EQ(entries(dir.path()), QStringList{"M_Bus.xml"});
    }
    EXPECT_TRUE(ran_to_the_end);
    EXPECT_GE(kills, 3) << "fewer steps than the save has";
    // A file written without a name is left over only once linked in; under a name, from
    // its making to its rename.
    EXPECT_EQ(leftovers, unnamed ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Ways, Save_Kill, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "without_a_name" : "under_a_temporary_name");
});

// A second save of the same file while the first is at each of its steps: both end
// well, and the second leaves the first one's temporary file alone.
struct Nested_Save {
    const char* at_step = nullptr;
    QString path;
    bool done = false;
    std::optional<platform::File_Error> error;
};
Nested_Save nested;

void save_again_at_step(const char* step) {
    if (nested.done || std::string(step) != nested.at_step)
        return;
    nested.done = true;
    nested.error = platform::save_whole_file(nested.path, "<Second/>");
}

TEST(Save_Whole_File, ASecondSaveLeavesTheTemporaryOfARunningOneAlone) {
    for (const bool unnamed : {true, false}) {
        for (const char* step : {"file made", "file written", "file linked"}) {
            if (!unnamed && std::string(step) == "file linked")
                continue;
            SCOPED_TRACE(std::string(unnamed ? "without a name, " : "under a name, ") + step);
            QTemporaryDir dir;
            nested = {.at_step = step, .path = dir.filePath("ParGen.xml")};
            ASSERT_TRUE(write_file(nested.path, "<Old/>"));
            platform::file_access_testing::without_unnamed_files = !unnamed;
            platform::file_access_testing::step_done = save_again_at_step;
            const auto error = platform::save_whole_file(nested.path, "<First/>");
            platform::file_access_testing::step_done = nullptr;
            platform::file_access_testing::without_unnamed_files = false;
            EXPECT_TRUE(nested.done);
            EXPECT_FALSE(nested.error.has_value()) << nested.error->english_text().toStdString();
            EXPECT_FALSE(error.has_value()) << error->english_text().toStdString();
            EXPECT_EQ(read_file(nested.path), "<First/>");
            EXPECT_EQ(entries(dir.path()), QStringList{"ParGen.xml"});
        }
    }
}

// Only what a save of the file itself leaves, in exactly its pattern, and no longer held
// by a running save, is removed before the next save of it.
TEST(Save_Whole_File, RemovesOnlyItsOwnAbandonedTemporaries) {
    QTemporaryDir dir;
    const QString path = dir.filePath("M_Bus.xml");
    ASSERT_TRUE(write_file(path, "<Old/>"));
    const QStringList kept = {
        "M_Bus.xml.14jyjwk",                   // a name of the user's
        "M_Bus.xml.bak",                       //
        ".M_Bus.xml.saving-0123456789abcdeg",  // not hexadecimal
        ".M_Bus.xml.saving-0123456789abcde",   // too short
        ".M_Bus.xml.saving-0123456789abcdef0", // too long
        ".M_Bus.xml.saving-0123456789ABCDEF",  // in capitals
        ".ParGen.xml.saving-0123456789abcdef", // another file's
        ".M_Bus.xml.saving-00000000000000ff",  // held by a running save
    };
    for (const QString& name : kept)
        ASSERT_TRUE(write_file(dir.filePath(name), name.toUtf8()));
    ASSERT_TRUE(QDir(dir.path()).mkdir(".M_Bus.xml.saving-0000000000000abc")); // a folder
    ASSERT_TRUE(write_file(dir.filePath(".M_Bus.xml.saving-0123456789abcdef"), "abandoned"));
    const int held =
        ::open(QFile::encodeName(dir.filePath(kept.back())).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ASSERT_FALSE(platform::save_whole_file(path, "<New/>").has_value());
    ::close(held);
    QStringList expected = kept;
    expected << "M_Bus.xml"
             << ".M_Bus.xml.saving-0000000000000abc";
    expected.sort();
    QStringList found = entries(dir.path());
    found.sort();
    EXPECT_EQ(found, expected);
    for (const QString& name : kept)
        EXPECT_EQ(read_file(dir.filePath(name)), name.toUtf8());
}

} // namespace
