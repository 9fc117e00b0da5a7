// Project files whose names differ from the expected ones only in letter case, as a
// project copied from a file system that ignores case may hold them.
#include "compile_helpers.h"
#include "support/files.h"
#include "support/project_xml.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using namespace compiler_test;

// The nodes carry primary addresses 1 to count and two variables each, so networks of different
// counts compile to different images.
std::vector<Test_Node> meters(int count) {
    std::vector<Test_Node> nodes;
    for (int i = 0; i < count; ++i)
        nodes.push_back(node({{"ID_Primary", QString::number(i + 1)}}, {variable(), variable()}));
    return nodes;
}

// A bank that a converter type does not produce counts as empty, so one comparison serves every
// type whichever banks it fills.
QByteArray all_bytes(const compiler::Images& images) {
    return images.bank.value_or("") + images.bank1.value_or("") + images.bank2.value_or("");
}

TEST(Project_File_Case, NetworkUnderAnUpperCaseNameIsCompiled) {
    for (int type : {1, 3, 4, 6}) {
        SCOPED_TRACE(type);
        Project_Folder exact;
        ASSERT_TRUE(exact.write_mbus(mbus_xml(meters(3))));
        Project_Folder copied;
        ASSERT_TRUE(copied.write_file("M_BUS.XML", mbus_xml(meters(3))));
        // Both folders hold the same three meters, so the file name is the only thing that could
        // make the images differ.
        const compiler::Images expected = compiled(type, exact.path());
        const compiler::Images images = compiled(type, copied.path());
        EXPECT_EQ(images.bank, expected.bank);
        EXPECT_EQ(images.bank1, expected.bank1);
        EXPECT_EQ(images.bank2, expected.bank2);
        // Not an empty network.
        EXPECT_NE(all_bytes(images), all_bytes(compiled(type, Project_Folder().path())));
    }
}

TEST(Project_File_Case, TwoCandidatesStopTheCompileNamingBoth) {
    Project_Folder project;
    ASSERT_TRUE(project.write_file("M_BUS.XML", mbus_xml(meters(1))));
    // The two files can stand side by side only on a file system that tells letter case apart.
    // Elsewhere this write would replace the first file and leave no choice to report.
    ASSERT_TRUE(project.write_file("m_bus.xml", mbus_xml(meters(2))));
    const platform::File_Error error = compile_error(3, project.path());
    EXPECT_EQ(error.english_text(),
              "File " + project.path() +
                  "/M_Bus.xml: the project holds M_BUS.XML and m_bus.xml, whose "
                  "names differ from it only in letter case; keep one of them");
    // The exact name settles it.
    ASSERT_TRUE(project.write_mbus(mbus_xml(meters(3))));
    // The reference has three meters, while the two candidates hold one and two, so reading either
    // candidate would give another bank.
    Project_Folder exact;
    ASSERT_TRUE(exact.write_mbus(mbus_xml(meters(3))));
    EXPECT_EQ(compiled(3, project.path()).bank, compiled(3, exact.path()).bank);
}

} // namespace
