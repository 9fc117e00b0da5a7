#include "descfiles/save_flows.h"

#include "project_files.h"
#include "support/files.h"
#include "support/qt_printers.h"
#include "support/scripted_file_dialogs.h"
#include "support/scripted_message_boxes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <utility>

namespace {

using descfiles_test::fixture;
using descfiles_test::pargen;
using descfiles_test::Project_Folder;
using platform::Box_Answer;
using test_support::Box_Kind;
using test_support::read_file;

const char overwrite_question[] = "File already exists! Do you want to overwrite the file?";

class Save_Steps : public ::testing::Test {
protected:
    Save_Steps() { shell::Set_Default_Lang(texts); }
    ~Save_Steps() override {
        EXPECT_TRUE(boxes.all_answers_used());
        EXPECT_TRUE(dialogs.all_answers_used());
    }

    descfiles::Save_Services services() {
        return {
            .project_folder = project.path(), .texts = texts, .boxes = boxes, .dialogs = dialogs};
    }
    void expect_one_box(Box_Kind kind, const QString& text) {
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].kind, kind);
        EXPECT_EQ(boxes.shown()[0].text, text);
    }

    Project_Folder project;
    shell::Lang_Table texts;
    test_support::Scripted_Message_Boxes boxes;
    test_support::Scripted_File_Dialogs dialogs;
};

const QByteArray block_244 = pargen("<PROFI_NB_IN>244</PROFI_NB_IN><PROFI_GSD>0</PROFI_GSD>");

TEST_F(Save_Steps, GsdWithoutParGenShowsText1301AndNoDialog) {
    EXPECT_FALSE(descfiles::Build_GSD_File(services()));
    expect_one_box(Box_Kind::Error, QStringLiteral("Error! Please set the Set Communication "
                                                   "Parameter before to create the GSD file"));
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(Save_Steps, GsdGoesWhereTheUserChoseWithItsExtension) {
    project.write("ParGen.xml", block_244);
    dialogs.answer(project.file("plan"));
    EXPECT_EQ(descfiles::Build_GSD_File(services()), project.file("plan.gsd"));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].kind, test_support::Dialog_Kind::Save);
    EXPECT_EQ(dialogs.shown()[0].request.folder, project.path());
    EXPECT_EQ(dialogs.shown()[0].request.file_name, QString());
    EXPECT_EQ(dialogs.shown()[0].request.filter,
              QStringLiteral("Generic Station Description (*.gsd)"));
    EXPECT_EQ(read_file(project.file("plan.gsd")), fixture("block_244.gsd"));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(Save_Steps, CancelWritesNothing) {
    project.write("ParGen.xml", block_244);
    dialogs.cancel();
    EXPECT_FALSE(descfiles::Build_GSD_File(services()));
    dialogs.cancel();
    EXPECT_FALSE(descfiles::Save_PROFINET_XML(services(), "N.xml"));
    dialogs.cancel();
    EXPECT_FALSE(
        descfiles::Build_EDS_File(services(), [] { return QDateTime::currentDateTime(); }));
    EXPECT_EQ(QDir(project.path()).entryList(QDir::Files), QStringList({"ParGen.xml"}));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(Save_Steps, NoToOverwriteLeavesTheOldFileByteForByte) {
    project.write("ParGen.xml", block_244);
    const QByteArray old = QByteArray("old contents\r\n\x00\xFF", 16);
    project.write("plan.GSD", old);
    project.write("N.xml", old);

    dialogs.answer(project.file("plan.GSD"));
    boxes.answer(Box_Answer::No);
    EXPECT_FALSE(descfiles::Build_GSD_File(services()));
    expect_one_box(Box_Kind::Confirm, QString::fromLatin1(overwrite_question));
    EXPECT_EQ(read_file(project.file("plan.GSD")), old);

    boxes.clear();
    dialogs.answer(project.file("typed.xml"));
    boxes.answer(Box_Answer::No);
    EXPECT_FALSE(descfiles::Save_PROFINET_XML(services(), "N.xml"));
    expect_one_box(Box_Kind::Confirm, QString::fromLatin1(overwrite_question));
    EXPECT_EQ(read_file(project.file("N.xml")), old);
}

TEST_F(Save_Steps, YesToOverwriteReplacesTheFile) {
    project.write("ParGen.xml", block_244);
    project.write("plan.gsd", "old");
    dialogs.answer(project.file("plan.gsd"));
    boxes.answer(Box_Answer::Yes);
    EXPECT_EQ(descfiles::Build_GSD_File(services()), project.file("plan.gsd"));
    EXPECT_EQ(read_file(project.file("plan.gsd")), fixture("block_244.gsd"));
}

TEST_F(Save_Steps, RefusedPlanShowsWhyAndOpensNoDialog) {
    project.write("ParGen.xml", pargen("<PROFI_NB_IN>0</PROFI_NB_IN>"));
    EXPECT_FALSE(descfiles::Build_GSD_File(services()));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, Box_Kind::Error);
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("element PROFI_NB_IN")));
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(QDir(project.path()).entryList(QDir::Files), QStringList({"ParGen.xml"}));
}

TEST_F(Save_Steps, GsdmlKeepsItsNameInTheChosenFolder) {
    project.write("ParGen.xml", pargen("<PROFINET_NAME_STA>plant-gw1</PROFINET_NAME_STA>"
                                       "<PROFINET_NB_OUT>120</PROFINET_NB_OUT>"));
    ASSERT_TRUE(QDir(project.path()).mkdir("out"));
    const QString name = QStringLiteral("GSDML-V2.31-Korvex-VA58207_a-20130109.xml");
    dialogs.answer(project.file("out/whatever.txt"));
    EXPECT_EQ(descfiles::Save_PROFINET_XML(services(), name), project.file("out/" + name));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].request.file_name, name);
    EXPECT_EQ(dialogs.shown()[0].request.folder, project.path());
    EXPECT_EQ(read_file(project.file("out/" + name)), fixture("station_gsdml.xml"));
    EXPECT_FALSE(QFileInfo::exists(project.file("out/whatever.txt")));
}

TEST_F(Save_Steps, GsdmlWithoutParGenShowsText1301AndNoDialog) {
    EXPECT_FALSE(descfiles::Save_PROFINET_XML(services(), "N.xml"));
    expect_one_box(Box_Kind::Error, QStringLiteral("Error! Please set the Set Communication "
                                                   "Parameter before to create the GSD file"));
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(QDir(project.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(Save_Steps, GsdmlWithANameNoStationCanHaveNamesItAndOpensNoDialog) {
    project.write("ParGen.xml", pargen("<PROFINET_NAME_STA>mbus_gw1</PROFINET_NAME_STA>"));
    EXPECT_FALSE(descfiles::Save_PROFINET_XML(services(), "N.xml"));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, Box_Kind::Error);
    EXPECT_TRUE(boxes.shown()[0].text.startsWith(
        "File " + project.file("ParGen.xml") +
        ", line 1, column 11: element PROFINET_NAME_STA: the name of station \"mbus_gw1\" holds "
        "\"_\"."))
        << boxes.shown()[0].text.toStdString();
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(QDir(project.path()).entryList(QDir::Files), QStringList({"ParGen.xml"}));
}

// The converter holds a name of station of 15 characters: the step writes the file for a
// name of that length and refuses a longer one with the length, before any dialog.
TEST_F(Save_Steps, GsdmlTakesANameOfStationUpToWhatTheConverterHolds) {
    const std::pair<const char*, const char*> cases[] = {
        {"plant-1.hall-02", nullptr},
        {"plant-1.hall-023", "has 16 characters"},
        {"plant-one.hall-two.x", "has 20 characters"},
    };
    for (const auto& [name, fault] : cases) {
        SCOPED_TRACE(name);
        const QByteArray elements = QByteArray("<PROFINET_NAME_STA>") + name +
                                    "</PROFINET_NAME_STA><PROFINET_NB_OUT>8</PROFINET_NB_OUT>";
        project.write("ParGen.xml", pargen(elements.constData()));
        const QString file = QStringLiteral("GSDML-V2.31-Korvex-VA58207-20130109.xml");
        QFile::remove(project.file(file));
        if (!fault) {
            dialogs.answer(project.file(file));
            EXPECT_EQ(descfiles::Save_PROFINET_XML(services(), file), project.file(file));
            EXPECT_TRUE(read_file(project.file(file))
                            .contains(QByteArray("DNS_CompatibleName=\"") + name + '"'));
            EXPECT_TRUE(boxes.shown().empty());
            continue;
        }
        const std::size_t dialogs_before = dialogs.shown().size();
        EXPECT_FALSE(descfiles::Save_PROFINET_XML(services(), file));
        expect_one_box(
            Box_Kind::Error,
            QStringLiteral("File %1, line 1, column 11: element PROFINET_NAME_STA: the name of "
                           "station \"%2\" %3. "
                           "A name of station has 15 characters at most: one or more labels "
                           "joined by single dots, each of lower-case letters a-z, digits and "
                           "hyphens, neither beginning nor ending with a hyphen; it must not read "
                           "as an IP address nor begin with a label port-nnn or port-nnn-nnnnn. "
                           "No GSDML file is written.")
                .arg(project.file("ParGen.xml"), QLatin1String(name), QLatin1String(fault)));
        EXPECT_EQ(dialogs.shown().size(), dialogs_before);
        EXPECT_FALSE(QFileInfo::exists(project.file(file)));
        boxes.clear();
    }
}

TEST_F(Save_Steps, GsdmlWithUnreadableParGenShowsTheErrorAndNoDialog) {
    project.write("ParGen.xml", "<Par_Gen>");
    EXPECT_FALSE(descfiles::Save_PROFINET_XML(services(), "N.xml"));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].text.startsWith("File " + project.file("ParGen.xml")));
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(Save_Steps, EdsReplacesAnExistingFileWithoutAQuestion) {
    project.write("old.eds", "old");
    dialogs.answer(project.file("old.eds"));
    const QDateTime at(QDate(2013, 1, 9), QTime(0, 10));
    EXPECT_EQ(descfiles::Build_EDS_File(services(), [&] { return at; }), project.file("old.eds"));
    EXPECT_TRUE(boxes.shown().empty());
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].request.filter, QStringLiteral("Electronic Data Sheet (*.eds)"));
    EXPECT_EQ(dialogs.shown()[0].request.default_suffix, QStringLiteral("eds"));
    EXPECT_TRUE(read_file(project.file("old.eds"))
                    .startsWith("[FileInfo]\r\nFileName=MBus_CANopen.eds\r\nFileVersion=1\r\n"
                                "FileRevision=0\r\nEDSVersion=4.0\r\n"
                                "Description=Converter M-Bus / CANopen\r\n"
                                "CreationTime=12:10AM\r\nCreationDate=01-09-2013\r\n"));
}

TEST_F(Save_Steps, EdsWithABadRowNamesItAndOpensNoDialog) {
    project.write("PDO_CANopen.xml",
                  "<DeviceNet_Master_to_PDO><Receive_PDO/><Transmit_PDO>"
                  "<row COB-ID=\"1\" Dimension=\"12\" Address_B1=\"\" Address_B2=\"\" "
                  "Address_B3=\"\" Address_B4=\"\" Address_B5=\"\" Address_B6=\"\" "
                  "Address_B7=\"\" Address_B8=\"\" Send_Time=\"\" On_Change=\"\" Mnemonic=\"\"/>"
                  "</Transmit_PDO></DeviceNet_Master_to_PDO>");
    EXPECT_FALSE(
        descfiles::Build_EDS_File(services(), [] { return QDateTime::currentDateTime(); }));
    expect_one_box(Box_Kind::Error,
                   "File " + project.file("PDO_CANopen.xml") +
                       ": element row 1 in Transmit_PDO, attribute Dimension: 12 bytes; a PDO "
                       "carries 1 to 8; no EDS file is written");
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(Save_Steps, StepsWithoutAProjectWriteNothing) {
    descfiles::Save_Services none = services();
    none.project_folder.clear();
    EXPECT_FALSE(descfiles::Build_GSD_File(none));
    EXPECT_FALSE(descfiles::Save_PROFINET_XML(none, "N.xml"));
    EXPECT_FALSE(descfiles::Build_EDS_File(none, [] { return QDateTime::currentDateTime(); }));
    EXPECT_EQ(boxes.shown().size(), 3u);
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(Save_Steps, UnwritableTargetShowsThePlatformError) {
    project.write("ParGen.xml", block_244);
    dialogs.answer(project.file("missing-folder/plan.gsd"));
    EXPECT_FALSE(descfiles::Build_GSD_File(services()));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, Box_Kind::Error);
    EXPECT_TRUE(
        boxes.shown()[0].text.startsWith("File " + project.file("missing-folder/plan.gsd")));
}

} // namespace
