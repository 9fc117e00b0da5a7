#include "descfiles/gsdml_file.h"

#include "format_checks.h"
#include "project/pargen_check.h"
#include "project_files.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <ostream>

namespace {

using descfiles::PROFINET_Par;
using descfiles::PROFINET_XML_Text;
using descfiles::Read_PROFINET_Par;
using descfiles_test::check_gsdml;
using descfiles_test::fixture;
using descfiles_test::pargen;
using descfiles_test::Project_Folder;

QByteArray gsdml_of(const QByteArray& pargen_file) {
    Project_Folder project;
    project.write("ParGen.xml", pargen_file);
    const descfiles::Desc_Text text = PROFINET_XML_Text(project.path());
    EXPECT_FALSE(text.error) << text.error->english_text().toStdString();
    EXPECT_EQ(check_gsdml(text.bytes), QStringList());
    return text.bytes;
}

// The line of the access point, whose attributes carry the station name.
QByteArray access_point_line(const QByteArray& text) {
    for (const QByteArray& line : text.split('\n'))
        if (line.trimmed().startsWith("<DeviceAccessPointItem "))
            return line.trimmed();
    return {};
}

TEST(GSDML_File, StationAndLengthAreTheGoldenFile) {
    EXPECT_EQ(gsdml_of(pargen("<PROFINET_NAME_STA>plant-gw1</PROFINET_NAME_STA>"
                              "<PROFINET_NB_OUT>120</PROFINET_NB_OUT>")),
              fixture("station_gsdml.xml"));
}

struct Read_Case {
    const char* name;
    const char* pargen; // elements inside the root of ParGen.xml
    int input_len;
    const char* station;
};

void PrintTo(const Read_Case& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const Read_Case read_cases[] = {
    {"ElementsMissing",     "", 1439, "devicename9"},
    {"HexLength",           "<PROFINET_NB_OUT>0x20</PROFINET_NB_OUT>", 32, "devicename9"},
    // As a pretty-printing tool lays the number out; the name is a text and keeps its blanks.
    {"LengthWithBlanks",    "<PROFINET_NB_OUT> 120 </PROFINET_NB_OUT>", 120, "devicename9"},
    {"LengthOnItsOwnLines", "\n  <PROFINET_NB_OUT>\n    0x20\n  </PROFINET_NB_OUT>\n"
                            "  <PROFINET_NAME_STA>plant-gw1</PROFINET_NAME_STA>\n", 32, "plant-gw1"},
    {"LengthBetweenTabs",   "<PROFINET_NB_OUT>\t7\r\n</PROFINET_NB_OUT>", 7, "devicename9"},
    {"BlankName",           "<PROFINET_NAME_STA>   </PROFINET_NAME_STA>", 1439, "devicename9"},
    {"EmptyName",           "<PROFINET_NAME_STA/>", 1439, "devicename9"},
    {"BothValues",          "<PROFINET_NAME_STA>x1</PROFINET_NAME_STA><PROFINET_NB_OUT>7</PROFINET_NB_OUT>", 7, "x1"},
    {"SmallestLength",      "<PROFINET_NB_OUT>1</PROFINET_NB_OUT>", 1, "devicename9"},
};
// clang-format on

class GSDML_Reading : public ::testing::TestWithParam<Read_Case> {};

TEST_P(GSDML_Reading, TakesItsOwnDefaults) {
    const Read_Case& c = GetParam();
    Project_Folder project;
    project.write("ParGen.xml", pargen(c.pargen));
    const descfiles::PROFINET_Par_Read read = Read_PROFINET_Par(project.path());
    EXPECT_TRUE(read.pargen_found);
    EXPECT_FALSE(read.error);
    EXPECT_EQ(read.par, (PROFINET_Par{.GSDML_Input_Len = c.input_len,
                                      .GSDML_Output_Len = 4,
                                      .GSDML_Station_Name = QString::fromUtf8(c.station)}));
}

INSTANTIATE_TEST_SUITE_P(Cases, GSDML_Reading, ::testing::ValuesIn(read_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A length that holds no number, blanks around it or not, is refused at its place: no
// file, and no length of its own in its stead.
TEST(GSDML_File, LengthThatHoldsNoNumberIsRefusedWithItsPlace) {
    for (const char* text : {"many", "", " 1 2 ", "12 bytes"}) {
        SCOPED_TRACE(text);
        Project_Folder project;
        project.write("ParGen.xml",
                      QByteArray("<Par_Gen>\n  <PROFINET_NAME_STA>gw</PROFINET_NAME_STA>"
                                 "\n  <PROFINET_NB_OUT>") +
                          text + "</PROFINET_NB_OUT>\n</Par_Gen>\n");
        const descfiles::Desc_Text written = PROFINET_XML_Text(project.path());
        ASSERT_TRUE(written.error);
        EXPECT_TRUE(written.bytes.isEmpty());
        EXPECT_EQ(written.error->english_text(),
                  QStringLiteral("File %1, line 3, column 4: element PROFINET_NB_OUT: \"%2\" is "
                                 "not a number; the field PROFINET Number Byte Out takes 1 to "
                                 "1439; no GSDML file is written")
                      .arg(project.file("ParGen.xml"), QString::fromUtf8(text)));
    }
}

// Without communication parameters there is no converter to describe, and a module of no
// bytes is below the schema's minimum: no file.
TEST(GSDML_File, WithoutParGenThereIsNoFile) {
    Project_Folder project;
    const descfiles::PROFINET_Par_Read read = Read_PROFINET_Par(project.path());
    EXPECT_FALSE(read.pargen_found);
    EXPECT_FALSE(read.error);
    const descfiles::Desc_Text text = PROFINET_XML_Text(project.path());
    ASSERT_TRUE(text.error);
    EXPECT_TRUE(text.bytes.isEmpty());
    EXPECT_EQ(text.error->file, project.file("ParGen.xml"));
    EXPECT_EQ(text.error->message.english(),
              QStringLiteral("the communication parameters are not set; no "
                             "GSDML file is written"));
}

// Names the communication editor lets through, written and checked against the schema's
// DNS_CompatibleName.
TEST(GSDML_File, NamesOfStationTheEditorTakesPassTheSchema) {
    const QString names[] = {
        QStringLiteral("devicename1"),     QStringLiteral("a"),    QStringLiteral("0"),
        QStringLiteral("plc-north-hall7"), // 15 characters, as many as the converter holds
        QStringLiteral("hall-3.line-1.g"), QStringLiteral("a--b"), QString(15, u'q'),
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_EQ(project::station_name_fault(name), std::nullopt);
        const QByteArray text =
            gsdml_of(pargen(QByteArray("<PROFINET_NAME_STA>") + name.toLatin1() +
                            "</PROFINET_NAME_STA><PROFINET_NB_OUT>1</PROFINET_NB_OUT>"));
        EXPECT_TRUE(
            access_point_line(text).contains("DNS_CompatibleName=\"" + name.toLatin1() + "\""));
    }
}

// The writer keeps any text well-formed, whatever it is handed.
TEST(GSDML_File, WriterEscapesWhatXmlReserves) {
    const QByteArray text = descfiles::GSDML_Text(
        PROFINET_Par{.GSDML_Input_Len = 1, .GSDML_Station_Name = QStringLiteral("a&b<c>\"d'e\tf")});
    EXPECT_TRUE(access_point_line(text).contains(
        "DNS_CompatibleName=\"a&amp;b&lt;c&gt;&quot;d&apos;e&#9;f\""))
        << access_point_line(text).toStdString();
    pugi::xml_document document;
    ASSERT_TRUE(document.load_buffer(text.constData(), static_cast<size_t>(text.size()),
                                     pugi::parse_default, pugi::encoding_latin1));
    const pugi::xml_node item = document.find_node(
        [](const pugi::xml_node& n) { return QByteArray(n.name()) == "DeviceAccessPointItem"; });
    EXPECT_STREQ(item.attribute("DNS_CompatibleName").value(), "a&b<c>\"d'e\tf");
}

struct Refused_Case {
    const char* name;
    const char* pargen;
    const char* element;
    const char* message;
};

void PrintTo(const Refused_Case& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const Refused_Case refused_cases[] = {
    // Names the schema's DNS_CompatibleName or the name-of-station rule refuses.
    {"Underscore",       "<PROFINET_NAME_STA>mbus_gw1</PROFINET_NAME_STA>",      "PROFINET_NAME_STA", "the name of station \"mbus_gw1\" holds \"_\". A name of station has 15 characters at most"},
    {"Blank",            "<PROFINET_NAME_STA>gateway 1</PROFINET_NAME_STA>",     "PROFINET_NAME_STA", "\"gateway 1\" holds a blank"},
    {"BlanksAround",     "<PROFINET_NAME_STA> gw </PROFINET_NAME_STA>",          "PROFINET_NAME_STA", "\" gw \" holds a blank"},
    {"LastDot",          "<PROFINET_NAME_STA>gw1.</PROFINET_NAME_STA>",          "PROFINET_NAME_STA", "\"gw1.\" has an empty label"},
    {"Accent",           "<PROFINET_NAME_STA>caf\xC3\xA9</PROFINET_NAME_STA>",   "PROFINET_NAME_STA", "holds \"\xC3\xA9\""},
    {"UpperCase",        "<PROFINET_NAME_STA>Plant</PROFINET_NAME_STA>",         "PROFINET_NAME_STA", "holds the upper-case letter \"P\""},
    {"Reserved",         "<PROFINET_NAME_STA>a&amp;b</PROFINET_NAME_STA>",       "PROFINET_NAME_STA", "holds \"&\""},
    {"Tab",              "<PROFINET_NAME_STA>a&#9;b</PROFINET_NAME_STA>",        "PROFINET_NAME_STA", "holds U+0009"},
    {"EuroSign",         "<PROFINET_NAME_STA>gw\xE2\x82\xAC</PROFINET_NAME_STA>", "PROFINET_NAME_STA", "holds \"\xE2\x82\xAC\""},
    {"CjkCharacter",     "<PROFINET_NAME_STA>\xE4\xB8\xAD</PROFINET_NAME_STA>",  "PROFINET_NAME_STA", "holds \"\xE4\xB8\xAD\""},
    {"OneTooLong",       "<PROFINET_NAME_STA>plc-north-hall7x</PROFINET_NAME_STA>", "PROFINET_NAME_STA", "\"plc-north-hall7x\" has 16 characters. A name"},
    {"TwentyLong",       "<PROFINET_NAME_STA>plant-one.hall-two.x</PROFINET_NAME_STA>", "PROFINET_NAME_STA", "has 20 characters. A name"},
    {"LongLabel",        "<PROFINET_NAME_STA>a234567890123456789012345678901234567890123456789012345678901234</PROFINET_NAME_STA>",
                                                                                 "PROFINET_NAME_STA", "has 64 characters"},
    {"IpAddress",        "<PROFINET_NAME_STA>192.168.0.1</PROFINET_NAME_STA>",   "PROFINET_NAME_STA", "reads as an IP address"},
    // Not XML 1.0 at all: refused where the file is read, at its place.
    {"ControlCharacter", "<PROFINET_NAME_STA>a&#1;b</PROFINET_NAME_STA>",       "",                  ""},
    // Held to the field's rule, as the window and the compile hold it.
    {"LengthTooLarge",   "<PROFINET_NB_OUT>1440</PROFINET_NB_OUT>",             "PROFINET_NB_OUT",   "\"1440\" is outside 1 to 1439, the range of the field PROFINET Number Byte Out"},
    {"LengthZero",       "<PROFINET_NB_OUT>0</PROFINET_NB_OUT>",                "PROFINET_NB_OUT",   "\"0\" is outside 1 to 1439"},
    {"NegativeLength",   "<PROFINET_NB_OUT>-1</PROFINET_NB_OUT>",               "PROFINET_NB_OUT",   "\"-1\" is outside 1 to 1439"},
};
// clang-format on

class GSDML_Refusals : public ::testing::TestWithParam<Refused_Case> {};

TEST_P(GSDML_Refusals, WriteNoFile) {
    const Refused_Case& c = GetParam();
    Project_Folder project;
    project.write("ParGen.xml", pargen(c.pargen));
    const descfiles::Desc_Text text = PROFINET_XML_Text(project.path());
    ASSERT_TRUE(text.error);
    EXPECT_TRUE(text.bytes.isEmpty());
    EXPECT_EQ(text.error->file, project.file("ParGen.xml"));
    EXPECT_EQ(text.error->element.english(), QString::fromLatin1(c.element));
    EXPECT_TRUE(text.error->message.english().contains(QString::fromUtf8(c.message)))
        << text.error->message.english().toStdString();
    if (*c.element) {
        EXPECT_TRUE(
            text.error->message.english().contains(QLatin1String("o GSDML file is written")));
    }
    // Every refusal of a value the file holds gives its place.
    EXPECT_GT(text.error->line, 0);
    EXPECT_GT(text.error->column, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, GSDML_Refusals, ::testing::ValuesIn(refused_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GSDML_File, UnreadableParGenIsAnError) {
    Project_Folder project;
    project.write("ParGen.xml", "<Par_Gen><PROFINET_NB_OUT>1</Par_Gen>");
    const descfiles::Desc_Text text = PROFINET_XML_Text(project.path());
    ASSERT_TRUE(text.error);
    EXPECT_EQ(text.error->file, project.file("ParGen.xml"));
    EXPECT_TRUE(text.bytes.isEmpty());
}

TEST(GSDML_File, NameSuffixIsTheDate) {
    EXPECT_EQ(descfiles::GSDML_Name_Suffix(QDate(2013, 1, 9)), QStringLiteral("-20130109.xml"));
    EXPECT_EQ(descfiles::GSDML_Name_Suffix(QDate(2024, 12, 31)), QStringLiteral("-20241231.xml"));
}

struct Name_Case {
    const char* typed;
    const char* name; // nullptr: refused
};

TEST(GSDML_File, UserPartJoinsTheFixedParts) {
    // clang-format off
    const Name_Case cases[] = {
        {"",         "PRE-SUF.xml"},
        {"   ",      "PRE-SUF.xml"},
        {"line2",    "PRE_line2-SUF.xml"},
        {"_line2",   "PRE_line2-SUF.xml"},
        {"__x",      "PRE__x-SUF.xml"},
        {" a b ",    "PRE_ a b -SUF.xml"},
        {"v1.2",     "PRE_v1.2-SUF.xml"},
        {"a/b",      nullptr},
        {"a\\b",     nullptr},
        {"..",       "PRE_..-SUF.xml"},
        {"x..y",     "PRE_x..y-SUF.xml"},
        {"a:b",      nullptr},
        {"..",       "PRE_..-SUF.xml"},
        {".",        "PRE_.-SUF.xml"},
        {"a\tb",     nullptr},
        {"a\nb",     nullptr},
    };
    // clang-format on
    for (const Name_Case& c : cases) {
        const std::optional<QString> name = descfiles::GSDML_File_Name(
            QStringLiteral("PRE"), QString::fromLatin1(c.typed), QStringLiteral("-SUF.xml"));
        if (c.name)
            EXPECT_EQ(name, std::optional<QString>(QString::fromLatin1(c.name))) << c.typed;
        else
            EXPECT_FALSE(name) << c.typed;
    }
}

TEST(GSDML_File, SaveDialogProposesTheNameAndOnlyItsFolderCounts) {
    const QString name = QStringLiteral("GSDML-V2.31-Korvex-VA58207_a-20130109.xml");
    const platform::File_Dialog_Request request = descfiles::GSDML_Save_Request("/p/Plant", name);
    EXPECT_EQ(request.folder, QStringLiteral("/p/Plant"));
    EXPECT_EQ(request.file_name, name);
    EXPECT_EQ(request.filter,
              QStringLiteral("PROFINET XML (GSDML-V2.31-Korvex-VA58207_a-20130109.xml)"));
    EXPECT_EQ(descfiles::GSDML_Save_Request("/p", "GSDML_a b-1.xml").filter,
              QStringLiteral("PROFINET XML (*.xml)"));
    EXPECT_EQ(descfiles::GSDML_Target_Path("/q/other/typed.txt", name),
              QStringLiteral("/q/other/") + name);
}

} // namespace
