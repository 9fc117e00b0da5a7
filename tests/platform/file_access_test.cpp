#include "platform/file_access.h"
#include "support/files.h"
#include "support/pipes.h"

#include "support/qt_printers.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <sys/resource.h>

namespace {

using platform::read_regular_file;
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

} // namespace
