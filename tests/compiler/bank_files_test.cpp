// The bank files in the project's bin folder.
#include "compile_helpers.h"
#include "compiler/bank_files.h"
#include "support/files.h"
#include "support/project_xml.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using namespace compiler_test;

// Checks what Compile_Bin and Write_Bin_Files leave in a project's bin folder. The tests fill a
// Project_Folder with XML, run the compile on it and read the bank files back. Expected bytes come
// from compiled(), which gives the images for the same type and project, or from fixed sizes and
// marker texts. Both calls return an optional error, so an empty result means success. Tests that
// expect a refusal also check that the earlier contents are still there.
const Attributes Line = Required_Items;

// Node i gets ID_Primary i + 1, so addresses run from 1 to count without duplicates. Each node
// carries two variables: meters(2) gives two nodes and four variables, and the CANopen size below
// relies on that.
std::vector<Test_Node> meters(int count) {
    std::vector<Test_Node> nodes;
    for (int i = 0; i < count; ++i)
        nodes.push_back(node({{"ID_Primary", QString::number(i + 1)}}, {variable(), variable()}));
    return nodes;
}

// ASSERT_TRUE needs a function that returns void, so a failure is recorded here rather than
// returned. A second call on the same project replaces its network and leaves bin alone.
void write_project(const Project_Folder& project, int meter_count) {
    ASSERT_TRUE(project.write_pargen(pargen_xml(Line)));
    ASSERT_TRUE(project.write_mbus(mbus_xml(meters(meter_count))));
}

TEST(Bank_Files, BinFolderIsCreatedForAnOpenedProject) {
    Project_Folder project;
    write_project(project, 3);
    // Without this the test could pass on a folder that was already there.
    ASSERT_FALSE(QFileInfo::exists(project.path() + "/bin"));
    const compiler::Images images = compiled(2, project.path());
    ASSERT_FALSE(compiler::Compile_Bin(2, project.path(), false).has_value());
    // The image is an optional, and an unset one equals no byte array, so a missing image fails
    // here even if the file reads as empty.
    EXPECT_EQ(test_support::read_file(project.bin("bank.bin")), images.bank);
    EXPECT_EQ(test_support::read_file(project.bin("bank1.bin")), images.bank1);
    EXPECT_EQ(test_support::read_file(project.bin("bank2.bin")), images.bank2);
    EXPECT_EQ(QDir(project.path() + "/bin").entryList(QDir::Files).size(), 3);
}

TEST(Bank_Files, FilesTheTypeDoesNotWriteStayAsTheyWere) {
    Project_Folder project;
    write_project(project, 1);
    ASSERT_TRUE(QDir(project.path()).mkpath("bin"));
    // A text that no compile produces: if type 4 wrote bank.bin, the comparison below would show
    // it.
    ASSERT_TRUE(test_support::write_file(project.bin("bank.bin"), "from a type 3 compile"));
    ASSERT_FALSE(compiler::Compile_Bin(4, project.path(), false).has_value());
    EXPECT_EQ(test_support::read_file(project.bin("bank.bin")), "from a type 3 compile");
    EXPECT_EQ(test_support::read_file(project.bin("bank1.bin")).size(), 3072);
    EXPECT_EQ(test_support::read_file(project.bin("bank2.bin")), compiled(4, project.path()).bank2);

    // The type 4 compile left a bank2.bin. With it removed, the file can only exist again if type
    // 1 writes it.
    ASSERT_TRUE(QFile::remove(project.bin("bank2.bin")));
    ASSERT_FALSE(compiler::Compile_Bin(1, project.path(), false).has_value());
    EXPECT_FALSE(QFileInfo::exists(project.bin("bank2.bin")));
    EXPECT_EQ(test_support::read_file(project.bin("bank1.bin")).size(), 3072);
}

TEST(Bank_Files, CANopenModelWritesItsBlockAndTablesAndItsNodeImage) {
    Project_Folder project;
    // No ParGen.xml is written here, and type 6 must compile without it.
    ASSERT_TRUE(project.write_mbus(mbus_xml(meters(2))));
    ASSERT_TRUE(QDir(project.path()).mkpath("bin"));
    ASSERT_TRUE(test_support::write_file(project.bin("bank.bin"), "from a type 2 compile"));
    ASSERT_FALSE(compiler::Compile_Bin(6, project.path(), false).has_value());
    EXPECT_EQ(test_support::read_file(project.bin("bank.bin")), "from a type 2 compile");
    // 2048 bytes of block and 1792 entries of 32 bytes.
    EXPECT_EQ(test_support::read_file(project.bin("bank1.bin")).size(), 59392);
    // Marker and header (13), two 29-byte nodes, four 26-byte variables, no trailer.
    EXPECT_EQ(test_support::read_file(project.bin("bank2.bin")).size(), 13 + 2 * 29 + 4 * 26);
}

TEST(Bank_Files, KeyFileIsReadableByItsOwnerOnly) {
    const auto owner_only = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    for (int type : {4, 5}) {
        Project_Folder project;
        write_project(project, 1);
        ASSERT_TRUE(QDir(project.path()).mkpath("bin"));
        // An earlier file readable by everyone does not pass its permissions on.
        ASSERT_TRUE(test_support::write_file(project.bin("bank1.bin"), "old"));
        // Set explicitly, because the mode of a newly made file depends on the process's umask.
        ASSERT_TRUE(QFile::setPermissions(project.bin("bank1.bin"), owner_only |
                                                                        QFileDevice::ReadGroup |
                                                                        QFileDevice::ReadOther));
        ASSERT_FALSE(compiler::Compile_Bin(type, project.path(), false).has_value());
        const QFileDevice::Permissions p = QFileInfo(project.bin("bank1.bin")).permissions();
        // Tests the group and other bits by mask instead of comparing with owner_only, since Qt
        // also reports the current user's rights in the same flags.
        EXPECT_FALSE(p & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther))
            << type;
        EXPECT_TRUE(p & QFileDevice::ReadOwner);
        // Shows that the three bytes of "old" were really replaced, so the permissions above
        // belong to the new file.
        EXPECT_EQ(test_support::read_file(project.bin("bank1.bin")).size(), 3072);
    }
}

TEST(Bank_Files, ASmallerProjectWritesShorterFiles) {
    Project_Folder project;
    write_project(project, 20);
    ASSERT_FALSE(compiler::Compile_Bin(3, project.path(), false).has_value());
    const QByteArray long_bank = test_support::read_file(project.bin("bank.bin"));
    write_project(project, 1);
    ASSERT_FALSE(compiler::Compile_Bin(3, project.path(), false).has_value());
    const compiler::Images images = compiled(3, project.path());
    // Guards the test itself: only if the second image is shorter could a tail of the first one
    // remain in the file.
    EXPECT_LT(images.bank->size(), long_bank.size());
    EXPECT_EQ(test_support::read_file(project.bin("bank.bin")), images.bank);
    EXPECT_EQ(test_support::read_file(project.bin("bank2.bin")), images.bank2);
}

TEST(Bank_Files, BinThatIsAFileIsAnError) {
    Project_Folder project;
    write_project(project, 1);
    ASSERT_TRUE(test_support::write_file(project.path() + "/bin", "not a folder"));
    const auto error = compiler::Compile_Bin(1, project.path(), false);
    ASSERT_TRUE(error.has_value());
    // The error names the folder path, not one of the bank files meant for it.
    EXPECT_EQ(error->file, project.path() + "/bin");
    EXPECT_EQ(test_support::read_file(project.path() + "/bin"), "not a folder");
}

TEST(Bank_Files, NoFileIsReplacedWhenOneCannotBeWritten) {
    Project_Folder project;
    write_project(project, 1);
    // The blocked name is the last of the three, so replacing the files one by one in name order
    // would already have changed the other two. mkpath also creates bin itself.
    ASSERT_TRUE(QDir(project.path()).mkpath("bin/bank2.bin")); // a folder in the file's place
    ASSERT_TRUE(test_support::write_file(project.bin("bank.bin"), "old bank"));
    ASSERT_TRUE(test_support::write_file(project.bin("bank1.bin"), "old bank1"));
    const auto error = compiler::Compile_Bin(2, project.path(), false);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->file, project.bin("bank2.bin"));
    EXPECT_EQ(test_support::read_file(project.bin("bank.bin")), "old bank");
    EXPECT_EQ(test_support::read_file(project.bin("bank1.bin")), "old bank1");
    // No temporary file is left behind.
    EXPECT_EQ(
        QDir(project.path() + "/bin").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 3);
}

// A read-only bank file, or a read-only bin folder, is refused in the system's words, also
// when root writes (whom the system would let replace it), and nothing is replaced.
TEST(Bank_Files, ReadOnlyFileOrFolderIsRefused) {
    // The execute bit is there for the bin case: without it the folder could not be entered, and
    // the files in it could not be looked up.
    const auto read_only = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                           QFileDevice::ReadOther;
    for (const char* refused : {"bin/bank1.bin", "bin"}) {
        SCOPED_TRACE(refused);
        Project_Folder project;
        write_project(project, 1);
        ASSERT_TRUE(QDir(project.path()).mkpath("bin"));
        // Each file holds its own name, so a replaced or swapped file shows up in the comparison
        // below.
        for (const char* name : {"bank.bin", "bank1.bin", "bank2.bin"})
            ASSERT_TRUE(test_support::write_file(project.bin(name), name));
        const QString path = project.path() + "/" + refused;
        ASSERT_TRUE(QFile::setPermissions(path, read_only));
        const auto error = compiler::Compile_Bin(3, project.path(), false);
        // Write permission comes back before the result is checked, so a failed assertion cannot
        // leave the path read-only.
        ASSERT_TRUE(QFile::setPermissions(path, read_only | QFileDevice::WriteOwner));
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->english_text(), "File " + path + ": Permission denied");
        for (const char* name : {"bank.bin", "bank1.bin", "bank2.bin"})
            EXPECT_EQ(test_support::read_file(project.bin(name)), name);
        // Hidden entries are listed too, so a temporary left beside bin would show. QDir sorts by
        // name ignoring case, which puts bin before M_Bus.xml.
        EXPECT_EQ(
            QDir(project.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            (QStringList{"bin", "M_Bus.xml", "ParGen.xml"}));
    }
}

// Calls the writer directly, with no XML in the project. bank1 stays unset, which must mean no
// file at all rather than an empty one.
TEST(Bank_Files, WriteTakesTheImagesAsGiven) {
    Project_Folder project;
    compiler::Images images;
    images.bank = QByteArray("A");
    images.bank2 = QByteArray(70000, 'C');
    ASSERT_FALSE(compiler::Write_Bin_Files(images, project.path()).has_value());
    EXPECT_EQ(test_support::read_file(project.bin("bank.bin")), "A");
    EXPECT_FALSE(QFileInfo::exists(project.bin("bank1.bin")));
    EXPECT_EQ(test_support::read_file(project.bin("bank2.bin")), QByteArray(70000, 'C'));
}

} // namespace
