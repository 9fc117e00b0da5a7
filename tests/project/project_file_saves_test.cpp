// The project files' writers: a read-only file is not replaced, and a file found under a
// name in another letter case is replaced by one under the exact name.
#include "project/canopen_files.h"
#include "project/network_file.h"
#include "project/pargen_file.h"
#include "support/files.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

using test_support::read_file;
using test_support::write_file;
using Writer = std::function<std::optional<platform::File_Error>(const QString& path)>;

// Each name mixes upper and lower case, so that its toUpper() and toLower() forms both differ from
// it; the tests below depend on this.
struct Writer_Case {
    const char* name; // of the file
    Writer write;
};

// Content that differs from what the writers produce, so comparing with it tells a file left alone
// from one written again.
const QByteArray Old = "<Old>kept byte for byte</Old>";

std::vector<Writer_Case> writers(const QString& folder) {
    // Captured by value below, since the lambda runs after this function has returned.
    const QString other = QDir(folder).filePath("other.xml");
    return {
        {"M_Bus.xml", [](const QString& path) { return project::write_network(path, {}, 4); }},
        {"M_Bus.xml",
         [other](const QString& path) {
             // The import: a network from another file.
             if (!write_file(other, "<M-Bus_Network><Nodo Descrizione=\"B\"/></M-Bus_Network>"))
                 return std::optional(platform::File_Error{
                     .message = platform::Message::verbatim("no file to import")});
             // A failure to prepare the source comes back as an error with its own text, so the
             // test of the read-only file cannot take it for the expected refusal.
             return project::import_network(other, path, 3);
         }},
        {"ParGen.xml", [](const QString& path) { return project::write_pargen(path, {}, 3); }},
        {"PDO_CANopen.xml",
         [](const QString& path) {
             return project::write_access_file(project::Access_File::PDO, {}, path);
         }},
        {"SDO_Server_CANopen.xml",
         [](const QString& path) {
             return project::write_access_file(project::Access_File::SDO_Server, {}, path);
         }},
    };
}

// Lists what a save left in the folder. Hidden files count too, and other.xml is dropped because
// the import case leaves it behind for the cases after it.
QStringList xml_files(const QString& folder) {
    QStringList names = QDir(folder).entryList({"*.xml", "*.XML"}, QDir::Files | QDir::Hidden);
    names.removeAll("other.xml");
    return names;
}

// Read-only under its own name or under another case, the file stays as it was, also
// when root saves (whom the system would let replace it).
TEST(Project_File_Saves, ReadOnlyFileIsNotReplaced) {
    for (const bool other_case : {false, true}) {
        QTemporaryDir dir;
        for (const Writer_Case& w : writers(dir.path())) {
            const QString exact = dir.filePath(w.name);
            // For example M_Bus.xml lies on disk as M_BUS.XML, while the writer is still asked for
            // M_Bus.xml.
            const QString on_disk = other_case ? dir.filePath(QString(w.name).toUpper()) : exact;
            SCOPED_TRACE(on_disk.toStdString());
            ASSERT_TRUE(write_file(on_disk, Old));
            ASSERT_TRUE(QFile::setPermissions(
                on_disk, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
            const auto error = w.write(exact);
            ASSERT_TRUE(error.has_value());
            // The error names the file found on disk, not the path asked for; under another case
            // the two differ.
            EXPECT_EQ(error->english_text(), "File " + on_disk + ": Permission denied");
            EXPECT_EQ(read_file(on_disk), Old);
            // One name only: no second file under the exact name was put beside the read-only one.
            EXPECT_EQ(xml_files(dir.path()), QStringList{QFileInfo(on_disk).fileName()});
            // The cases share one folder and M_Bus.xml comes twice, so a file left here would
            // disturb the next case.
            ASSERT_TRUE(QFile::remove(on_disk));
        }
    }
}

TEST(Project_File_Saves, FileUnderAnotherCaseIsReplacedByTheExactName) {
    QTemporaryDir dir;
    for (const Writer_Case& w : writers(dir.path())) {
        SCOPED_TRACE(w.name);
        const QString upper = dir.filePath(QString(w.name).toUpper());
        ASSERT_TRUE(write_file(upper, Old));
        ASSERT_FALSE(w.write(dir.filePath(w.name)).has_value());
        // The upper-case name must be gone, or the folder would hold two files for one name.
        EXPECT_EQ(xml_files(dir.path()), QStringList{w.name});
        const QByteArray written = read_file(dir.filePath(w.name));
        // An empty file would also differ from the old content, so it is ruled out first.
        EXPECT_FALSE(written.isEmpty());
        EXPECT_NE(written, Old);
        ASSERT_TRUE(QFile::remove(dir.filePath(w.name)));
    }
}

TEST(Project_File_Saves, TwoFilesUnderOtherCasesAreRefusedNamingBoth) {
    QTemporaryDir dir;
    for (const Writer_Case& w : writers(dir.path())) {
        SCOPED_TRACE(w.name);
        const QString upper = QString(w.name).toUpper();
        const QString lower = QString(w.name).toLower();
        ASSERT_TRUE(write_file(dir.filePath(upper), "upper"));
        // This needs a file system that tells letter case apart; elsewhere this write would land
        // in the upper-case file. The two contents differ so that a swap or an overwrite shows.
        ASSERT_TRUE(write_file(dir.filePath(lower), "lower"));
        const auto error = w.write(dir.filePath(w.name));
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->english_text(),
                  "File " + dir.filePath(w.name) + ": the project holds " + upper + " and " +
                      lower +
                      ", whose names differ from it only in letter case; keep "
                      "one of them");
        EXPECT_EQ(read_file(dir.filePath(upper)), "upper");
        EXPECT_EQ(read_file(dir.filePath(lower)), "lower");
        // Still two files, so the refused save added none under the exact name.
        EXPECT_EQ(xml_files(dir.path()).size(), 2);
        ASSERT_TRUE(QFile::remove(dir.filePath(upper)));
        ASSERT_TRUE(QFile::remove(dir.filePath(lower)));
    }
}

} // namespace
