/*
 * Checks the EDS text that EDS_File_Text makes from a project's PDO_CANopen.xml and
 * SDO_Server_CANopen.xml. Small helpers put the XML together row by row; eds_of writes it to a
 * project folder, has the text made for a fixed time, passes it through the format checker and
 * returns the bytes, in which the tests look for sections. The refusal table does not go through
 * eds_of, which expects success, but checks where the error points and that no text comes back.
 * The date and time texts are tested directly on their own functions.
 */
#include "descfiles/eds_file.h"

#include "format_checks.h"
#include "project_files.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using descfiles::EDS_File_Text;
using descfiles_test::check_eds;
using descfiles_test::fixture;
using descfiles_test::Project_Folder;

// A fixed time of creation, so that the text does not change from run to run and can be compared
// with the golden file.
const QDateTime half_past_noon(QDate(2013, 1, 9), QTime(12, 30));

// Takes its numbers as text so that a case can pass one that is no number. The texts go into the
// XML unescaped and must hold no quote, ampersand or angle bracket. The byte addresses are the
// same whatever the Dimension.
QByteArray pdo_row(const char* cob_id, const char* dimension) {
    return QByteArray("<row COB-ID=\"") + cob_id + "\" Dimension=\"" + dimension +
           "\" Address_B1=\"0\" Address_B2=\"1\" Address_B3=\"\" Address_B4=\"\" Address_B5=\"\""
           " Address_B6=\"\" Address_B7=\"\" Address_B8=\"\" TimeOut=\"0\" Send_Time=\"0\""
           " On_Change=\"\" Mnemonic=\"\"/>";
}

// Both groups are written even when their rows are empty, because a missing group is refused, as
// the GroupMissing case shows.
QByteArray pdo_file(const QByteArray& receive, const QByteArray& transmit) {
    return "<DeviceNet_Master_to_PDO><Receive_PDO>" + receive + "</Receive_PDO><Transmit_PDO>" +
           transmit + "</Transmit_PDO></DeviceNet_Master_to_PDO><!--SW_VERSION = 2.002-->";
}

// Like pdo_row, takes texts and does not escape them; the sub-index and the size are decimal in
// most cases but may be in any notation under test.
QByteArray server_row(const char* index, const char* sub, const char* bytes) {
    return QByteArray("<row Index=\"") + index + "\" SubIndex=\"" + sub + "\" NByte=\"" + bytes +
           "\" Address_B1=\"0\" Address_B2=\"\" Address_B3=\"\" Address_B4=\"\" Mnemonic=\"\"/>";
}

QByteArray server_file(const QByteArray& read, const QByteArray& write) {
    return "<DeviceNet_Master_to_SDO_CANopen><SDO_Read>" + read + "</SDO_Read><SDO_Write>" + write +
           "</SDO_Write></DeviceNet_Master_to_SDO_CANopen><!--SW_VERSION = 2.002-->";
}

// The EDS text of a project with these files (an empty text: no such file), checked by
// the format checker on the way.
QByteArray eds_of(const QByteArray& pdo, const QByteArray& server) {
    Project_Folder project;
    if (!pdo.isEmpty())
        project.write("PDO_CANopen.xml", pdo);
    if (!server.isEmpty())
        project.write("SDO_Server_CANopen.xml", server);
    const descfiles::Desc_Text text = EDS_File_Text(project.path(), half_past_noon);
    // An ASSERT cannot stand in a function that returns a value, so after an error the caller goes
    // on with the bytes as they are. The message after << is evaluated only on failure, when there
    // is an error to read.
    EXPECT_FALSE(text.error) << text.error->english_text().toStdString();
    // The checker returns its complaints as a list; an empty one means it found none.
    EXPECT_EQ(check_eds(text.bytes), QStringList());
    return text.bytes;
}

// The rows are out of order on purpose of the comparison: 0x2000 has sub-indexes 3 and 1 under
// SDO_Read and 2 under SDO_Write, so one object must be put together from both groups. The COB-IDs
// use both the 0x and the $ notation.
TEST(EDS_File, PdosAndServerObjectsAreTheGoldenFile) {
    EXPECT_EQ(eds_of(pdo_file(pdo_row("0x201", "2") + pdo_row("0x202", "1"), pdo_row("$181", "3")),
                     server_file(server_row("0x2000", "3", "1") + server_row("0x2000", "1", "2") +
                                     server_row("0x2100", "0", "4"),
                                 server_row("0x2000", "2", "4") + server_row("0x2100", "10", "1"))),
              fixture("pdo_sdo.eds"));
}

TEST(EDS_File, WithoutTablesOnlyTheFixedObjects) {
    // Neither file is written, and that is no error: the text then holds no PDO and no
    // manufacturer object.
    const QByteArray text = eds_of({}, {});
    EXPECT_TRUE(text.contains("NrOfRXPDO=0\r\nNrOfTXPDO=0\r\n"));
    EXPECT_TRUE(text.contains("[OptionalObjects]\r\nSupportedObjects=8\r\n1=0x1005\r\n2=0x1006\r\n"
                              "3=0x1008\r\n4=0x1014\r\n5=0x1016\r\n6=0x1017\r\n7=0x1029\r\n"
                              "8=0x1280\r\n\r\n[ManufacturerObjects]\r\nSupportedObjects=0\r\n\r\n"
                              "[1000]\r\n"));
    // Checked with endsWith, so nothing may follow the last fixed object.
    EXPECT_TRUE(text.endsWith("[1280sub3]\r\nParameterName=Node ID of the SDO Server\r\n"
                              "ObjectType=0x07\r\nDataType=0x0005\r\nAccessType=rw\r\n"
                              "PDOMapping=0\r\n\r\n"));
}

TEST(EDS_File, TextsThatAreNoNumberTakeTheirDefaults) {
    // A Dimension that is no number is 8 bytes, a COB-ID that is no number 0.
    const QByteArray text = eds_of(pdo_file(pdo_row("none", "all"), {}), {});
    EXPECT_TRUE(text.contains("[1400sub1]\r\nParameterName=COB-ID\r\nObjectType=0x07\r\n"
                              "DataType=0x0007\r\nAccessType=rw\r\nDefaultValue=0x00000000\r\n"));
    // Sub-index 0 and eight mapping entries, one for each byte, make 9.
    EXPECT_TRUE(text.contains("[1600]\r\nSubNumber=9\r\n"));
    // A CANopen mapping entry packs the index, the sub-index and the length in bits: 0x7000, 08
    // and 08 give 0x70000808 for the eighth byte.
    EXPECT_TRUE(text.contains("[1600sub8]\r\nParameterName=Mapping Entry 8\r\nObjectType=0x07\r\n"
                              "DataType=0x0007\r\nAccessType=ro\r\nDefaultValue=0x70000808\r\n"));
    EXPECT_TRUE(text.contains("[7000sub8]\r\nParameterName=b8\r\n"));
}

struct Cob_Id_Case {
    const char* name;
    const char* text;
    const char* value; // the eight hexadecimal digits of the DefaultValue
};

// GoogleTest finds this function by the type of its argument and uses it for failing cases; the
// text is shown in quotes so that blanks and an empty text can be seen.
void PrintTo(const Cob_Id_Case& c, std::ostream* os) {
    *os << c.name << " \"" << c.text << '"';
}

// A COB-ID is a 32-bit unsigned number, read by the one number rule; one that is no
// number is 0.
// clang-format off
const Cob_Id_Case cob_id_cases[] = {
    {"invalid_bit",        "0x80000201",  "80000201"},
    {"largest",            "4294967295",  "FFFFFFFF"},
    {"x_hex",              "x1F",         "0000001F"},
    {"X_hex",              "X1f",         "0000001F"},
    {"dollar_hex",         "$1F",         "0000001F"},
    {"zero_x_hex",         "0x1F",        "0000001F"},
    {"leading_blank",      " 31",         "0000001F"},
    {"x_hex_invalid_bit",  "x800001A1",   "800001A1"},
    {"hex_without_prefix", "1F",          "00000000"},
    {"empty",              "",            "00000000"},
    {"zero_x_alone",       "0x",          "00000000"},
    {"x_alone",            "x",           "00000000"},
};
// clang-format on

class EDS_Cob_Id : public ::testing::TestWithParam<Cob_Id_Case> {};

// Puts the same text into a receive and a transmit row, as both kinds must read it alike. With x1F
// the value is 31, written 0000001F; 1F without a prefix is no number and gives 00000000.
TEST_P(EDS_Cob_Id, IsWrittenAsEightHexadecimalDigits) {
    const Cob_Id_Case& c = GetParam();
    const QByteArray text = eds_of(pdo_file(pdo_row(c.text, "1"), pdo_row(c.text, "1")), {});
    // The communication objects of the first receive PDO and the first transmit PDO.
    for (const char* section : {"1400", "1800"}) {
        // The expected text runs on past the value to the end of the section, so extra digits
        // would fail the case as well.
        const QByteArray expected = QByteArray("[") + section +
                                    "sub1]\r\nParameterName=COB-ID\r\nObjectType=0x07\r\n"
                                    "DataType=0x0007\r\nAccessType=rw\r\nDefaultValue=0x" +
                                    c.value + "\r\nPDOMapping=0\r\n\r\n";
        EXPECT_TRUE(text.contains(expected)) << section;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EDS_Cob_Id, ::testing::ValuesIn(cob_id_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Thirty is the most that each group may hold; ThirtyOnePdos below shows the refusal of one more.
// All rows of a kind share one COB-ID, which is not refused.
TEST(EDS_File, ThirtyPdosOfEachKindFitWithTheirByteNames) {
    QByteArray receive;
    QByteArray transmit;
    for (int i = 0; i < 30; ++i) {
        receive += pdo_row("0x200", "1");
        transmit += pdo_row("0x180", "1");
    }
    const QByteArray text = eds_of(pdo_file(receive, transmit), {});
    EXPECT_TRUE(text.contains("NrOfRXPDO=30\r\nNrOfTXPDO=30\r\n"));
    // The 8 fixed objects and three for each PDO, its communication, mapping and data objects: 8 +
    // 3 * 60 = 188.
    EXPECT_TRUE(text.contains("SupportedObjects=188\r\n"));
    // The last entry is the data object of the 30th transmit PDO, 0x50 above that of the 30th
    // receive PDO at 0x701D.
    EXPECT_TRUE(text.contains("188=0x706D\r\n"));
    // The first PDO has offset 0, so the 30th has 29, which is 0x1D: 0x7000 + 0x1D here and 0x1A00
    // + 0x1D for the mapping below.
    EXPECT_TRUE(text.contains("[701D]\r\nSubNumber=2\r\nParameterName=RPDO30\r\n"));
    EXPECT_TRUE(text.contains("[701Dsub1]\r\nParameterName=av1\r\n"));
    EXPECT_TRUE(text.contains("[7009sub1]\r\nParameterName=i1\r\n"));
    EXPECT_TRUE(text.contains("[706Dsub1]\r\nParameterName=cv1\r\n"));
    EXPECT_TRUE(text.contains("[1A1D]\r\nSubNumber=2\r\nParameterName=Transmit PDO Mapping "
                              "Parameter 30\r\n"));
}

// The rows give sub-indexes in decimal and the section names use hexadecimal: 10 becomes subA and
// 16 becomes sub10. Read as decimal, sub10 would look like the first row.
TEST(EDS_File, SubIndexesAreNamedInHexadecimal) {
    const QByteArray text = eds_of(
        {}, server_file(server_row("0x2000", "10", "1") + server_row("0x2000", "16", "2"), {}));
    // Sub-index 0 holds the largest sub-index, 16 written as 0x10, and not the number of rows,
    // which is 2. The next section is subA, so the gap from 1 to 9 is not filled.
    EXPECT_TRUE(text.contains("[2000sub0]\r\nParameterName=Largest Sub-Index supported\r\n"
                              "ObjectType=0x7\r\nDataType=0x0005\r\nAccessType=ro\r\n"
                              "DefaultValue=0x10\r\nPDOMapping=0\r\n\r\n[2000subA]\r\n"));
    EXPECT_TRUE(text.contains("[2000sub10]\r\n"));
}

// The hours at the edges are the ones to watch: hour 0 is 12 AM and hour 12 is 12 PM, while 14:05
// becomes 02:05PM. Hours keep two digits.
TEST(EDS_File, CreationTimeUsesTheTwelveHourClock) {
    // clang-format off
    const std::pair<QTime, const char*> times[] = {
        {QTime(0, 0),   "12:00AM"},
        {QTime(0, 10),  "12:10AM"},
        {QTime(9, 7),   "09:07AM"},
        {QTime(11, 59), "11:59AM"},
        {QTime(12, 0),  "12:00PM"},
        {QTime(12, 30), "12:30PM"},
        {QTime(14, 5),  "02:05PM"},
        {QTime(23, 59), "11:59PM"},
    };
    // clang-format on
    for (const auto& [time, text] : times)
        EXPECT_EQ(descfiles::EDS_Time_Text(time), QString::fromLatin1(text)) << text;
    // The month comes first: 01-09 is the ninth of January.
    EXPECT_EQ(descfiles::EDS_Date_Text(QDate(2013, 1, 9)), QStringLiteral("01-09-2013"));
    EXPECT_EQ(descfiles::EDS_Date_Text(QDate(2024, 12, 31)), QStringLiteral("12-31-2024"));
}

// A project that must be refused, and the place and words of its error. An empty pdo or server
// means that this file is not written.
struct Refusal_Case {
    const char* name;
    QByteArray pdo;
    QByteArray server;
    const char* file;
    // Looked for within the element's text, so an empty one matches whatever is there.
    const char* element;
    // Compared for equality: empty means that the error must name no attribute.
    const char* attribute;
    // A part of the message; empty accepts any wording, as for NotXml, where only the file and the
    // lack of an attribute are fixed.
    const char* message;
};

// Prints the name alone; the XML of a case such as ThirtyOnePdos would bury the failure.
void PrintTo(const Refusal_Case& c, std::ostream* os) {
    *os << c.name;
}

QByteArray rows(const QByteArray& row, int count) {
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += row;
    return out;
}

// Has to stay above refusal_cases: objects at this level are built in the order of their
// definition, and the table copies this one. Its single PDO takes the data object 0x7000, which is
// why PdoDataObjectIndex must refuse a server row of that index.
const QByteArray one_pdo = pdo_file(pdo_row("0x201", "1"), {});

// clang-format off
const Refusal_Case refusal_cases[] = {
    {"DimensionZero", pdo_file(pdo_row("1", "1") + pdo_row("2", "0"), {}), {},
     "PDO_CANopen.xml", "row 2 in Receive_PDO", "Dimension", "0 bytes"},
    {"DimensionNine", pdo_file({}, pdo_row("1", "9")), {},
     "PDO_CANopen.xml", "row 1 in Transmit_PDO", "Dimension", "9 bytes"},
    {"CobIdPast32Bits", pdo_file(pdo_row("0x100000000", "1"), {}), {},
     "PDO_CANopen.xml", "row 1 in Receive_PDO", "COB-ID", "outside 0 to 0xFFFFFFFF"},
    {"CobIdNegative", pdo_file({}, pdo_row("-1", "1")), {},
     "PDO_CANopen.xml", "row 1 in Transmit_PDO", "COB-ID", "outside 0 to 0xFFFFFFFF"},
    {"ThirtyOnePdos", pdo_file({}, rows(pdo_row("1", "1"), 31)), {},
     "PDO_CANopen.xml", "Transmit_PDO", "", "at most 30"},
    {"SameSubIndexTwice", {}, server_file(server_row("0x2000", "1", "1") + server_row("0x2000", "$1", "2"), {}),
     "SDO_Server_CANopen.xml", "row 2 in SDO_Read", "", "row 1 in SDO_Read"},
    {"SameSubIndexReadAndWrite", {}, server_file(server_row("0x2000", "1", "1"), server_row("8192", "1", "4")),
     "SDO_Server_CANopen.xml", "row 1 in SDO_Write", "", "row 1 in SDO_Read"},
    {"IndexNoNumber", {}, server_file(server_row("0x2000", "1", "1"), server_row("idx", "1", "4")),
     "SDO_Server_CANopen.xml", "row 1 in SDO_Write", "Index", "not a number"},
    {"SubIndexNoNumber", {}, server_file(server_row("0x2000", "", "1"), {}),
     "SDO_Server_CANopen.xml", "row 1 in SDO_Read", "SubIndex", "not a number"},
    {"NByteNoNumber", {}, server_file(server_row("0x2000", "1", "four"), {}),
     "SDO_Server_CANopen.xml", "row 1 in SDO_Read", "NByte", "not a number"},
    {"IndexBeyondSixteenBits", {}, server_file(server_row("0x12000", "1", "1"), {}),
     "SDO_Server_CANopen.xml", "row 1 in SDO_Read", "Index", "outside 0 to 65535"},
    {"SubIndexBeyondEightBits", {}, server_file(server_row("0x2000", "256", "1"), {}),
     "SDO_Server_CANopen.xml", "row 1 in SDO_Read", "SubIndex", "outside 0 to 255"},
    {"FixedObjectIndex", {}, server_file(server_row("0x1018", "5", "1"), {}),
     "SDO_Server_CANopen.xml", "row 1 in SDO_Read", "Index", "0x1018"},
    {"PdoDataObjectIndex", one_pdo, server_file({}, server_row("0x7000", "9", "1")),
     "SDO_Server_CANopen.xml", "row 1 in SDO_Write", "Index", "0x7000"},
    {"GroupMissing", "<DeviceNet_Master_to_PDO><Receive_PDO/></DeviceNet_Master_to_PDO>", {},
     "PDO_CANopen.xml", "Transmit_PDO", "", "missing"},
    {"AttributeMissing", {}, server_file("<row Index=\"0x2000\" SubIndex=\"1\"/>", {}),
     "SDO_Server_CANopen.xml", "row 1 in SDO_Read", "NByte", "missing"},
    {"NotXml", "<DeviceNet_Master_to_PDO>", {},
     "PDO_CANopen.xml", "", "", ""},
};
// clang-format on

class EDS_Refusals : public ::testing::TestWithParam<Refusal_Case> {};

// Repeated sub-indexes are compared as numbers and across both groups: $1 is the same as 1, and
// 8192 the same as 0x2000. The element names the later row and the message the earlier one.
TEST_P(EDS_Refusals, NameTheRowAndWriteNoFile) {
    const Refusal_Case& c = GetParam();
    Project_Folder project;
    if (!c.pdo.isEmpty())
        project.write("PDO_CANopen.xml", c.pdo);
    if (!c.server.isEmpty())
        project.write("SDO_Server_CANopen.xml", c.server);
    const descfiles::Desc_Text text = EDS_File_Text(project.path(), half_past_noon);
    // Must be an ASSERT, since the lines below read the error.
    ASSERT_TRUE(text.error);
    // A refusal gives no partial text, even when rows before the bad one were good, as in
    // DimensionZero.
    EXPECT_TRUE(text.bytes.isEmpty());
    EXPECT_EQ(text.error->file, project.file(c.file));
    EXPECT_TRUE(text.error->element.english().contains(QLatin1String(c.element)))
        << text.error->element.english().toStdString();
    EXPECT_EQ(text.error->attribute, QString::fromLatin1(c.attribute));
    EXPECT_TRUE(text.error->message.english().contains(QLatin1String(c.message)))
        << text.error->message.english().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, EDS_Refusals, ::testing::ValuesIn(refusal_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
