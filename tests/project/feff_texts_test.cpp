// A text may start with U+FEFF, hold it or be only that: the project files write it whole
// and their readers give it back whole. A byte-order mark at the start of a file is the
// file's own and no part of any text in it.
#include "platform/paths.h"
#include "project/canopen_files.h"
#include "project/network_file.h"
#include "project/pargen_file.h"
#include "support/files.h"
#include "support/qt_printers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

namespace {

using test_support::read_file;
using test_support::write_file;

struct Feff_Text {
    const char* name;
    QString text;
    // The text in UTF-8, from U+FEFF = EF BB BF.
    QByteArray utf8;
};

std::ostream& operator<<(std::ostream& out, const Feff_Text& c) {
    return out << c.name;
}

const QByteArray feff = "\xEF\xBB\xBF";

const Feff_Text feff_texts[] = {
    {"starts_with_it", QStringLiteral("\uFEFFbom"), feff + "bom"},
    {"holds_it", QStringLiteral("a\uFEFFb"), "a" + feff + "b"},
    {"is_only_it", QStringLiteral("\uFEFF"), feff},
    {"twice_then_a_blank", QStringLiteral("\uFEFF\uFEFF "), feff + feff + " "},
};

// The file as the reader sees it, with the mark a file of UTF-8 may start with.
QByteArray with_file_mark(const QByteArray& file) {
    return feff + file;
}

class Feff_Texts : public ::testing::TestWithParam<Feff_Text> {
protected:
    QString path(const char* name) const { return platform::join_path({dir_.path(), name}); }

private:
    QTemporaryDir dir_;
};

TEST_P(Feff_Texts, NetworkWritesThemWholeAndReadsThemBack) {
    const Feff_Text& c = GetParam();
    project::TNodo node;
    node.Enable = true;
    node.MBus_Type = 1;
    node.Description = c.text;
    node.wMBus_ManID = c.text;
    node.wMBus_Key[0] = c.text;
    project::TVariabile variable;
    variable.Description = c.text;
    variable.VIF_ASCII = c.text;
    node.Var_List.push_back(variable);
    const project::Node_List nodes{node};
    const QString file = path("M_Bus.xml");
    // Type 5 writes the wireless attributes too.
    ASSERT_FALSE(project::write_network(file, nodes, 5).has_value());
    const QByteArray bytes = read_file(file);
    for (const char* attribute : {"Descrizione", "wMBus_ManID", "wMBus_Key_1", "Desc", "VIF_ASCII"})
        EXPECT_TRUE(bytes.contains(' ' + QByteArray(attribute) + "=\"" + c.utf8 + '"'))
            << attribute << '\n'
            << bytes.constData();

    const project::Network_Read read = project::read_network(file, 5);
    ASSERT_FALSE(read.error.has_value()) << read.error->english_text().toStdString();
    ASSERT_EQ(read.nodes.size(), 1u);
    const project::TNodo& back = read.nodes[0];
    EXPECT_EQ(back.Description, c.text);
    EXPECT_EQ(back.wMBus_ManID, c.text);
    EXPECT_EQ(back.wMBus_Key[0], c.text);
    ASSERT_EQ(back.Var_List.size(), 1u);
    EXPECT_EQ(back.Var_List[0].Description, c.text);
    EXPECT_EQ(back.Var_List[0].VIF_ASCII, c.text);
    ASSERT_FALSE(project::write_network(file, read.nodes, 5).has_value());
    EXPECT_EQ(read_file(file), bytes);
}

TEST_P(Feff_Texts, NetworkFileWithItsOwnMarkKeepsTheTexts) {
    const Feff_Text& c = GetParam();
    const QString file = path("M_Bus.xml");
    ASSERT_TRUE(write_file(file, with_file_mark("<M-Bus_Network><Nodo Descrizione=\"" + c.utf8 +
                                                "\"><Variabile Desc=\"" + c.utf8 +
                                                "\" Type=\"1\" Fun_Field=\"0\" Dim=\"4\" Scale=\"" +
                                                c.utf8 + "\"/></Nodo></M-Bus_Network>")));
    const project::Network_Read read = project::read_network(file, 3);
    ASSERT_FALSE(read.error.has_value()) << read.error->english_text().toStdString();
    ASSERT_EQ(read.nodes.size(), 1u);
    EXPECT_EQ(read.nodes[0].Description, c.text);
    ASSERT_EQ(read.nodes[0].Var_List.size(), 1u);
    EXPECT_EQ(read.nodes[0].Var_List[0].Description, c.text);
    // A scale that is no number is kept as its text, for the compile to name.
    EXPECT_EQ(read.nodes[0].Var_List[0].Image.Scale_Not_A_Number, c.text);
}

TEST_P(Feff_Texts, ParGenWritesThemWholeAndReadsThemBack) {
    const Feff_Text& c = GetParam();
    project::ParGen_Values values;
    values.PROFINET_NAME_STA = c.text;
    values.PROFINET_NB_OUT = c.text;
    values.PROFINET_IP1 = c.text;
    const QString file = path("ParGen.xml");
    ASSERT_FALSE(project::write_pargen(file, values, 5).has_value());
    const QByteArray bytes = read_file(file);
    EXPECT_TRUE(bytes.contains("<PROFINET_NAME_STA>" + c.utf8 + "</PROFINET_NAME_STA>"))
        << bytes.constData();

    const project::ParGen_Read read = project::read_pargen(file, 5);
    ASSERT_FALSE(read.error.has_value()) << read.error->english_text().toStdString();
    EXPECT_EQ(read.values.PROFINET_NAME_STA, c.text);
    EXPECT_EQ(read.values.PROFINET_NB_OUT, c.text);
    EXPECT_EQ(read.values.PROFINET_IP1, c.text);
    ASSERT_FALSE(project::write_pargen(file, read.values, 5).has_value());
    EXPECT_EQ(read_file(file), bytes);
}

TEST_P(Feff_Texts, ParGenFileWithItsOwnMarkKeepsTheTexts) {
    const Feff_Text& c = GetParam();
    const QString file = path("ParGen.xml");
    // The text split by a comment is still one text that starts with U+FEFF.
    ASSERT_TRUE(write_file(file, with_file_mark("<Par_Gen><PROFINET_NAME_STA>" + c.utf8 +
                                                "<!--x--></PROFINET_NAME_STA><PROFINET_IP2>"
                                                "<![CDATA[" +
                                                c.utf8 + "]]></PROFINET_IP2></Par_Gen>")));
    const project::ParGen_Read read = project::read_pargen(file, 5);
    ASSERT_FALSE(read.error.has_value()) << read.error->english_text().toStdString();
    EXPECT_EQ(read.values.PROFINET_NAME_STA, c.text);
    EXPECT_EQ(read.values.PROFINET_IP2, c.text);
}

INSTANTIATE_TEST_SUITE_P(Project_Files, Feff_Texts, ::testing::ValuesIn(feff_texts),
                         [](const auto& info) { return std::string(info.param.name); });

struct Access_Case {
    const char* name;
    project::Access_File file;
    std::size_t first_columns;
    std::size_t second_columns;
};

std::ostream& operator<<(std::ostream& out, const Access_Case& c) {
    return out << c.name;
}

const Access_Case access_cases[] = {
    {"pdo", project::Access_File::PDO, 12, 13},
    {"sdo_client", project::Access_File::SDO_Client, 10, 11},
    {"sdo_server", project::Access_File::SDO_Server, 8, 8},
};

class Feff_Cells : public ::testing::TestWithParam<Access_Case> {};

// Every cell is kept as typed: the first cell, a middle one and the mnemonic (the last),
// each with one of the texts, in both tables.
TEST_P(Feff_Cells, AccessFilesWriteThemWholeAndReadThemBack) {
    const Access_Case& c = GetParam();
    const auto rows = [](std::size_t columns) {
        project::Table_Rows table;
        for (const Feff_Text& t : feff_texts) {
            project::Table_Row row(columns, QStringLiteral("1"));
            row.front() = t.text;
            row[2] = t.text;
            row.back() = t.text;
            table.push_back(row);
        }
        return table;
    };
    const project::Access_Tables typed{{rows(c.first_columns), rows(c.second_columns)}};
    QTemporaryDir dir;
    const QString file = platform::join_path({dir.path(), "table.xml"});
    const auto written = project::write_access_file(c.file, typed, file);
    ASSERT_FALSE(written) << written->english_text().toStdString();
    const QByteArray bytes = read_file(file);
    for (const Feff_Text& t : feff_texts)
        EXPECT_TRUE(bytes.contains(" Mnemonic=\"" + t.utf8 + '"')) << t.name;

    project::Access_Tables read;
    const auto error = project::read_access_file(c.file, file, read);
    ASSERT_FALSE(error) << error->english_text().toStdString();
    EXPECT_EQ(read, typed);
    ASSERT_FALSE(project::write_access_file(c.file, read, file));
    EXPECT_EQ(read_file(file), bytes);

    // The same file behind a mark of its own reads the same.
    ASSERT_TRUE(write_file(file, with_file_mark(bytes)));
    project::Access_Tables marked;
    const auto marked_error = project::read_access_file(c.file, file, marked);
    ASSERT_FALSE(marked_error) << marked_error->english_text().toStdString();
    EXPECT_EQ(marked, typed);
}

INSTANTIATE_TEST_SUITE_P(Project_Files, Feff_Cells, ::testing::ValuesIn(access_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A number is digits and nothing else: "\uFEFF5" is no number, as the compile finds too,
// and the refusal quotes the text as it stands.
TEST(Feff_Numbers, NetworkNumberAfterAFeffIsRefused) {
    QTemporaryDir dir;
    const QString file = platform::join_path({dir.path(), "M_Bus.xml"});
    const struct {
        const char* attribute;
        QByteArray file;
    } cases[] = {
        {"ID_Primary",
         "<M-Bus_Network><Nodo Descrizione=\"n\" ID_Primary=\"" + feff + "5\"/></M-Bus_Network>"},
        {"Dim", "<M-Bus_Network><Nodo Descrizione=\"n\"><Variabile Desc=\"v\" Type=\"1\""
                " Fun_Field=\"0\" Dim=\"" +
                    feff + "5\"/></Nodo></M-Bus_Network>"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(write_file(file, c.file));
        const project::Network_Read read = project::read_network(file, 3);
        ASSERT_TRUE(read.error.has_value()) << c.attribute;
        EXPECT_EQ(read.error->attribute, QString::fromLatin1(c.attribute));
        EXPECT_TRUE(read.error->message.english().contains(QStringLiteral("\"\uFEFF5\"")))
            << read.error->english_text().toStdString();
    }
}

} // namespace
