#include "fast_profile.h"
#include "support/pipes.h"
#include "updater/compare_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

using updater::Compare_File;
using updater_test::random_bytes;
using updater_test::write_file;

struct Compare_Case {
    const char* name;
    std::optional<QByteArray> written; // nullopt: no such file
    std::optional<QByteArray> read_back;
    bool equal;
};

std::vector<Compare_Case> compare_cases() {
    const QByteArray image = random_bytes(450, 7); // three chunks of 200 and a rest
    QByteArray last_differs = image;
    last_differs[449] = char(last_differs[449] ^ 0x01);
    QByteArray third_chunk_differs = image;
    third_chunk_differs[401] = char(third_chunk_differs[401] ^ 0x80);
    return {
        {"same", image, image, true},
        {"read_back_covers_whole_blocks", image, image + QByteArray(62, '\0'), true},
        {"last_byte_differs", image, last_differs, false},
        {"differs_in_third_chunk", image, third_chunk_differs, false},
        {"read_back_short_by_one", image, image.left(449), false},
        {"read_back_empty", image, QByteArray(), false},
        {"read_back_missing", image, std::nullopt, false},
        {"written_missing", std::nullopt, image, false},
        {"both_empty", QByteArray(), QByteArray(), true},
    };
}

class Compare_File_Table : public ::testing::TestWithParam<Compare_Case> {};

TEST_P(Compare_File_Table, ComparesTheWrittenLengthAndDeletesTheReadBack) {
    const Compare_Case& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString written = dir.filePath("image.bin");
    const QString read_back = dir.filePath("USB2024.b79");
    if (c.written) {
        ASSERT_TRUE(write_file(written, *c.written));
    }
    if (c.read_back) {
        ASSERT_TRUE(write_file(read_back, *c.read_back));
    }
    EXPECT_EQ(Compare_File(written, read_back), c.equal);
    EXPECT_FALSE(QFile::exists(read_back));
    EXPECT_EQ(QFile::exists(written), c.written.has_value()); // the image stays
}

INSTANTIATE_TEST_SUITE_P(Table, Compare_File_Table, ::testing::ValuesIn(compare_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The image may be swapped for a pipe after it was written; the comparison then fails
// at once rather than waiting for a writer.
TEST(Compare_File_Pipe, WrittenFileThatIsAPipeIsNoMatch) {
    QTemporaryDir dir;
    const QString written = dir.filePath("image.bin");
    const QString read_back = dir.filePath("USB2024.b79");
    ASSERT_TRUE(test_support::make_fifo(written));
    ASSERT_TRUE(write_file(read_back, random_bytes(128, 8)));
    bool blocked = false;
    EXPECT_FALSE(test_support::run_beside_fifo(
        written, [&] { return Compare_File(written, read_back); }, blocked));
    EXPECT_FALSE(blocked) << "the comparison waited for a writer";
    EXPECT_FALSE(QFile::exists(read_back));
}

} // namespace
