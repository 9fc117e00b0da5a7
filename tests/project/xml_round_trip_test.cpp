// Project files that the program writes read back whole through the real readers, and a
// file that a reader would refuse is never written.
#include "project/network_file.h"
#include "project/pargen_file.h"
#include "support/files.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using test_support::read_file;
using test_support::write_file;

// XML 1.0 fifth edition reads a 1.x document as 1.0: the editor takes the file's baud
// rate (index 3, 2400 baud), not the default.
TEST(Project_Xml, ParGenOfVersion_1_1IsRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ParGen.xml");
    ASSERT_TRUE(write_file(path, "<?xml version=\"1.1\"?><Par_Gen><Meter_Baud>3</Meter_Baud>"
                                 "</Par_Gen>"));
    const project::ParGen_Read read = project::read_pargen(path, 3);
    ASSERT_FALSE(read.error.has_value()) << read.error->english_text().toStdString();
    EXPECT_EQ(read.values.Meter_Baud, 3);

    ASSERT_TRUE(write_file(path, "<?xml version=\"1.0\"encoding=\"UTF-8\"?><Par_Gen/>"));
    const project::ParGen_Read refused = project::read_pargen(path, 3);
    ASSERT_TRUE(refused.error.has_value());
    EXPECT_TRUE(refused.error->message.english().contains("blank before encoding"))
        << refused.error->english_text().toStdString();
}

// Texts that the editor holds: a CR, blanks alone, a station name of two blanks; each is
// written so that the reader gives it back, and the file written again is the same.
TEST(Project_Xml, ParGenTextsReadBackUnchanged) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ParGen.xml");
    project::ParGen_Values values;
    values.PROFINET_NAME_STA = QStringLiteral("  ");
    values.PROFINET_NB_OUT = QStringLiteral("1\r2");
    values.PROFINET_IP1 = QStringLiteral("\r");
    values.PROFINET_IP2 = QStringLiteral(" \t ");
    ASSERT_FALSE(project::write_pargen(path, values, 5).has_value());
    const QByteArray bytes = read_file(path);
    EXPECT_TRUE(bytes.contains("<PROFINET_NAME_STA>&#32; </PROFINET_NAME_STA>")) << bytes.data();
    EXPECT_TRUE(bytes.contains("<PROFINET_NB_OUT>1&#13;2</PROFINET_NB_OUT>")) << bytes.data();

    const project::ParGen_Read read = project::read_pargen(path, 5);
    ASSERT_FALSE(read.error.has_value()) << read.error->english_text().toStdString();
    EXPECT_EQ(read.values.PROFINET_NAME_STA, values.PROFINET_NAME_STA);
    EXPECT_EQ(read.values.PROFINET_NB_OUT, values.PROFINET_NB_OUT);
    EXPECT_EQ(read.values.PROFINET_IP1, values.PROFINET_IP1);
    EXPECT_EQ(read.values.PROFINET_IP2, values.PROFINET_IP2);
    ASSERT_FALSE(project::write_pargen(path, read.values, 5).has_value());
    EXPECT_EQ(read_file(path), bytes);
}

// A text split by a comment, a processing instruction or CDATA is the whole text, and is
// written back whole.
TEST(Project_Xml, ParGenTextSplitByMarkupIsReadWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ParGen.xml");
    ASSERT_TRUE(write_file(path, "<Par_Gen><PROFINET_NB_OUT>14<!--x-->39</PROFINET_NB_OUT>"
                                 "<PROFINET_NAME_STA>abc<![CDATA[def]]>g<?pi?>hi"
                                 "</PROFINET_NAME_STA><PROFINET_IP1>&#32;</PROFINET_IP1>"
                                 "</Par_Gen>"));
    const project::ParGen_Read read = project::read_pargen(path, 5);
    ASSERT_FALSE(read.error.has_value()) << read.error->english_text().toStdString();
    EXPECT_EQ(read.values.PROFINET_NB_OUT, QStringLiteral("1439"));
    EXPECT_EQ(read.values.PROFINET_NAME_STA, QStringLiteral("abcdefghi"));
    EXPECT_EQ(read.values.PROFINET_IP1, QStringLiteral(" "));
    ASSERT_FALSE(project::write_pargen(path, read.values, 5).has_value());
    const QByteArray bytes = read_file(path);
    EXPECT_TRUE(bytes.contains("<PROFINET_NB_OUT>1439</PROFINET_NB_OUT>")) << bytes.data();
    EXPECT_TRUE(bytes.contains("<PROFINET_NAME_STA>abcdefghi</PROFINET_NAME_STA>")) << bytes.data();
}

// Escaping makes these texts longer in the file than the reader's cap of characters;
// the cap counts them as read, so the network the editor writes is read back.
TEST(Project_Xml, NetworkTextsEscapedPastTheCapReadBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("M_Bus.xml");
    project::TNodo node;
    node.Enable = true;
    node.MBus_Type = 1;
    node.Description = QString(platform::field_characters, u'<');
    project::TVariabile variable;
    variable.Description = QString(5462, u'"');
    variable.VIF_ASCII = QString(8192, u'&');
    node.Var_List.push_back(variable);
    const project::Node_List nodes{node};
    ASSERT_FALSE(project::write_network(path, nodes, 3).has_value());
    EXPECT_GT(read_file(path).size(), 4 * platform::field_characters);

    const project::Network_Read read = project::read_network(path, 3);
    ASSERT_FALSE(read.error.has_value()) << read.error->english_text().toStdString();
    ASSERT_EQ(read.nodes.size(), 1u);
    EXPECT_EQ(read.nodes[0].Description, node.Description);
    ASSERT_EQ(read.nodes[0].Var_List.size(), 1u);
    EXPECT_EQ(read.nodes[0].Var_List[0].Description, variable.Description);
    EXPECT_EQ(read.nodes[0].Var_List[0].VIF_ASCII, variable.VIF_ASCII);
}

// A network file in Windows-1252 within the reader's 32 MiB grows past them in UTF-8:
// the import refuses to write what the reader would refuse, and the project's file stays.
TEST(Project_Xml, ImportThatWouldGrowPastTheByteCapIsRefused) {
    QTemporaryDir dir;
    const QString chosen = dir.filePath("chosen.xml");
    const QString target = dir.filePath("M_Bus.xml");
    // 400 nodes of 32767 euro signs: one byte each in Windows-1252, three in UTF-8.
    QByteArray text = "<?xml version=\"1.0\" encoding=\"windows-1252\"?><M-Bus_Network>";
    const QByteArray node =
        "<Nodo Descrizione=\"" + QByteArray(platform::field_characters, '\x80') + "\"/>";
    for (int i = 0; i < 400; ++i)
        text += node;
    text += "</M-Bus_Network>";
    ASSERT_LT(text.size(), 32 * 1024 * 1024);
    ASSERT_TRUE(write_file(chosen, text));
    ASSERT_TRUE(write_file(target, "<M-Bus_Network/>"));

    const auto error = project::import_network(chosen, target, 3);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->file, target);
    EXPECT_TRUE(error->message.english().contains("33554432"))
        << error->english_text().toStdString();
    EXPECT_EQ(read_file(target), QByteArray("<M-Bus_Network/>"));
}

} // namespace
