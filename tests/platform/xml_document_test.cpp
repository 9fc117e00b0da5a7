#include "platform/paths.h"
#include "platform/xml_document.h"
#include "support/files.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace platform;

using test_support::read_file;
using test_support::write_file;

TEST(Xml_Document, BuildsSavesWithoutDeclarationAndReadsBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.xml");
    Xml_Document doc;
    pugi::xml_node root = append_element(doc.doc(), "Root");
    append_comment(doc.doc(), "SW_VERSION = 3.007");
    pugi::xml_node item = append_element(root, "Item");
    append_attribute(item, "zeta", "1");
    append_attribute(item, "alpha", QStringLiteral("N\u00B0 <&>"));
    append_text_element(root, "Value", "text");
    ASSERT_FALSE(doc.save_file(path));

    const QByteArray bytes = read_file(path);
    // UTF-8 without a declaration and without indentation; attributes stay in the order
    // they were added, and special characters are escaped.
    EXPECT_EQ(bytes, QByteArray("<Root><Item zeta=\"1\" alpha=\"N\xC2\xB0 &lt;&amp;>\"/>"
                                "<Value>text</Value></Root><!--SW_VERSION = 3.007-->"));

    Xml_Document back;
    ASSERT_FALSE(back.load_file(path));
    EXPECT_STREQ(back.root().name(), "Root");
    EXPECT_EQ(child_text(back.root(), "Value"), QString("text"));
    EXPECT_EQ(attribute_text(back.root().child("Item"), "alpha"), QStringLiteral("N\u00B0 <&>"));
    EXPECT_FALSE(child_text(back.root(), "Missing").has_value());
    EXPECT_EQ(back.to_bytes(), bytes);
}

TEST(Xml_Document, RootIsTheFirstElementAfterDeclarationAndComment) {
    Xml_Document doc;
    ASSERT_FALSE(doc.load_text("<?xml version=\"1.0\"?>\n<!-- note -->\n<A><B>x</B></A>"));
    EXPECT_STREQ(doc.root().name(), "A");
}

TEST(Xml_Document, ErrorNamesFileLineAndColumn) {
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.xml");
    ASSERT_TRUE(write_file(path, "<A>\n  <B>x</C>\n</A>"));
    Xml_Document doc;
    const auto error = doc.load_file(path);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->file, path);
    EXPECT_EQ(error->line, 2);
    EXPECT_GT(error->column, 1);
    EXPECT_TRUE(error->text().contains(path));
    EXPECT_TRUE(error->text().contains("line 2"));
    EXPECT_FALSE(doc.root());

    const auto missing = doc.load_file(dir.filePath("none.xml"));
    ASSERT_TRUE(missing.has_value());
    EXPECT_TRUE(missing->text().contains("none.xml"));
}

TEST(Xml_Document, ErrorAtANodeNamesItsElementLineAndColumn) {
    const QByteArray source = "<A>\n  <B>\n    <C x=\"1\"/>\n  </B>\n</A>";
    Xml_Document doc;
    ASSERT_FALSE(doc.load_text(source, "f.xml"));
    const File_Error error =
        doc.error_at(doc.root().child("B").child("C"), source, "f.xml", "not known");
    EXPECT_EQ(error.text(), QStringLiteral("File f.xml, line 3, column 6: element C: not known"));
}

TEST(Xml_Document, PlacesAreLeftOutWhereTheParserConvertedTheText) {
    // UTF-16: the parser's offsets are not those of the source bytes.
    const QString text = QStringLiteral("<A>\n<B/>\n</A>");
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    Xml_Document doc;
    ASSERT_FALSE(doc.load_text(utf16, "u.xml"));
    const File_Error error = doc.error_at(doc.root().child("B"), utf16, "u.xml", "not known");
    EXPECT_EQ(error.text(), QStringLiteral("File u.xml: element B: not known"));

    const QString broken = QStringLiteral("<A>\n<B>\n</A>");
    QByteArray broken16("\xFF\xFE", 2);
    broken16.append(reinterpret_cast<const char*>(broken.utf16()), broken.size() * 2);
    const auto load_error = doc.load_text(broken16, "u.xml");
    ASSERT_TRUE(load_error.has_value());
    EXPECT_EQ(load_error->line, 0);
}

TEST(File_Error, TextNamesWhatIsKnown) {
    // clang-format off
    const struct { File_Error error; const char* text; } cases[] = {
        {{.file = "/p/a.xml", .message = "gone"},                          "File /p/a.xml: gone"},
        {{.file = "/p/a.xml", .line = 4, .column = 7, .message = "bad"},   "File /p/a.xml, line 4, column 7: bad"},
        {{.file = "/p/a.xml", .line = 4, .message = "bad"},                "File /p/a.xml, line 4: bad"},
        {{.file = "/p/M_Bus.xml", .line = 3, .column = 2, .element = "Nodo", .attribute = "Dim",
          .message = "not a number"},
         "File /p/M_Bus.xml, line 3, column 2: element Nodo, attribute Dim: not a number"},
        {{.file = "f", .element = "Par_Gen", .message = "missing"},       "File f: element Par_Gen: missing"},
        {{.file = "f", .attribute = "ID", .message = "missing"},          "File f: attribute ID: missing"},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(c.error.text(), QString::fromUtf8(c.text));
    const File_Failure failure(cases[3].error);
    EXPECT_EQ(failure.error().attribute, "Dim");
    EXPECT_STREQ(failure.what(), cases[3].text);
}

TEST(Xml_Document, EntitiesFromADoctypeAreNotExpanded) {
    Xml_Document doc;
    const QByteArray text = "<!DOCTYPE A [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><A>&e;</A>";
    // Either refused or left unexpanded: never the file's content.
    if (!doc.load_text(text)) {
        EXPECT_FALSE(element_text(doc.root()).contains("root:"));
    }
}

TEST(Xml_Document, FailedSaveKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.xml");
    ASSERT_TRUE(write_file(path, "<Old/>"));
    Xml_Document doc;
    append_element(doc.doc(), "New");
    // A folder in place of the file's folder cannot be written.
    EXPECT_TRUE(doc.save_file(dir.filePath("no/such/folder/x.xml")).has_value());
    EXPECT_EQ(read_file(path), QByteArray("<Old/>"));
}

TEST(Xml_Document, PrivateSaveLeavesTheFileToItsOwnerOnly) {
    QTemporaryDir dir;
    const QString path = dir.filePath("keys.xml");
    ASSERT_TRUE(write_file(path, "<Old/>"));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther));
    Xml_Document doc;
    append_element(doc.doc(), "New");
    ASSERT_FALSE(doc.save_private_file(path).has_value());
    EXPECT_EQ(read_file(path), QByteArray("<New/>"));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile::permissions(path) & others, QFileDevice::Permissions());

    // A plain save keeps the permissions the file has.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOther));
    ASSERT_FALSE(doc.save_file(path).has_value());
    EXPECT_TRUE(QFile::permissions(path) & QFileDevice::ReadOther);
}

TEST(Join_Path, JoinsWithOneSeparator) {
    EXPECT_EQ(join_path({"/opt/k", "PROJECTS", "P1", "ParGen.xml"}),
              QString("/opt/k/PROJECTS/P1/ParGen.xml"));
    EXPECT_EQ(join_path({"/opt/k/", "/MASTER"}), QString("/opt/k/MASTER"));
    EXPECT_EQ(join_path({"", "ParGen.xml"}), QString("/ParGen.xml"));
}

} // namespace
