/*
 * Checks how ParGen.xml is turned into values and back. read_pargen returns values together with
 * an optional error and write_pargen returns only an optional error, so an empty optional means
 * success throughout. Reading is tried on missing, odd and broken files, and saved files are
 * compared with texts written by hand. set_aside_unreadable_pargen is checked to move a broken
 * file away whole before a new one is saved. Tables of cases drive the parameterised tests, and
 * each test works in a temporary folder of its own.
 */
#include "pargen_fixtures.h"
#include "pargen_printers.h"
#include "project/pargen_file.h"
#include "support/files.h"
#include "support/malformed_xml.h"

#include "support/qt_printers.h"
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <stdexcept>

namespace {

using pargen_fixtures::Type_Case;
using pargen_fixtures::type_cases;
using project::ParGen_Values;
using project::read_pargen;
using project::write_pargen;
using test_support::read_file;

// An ASSERT leaves only the function it stands in, so a failed write is reported here but the
// calling test runs on. The ASSERT macros also need a function that returns void. The qualified
// name in the call picks the helper of test_support; without it the function would call itself.
void write_file(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(test_support::write_file(path, bytes)) << path.toStdString();
}

// Every field at a value that no other field holds, lists away from their defaults and
// neighbouring check boxes set differently, so that any two elements swapped show: the
// values of the files `distinct` of the fixtures.
ParGen_Values distinct_values() {
    ParGen_Values v;
    v.Working_mode = 1;
    // In the three address rows of this block the tens digit stands for the row and the last digit
    // for the place in it: 13 is Eth_IP3, 24 is Eth_SM4. A mix-up can be traced from the number
    // alone.
    v.Eth_IP1 = "11", v.Eth_IP2 = "12", v.Eth_IP3 = "13", v.Eth_IP4 = "14";
    v.Eth_SM1 = "21", v.Eth_SM2 = "22", v.Eth_SM3 = "23", v.Eth_SM4 = "24";
    v.Eth_GAT1 = "31", v.Eth_GAT2 = "32", v.Eth_GAT3 = "33", v.Eth_GAT4 = "34";
    v.Eth_EN_GAT = true;
    // Meter_Baud 7 and Meter_Par 2 are the last entries of their lists, as are DN_BAUD 2,
    // wMBus_Mode 4 and wMBus_Radio_Channel 8 below. One more and the value would be outside the
    // list and be written as the default.
    v.Meter_Baud = 7, v.Meter_Par = 2, v.Meter_Req_Delay = "41", v.Meter_NS_Error_Code = "42";
    v.DN_ID = "51", v.DN_BAUD = 2, v.DN_NB_IN = "52";
    v.Eth_NumByte_OUT = "61";
    v.PROFI_ID = "71", v.PROFI_NB_IN = "72", v.PROFI_GSD = true, v.Enable_TX = false;
    v.PROFI_NB_OUT = "73", v.Hardware_Type = 1;
    v.Sel_Dev_MBus_Present = 1, v.wMBus_Mode = 4, v.wMBus_Radio_Channel = 8;
    v.PROFINET_IP1 = "81", v.PROFINET_IP2 = "82", v.PROFINET_IP3 = "83", v.PROFINET_IP4 = "84";
    v.PROFINET_SM1 = "85", v.PROFINET_SM2 = "86", v.PROFINET_SM3 = "87", v.PROFINET_SM4 = "88";
    v.PROFINET_GAT1 = "91", v.PROFINET_GAT2 = "92", v.PROFINET_GAT3 = "93";
    v.PROFINET_GAT4 = "94", v.PROFINET_EN_GAT = false, v.PROFINET_NAME_STA = "station";
    v.PROFINET_NB_OUT = "95", v.PROFINET_AUTO_CALC_BYTE = true;
    v.CAN_ID_DEV = "101", v.CAN_BAUD = 3, v.CAN_SET_OPE = true, v.CAN_NET_OPE = false;
    v.CAN_DELAY = "102", v.CAN_SDO_TIMEOUT = "103", v.CANopen_Enable_Sync = true;
    v.CANopen_Sync_Time = "104";
    return v;
}

class ParGen_File_Per_Type : public ::testing::TestWithParam<Type_Case> {
protected:
    // dir has to stay before path: members are initialised in the order of their declaration, and
    // the initialiser of path asks dir for its name. The folder and its content are removed with
    // the fixture.
    QTemporaryDir dir;
    QString path = dir.filePath("ParGen.xml");
};

TEST_P(ParGen_File_Per_Type, MissingFileGivesDefaultsAndSaveWritesThemInOrder) {
    const Type_Case& c = GetParam();
    const project::ParGen_Read read = read_pargen(path, c.type);
    ASSERT_FALSE(read.error.has_value());
    EXPECT_FALSE(QFileInfo::exists(path)); // reading creates nothing

    ASSERT_FALSE(write_pargen(path, read.values, c.type).has_value());
    const QByteArray first = read_file(path);
    EXPECT_EQ(first, QByteArray(c.defaults));

    // Read back and saved again: the same bytes.
    const project::ParGen_Read again = read_pargen(path, c.type);
    ASSERT_FALSE(again.error.has_value());
    EXPECT_EQ(again.values, read.values);
    ASSERT_FALSE(write_pargen(path, again.values, c.type).has_value());
    EXPECT_EQ(read_file(path), first);
}

TEST_P(ParGen_File_Per_Type, EveryElementHoldsItsOwnField) {
    const Type_Case& c = GetParam();
    // Comparing with the fixed text catches two elements swapped in the writer even if the reader
    // swaps them the same way, which a plain round trip would let through.
    ASSERT_FALSE(write_pargen(path, distinct_values(), c.type).has_value());
    const QByteArray first = read_file(path);
    EXPECT_EQ(first, QByteArray(c.distinct));

    // The second save checks the reader: two fields swapped on reading come out in each other's
    // elements. read.values is not compared with distinct_values(), because the file of one type
    // holds only that type's fields and the rest come back at their defaults.
    const project::ParGen_Read read = read_pargen(path, c.type);
    ASSERT_FALSE(read.error.has_value());
    ASSERT_FALSE(write_pargen(path, read.values, c.type).has_value());
    EXPECT_EQ(read_file(path), first);
}

TEST_P(ParGen_File_Per_Type, TypedFormsSurviveSaveAndRead) {
    const Type_Case& c = GetParam();
    // Each type holds the M-Bus block; the other fields keep their defaults.
    ParGen_Values typed;
    typed.Meter_Req_Delay = "0x0A";
    typed.Meter_NS_Error_Code = "$ff";
    ASSERT_FALSE(write_pargen(path, typed, c.type).has_value());
    const QByteArray bytes = read_file(path);
    EXPECT_TRUE(bytes.contains("<Meter_Req_Delay>0x0A</Meter_Req_Delay>"));
    EXPECT_TRUE(bytes.contains("<Meter_NS_Error_Code>$ff</Meter_NS_Error_Code>"));

    const project::ParGen_Read read = read_pargen(path, c.type);
    ASSERT_FALSE(read.error.has_value());
    // Comparing the whole structure works for each type, since both typed fields are in the M-Bus
    // block and an element that a type lacks is read as its default, which typed also holds.
    EXPECT_EQ(read.values, typed);
}

INSTANTIATE_TEST_SUITE_P(Types, ParGen_File_Per_Type, ::testing::ValuesIn(type_cases),
                         [](const auto& info) { return "type" + std::to_string(info.param.type); });

TEST(ParGen_File, TypedTextsAreWrittenAsTypedAndReadBackUnchanged) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ParGen.xml");
    ParGen_Values typed;
    typed.Eth_IP1 = "0x0A";
    typed.Eth_IP2 = "$ff";
    // The blank in front, like the leading zero of the next text, is part of the value; neither is
    // trimmed or read as a number.
    typed.Eth_IP3 = " 7";
    typed.Eth_IP4 = "010";
    typed.PROFI_ID = "";             // not checked, written empty
    typed.PROFI_NB_IN = "a<b & c>d"; // not checked, escaped
    typed.PROFI_NB_OUT = "\u00fc";   // UTF-8
    // Type 3 is used because its file has both the Ethernet and the PROFI elements. In the
    // expected text below the umlaut stands as its two UTF-8 bytes; the second escape ends at the
    // < that follows, which is no hex digit. A digit or a letter from a to f there would be taken
    // into the escape.
    ASSERT_FALSE(write_pargen(path, typed, 3).has_value());

    // clang-format off
    const QByteArray expected =
        "<Par_Gen><Eth_IP1>0x0A</Eth_IP1><Eth_IP2>$ff</Eth_IP2><Eth_IP3> 7</Eth_IP3>"
        "<Eth_IP4>010</Eth_IP4><Eth_SM1>255</Eth_SM1><Eth_SM2>255</Eth_SM2><Eth_SM3>255</Eth_SM3>"
        "<Eth_SM4>0</Eth_SM4><Eth_GAT1>192</Eth_GAT1><Eth_GAT2>168</Eth_GAT2><Eth_GAT3>0</Eth_GAT3>"
        "<Eth_GAT4>1</Eth_GAT4><Eth_EN_GAT>0</Eth_EN_GAT><PROFI_ID/>"
        "<PROFI_NB_IN>a&lt;b &amp; c&gt;d</PROFI_NB_IN><PROFI_GSD>0</PROFI_GSD>"
        "<Enable_TX>0</Enable_TX><PROFI_NB_OUT>\xC3\xBC</PROFI_NB_OUT>"
        "<Working_mode>0</Working_mode><Hardware_Type>2</Hardware_Type>" MBUS_DEFAULTS
        "</Par_Gen><!--SW_VERSION = 3.007-->";
    // clang-format on
    EXPECT_EQ(read_file(path), expected);

    const project::ParGen_Read read = read_pargen(path, 3);
    ASSERT_FALSE(read.error.has_value());
    // PROFI_ID has to come back empty here: an empty element is a value, while an absent one gives
    // the default 10.
    EXPECT_EQ(read.values, typed);
}

TEST(ParGen_File, ListIndexOutsideItsListIsWrittenAsItsDefault) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ParGen.xml");
    ParGen_Values values;
    values.Meter_Baud = -1; // a list without selection
    values.Meter_Par = 3;
    values.CAN_BAUD = 9;
    // Writing puts the defaults in without an error, and a default need not be the first entry: -1
    // becomes 0 for Meter_Baud, 3 becomes 1 for Meter_Par and 9 becomes 8 for CAN_BAUD.
    ASSERT_FALSE(write_pargen(path, values, 6).has_value());
    const QByteArray bytes = read_file(path);
    EXPECT_TRUE(bytes.contains("<Meter_Baud>0</Meter_Baud><Meter_Par>1</Meter_Par>"));
    EXPECT_TRUE(bytes.contains("<CAN_BAUD>8</CAN_BAUD>"));
    EXPECT_FALSE(bytes.contains("-1"));
}

TEST(ParGen_File, PortsAreAlwaysTheConstants) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ParGen.xml");
    // Neither number is a constant the writer uses, so a port taken over from the file would show
    // in the output.
    write_file(path, "<Par_Gen><Eth_PORT>1</Eth_PORT><PROFINET_PORT>2</PROFINET_PORT></Par_Gen>");
    for (const int type : {2, 4, 5}) {
        const project::ParGen_Read read = read_pargen(path, type);
        ASSERT_FALSE(read.error.has_value());
        const QString out = dir.filePath(QStringLiteral("out%1.xml").arg(type));
        ASSERT_FALSE(write_pargen(out, read.values, type).has_value());
        const QByteArray bytes = read_file(out);
        const char* port =
            type == 5 ? "<PROFINET_PORT>34964</PROFINET_PORT>" : "<Eth_PORT>44818</Eth_PORT>";
        EXPECT_TRUE(bytes.contains(port)) << "type " << type;
    }
}

TEST(ParGen_File, ElementsOfAnotherTypeAreIgnoredAndDropped) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ParGen.xml");
    write_file(path, "<Par_Gen><Eth_IP1>10</Eth_IP1><CAN_ID_DEV>5</CAN_ID_DEV><DN_ID>7</DN_ID>"
                     "<PROFI_GSD>1</PROFI_GSD></Par_Gen>");
    const project::ParGen_Read read = read_pargen(path, 2);
    ASSERT_FALSE(read.error.has_value());
    // Comparing with otherwise default values shows that the CAN, DN and PROFI elements leave no
    // trace in what was read, not just that the next save omits them.
    ParGen_Values expected;
    expected.Eth_IP1 = "10";
    EXPECT_EQ(read.values, expected);

    ASSERT_FALSE(write_pargen(path, read.values, 2).has_value());
    const QByteArray bytes = read_file(path);
    EXPECT_TRUE(bytes.startsWith("<Par_Gen><Eth_IP1>10</Eth_IP1>"));
    for (const char* other : {"CAN_ID_DEV", "DN_ID", "PROFI_GSD"})
        EXPECT_FALSE(bytes.contains(other)) << other;
}

// One file to read and what it has to give. The name becomes part of the test name, so it may hold
// only letters, digits and underscores and has to be unique in the table.
struct Read_Case {
    const char* name;
    int type;
    const char* file;
    std::function<void(ParGen_Values&)> expected; // changes to the defaults
};

// GoogleTest finds this through the namespace of the type and uses it in its messages; without it
// a case would be shown as raw bytes.
void PrintTo(const Read_Case& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const Read_Case read_cases[] = {
    {"edit_values_as_they_stand", 3,
     "<Par_Gen><Eth_IP1>0x0A</Eth_IP1><Eth_IP2>$ff</Eth_IP2><Eth_IP3> 7</Eth_IP3><Eth_IP4/>"
     "<Eth_SM1>999</Eth_SM1><PROFI_ID>abc</PROFI_ID></Par_Gen>",
     [](ParGen_Values& v) { v.Eth_IP1 = "0x0A"; v.Eth_IP2 = "$ff"; v.Eth_IP3 = " 7"; v.Eth_IP4 = "";
                            // Text fields are not checked on reading: 999 and abc come through as
                            // they stand, and the empty Eth_IP4 gives an empty text instead of its
                            // default 5.
                            v.Eth_SM1 = "999"; v.PROFI_ID = "abc"; }},
    {"escaped_text", 5,
     "<Par_Gen><PROFINET_NAME_STA>a&amp;b&lt;</PROFINET_NAME_STA></Par_Gen>",
     [](ParGen_Values& v) { v.PROFINET_NAME_STA = "a&b<"; }},
    {"index_in_every_number_form", 6,
     "<Par_Gen><CAN_BAUD>$3</CAN_BAUD><Meter_Baud> 7</Meter_Baud><Meter_Par>0x0</Meter_Par></Par_Gen>",
     [](ParGen_Values& v) { v.CAN_BAUD = 3; v.Meter_Baud = 7; v.Meter_Par = 0; }},
    {"index_leading_zero_is_decimal", 4,
     "<Par_Gen><wMBus_Radio_Channel>010</wMBus_Radio_Channel><Meter_Baud>07</Meter_Baud></Par_Gen>",
     [](ParGen_Values& v) { v.wMBus_Radio_Channel = 0; v.Meter_Baud = 7; }},
    // As a pretty-printing tool lays the file out: an index is read without the blanks and
    // line ends around it, an edit value keeps them.
    {"index_with_blanks_around", 3,
     "<Par_Gen>\n  <Eth_IP1> 10 </Eth_IP1>\n  <Meter_Baud> 3 </Meter_Baud>\n"
     "  <Meter_Par>\n    2\n  </Meter_Par>\n  <Hardware_Type>\t1\r\n</Hardware_Type>\n"
     "  <Working_mode> 0x1 </Working_mode>\n</Par_Gen>\n",
     [](ParGen_Values& v) { v.Eth_IP1 = " 10 "; v.Meter_Baud = 3; v.Meter_Par = 2; v.Hardware_Type = 1;
                            v.Working_mode = 1; }},
    // A number past 32 bits is outside every list, like any other such number.
    {"index_past_32_bits_reads_as_missing", 3,
     "<Par_Gen><Hardware_Type>99999999999</Hardware_Type><Meter_Par>-99999999999</Meter_Par></Par_Gen>",
     [](ParGen_Values&) {}},
    {"index_outside_list_reads_as_missing", 3,
     "<Par_Gen><Hardware_Type>3</Hardware_Type><Meter_Par>-1</Meter_Par><Meter_Baud>8</Meter_Baud>"
     "<Working_mode>2</Working_mode></Par_Gen>",
     [](ParGen_Values& v) { v.Hardware_Type = 2; v.Meter_Par = 1; v.Meter_Baud = 0; v.Working_mode = 0; }},
    {"index_last_entries", 4,
     "<Par_Gen><Working_mode>1</Working_mode><Sel_Dev_MBus_Present>1</Sel_Dev_MBus_Present>"
     "<wMBus_Mode>4</wMBus_Mode><wMBus_Radio_Channel>8</wMBus_Radio_Channel></Par_Gen>",
     [](ParGen_Values& v) { v.Working_mode = 1; v.Sel_Dev_MBus_Present = 1; v.wMBus_Mode = 4;
                            // Together with the next case this fixes where the lists end: 1 is
                            // taken and 2 is not for Sel_Dev_MBus_Present, 4 and not 5 for
                            // wMBus_Mode, 8 and not 9 for wMBus_Radio_Channel. A list that grows
                            // needs both cases changed.
                            v.wMBus_Radio_Channel = 8; }},
    {"index_past_last_entries", 4,
     "<Par_Gen><Sel_Dev_MBus_Present>2</Sel_Dev_MBus_Present><wMBus_Mode>5</wMBus_Mode>"
     "<wMBus_Radio_Channel>9</wMBus_Radio_Channel></Par_Gen>",
     [](ParGen_Values&) {}},
    {"devicenet_baud", 1,
     "<Par_Gen><DN_BAUD>3</DN_BAUD></Par_Gen>",
     [](ParGen_Values&) {}},
    {"flag_only_on_exactly_one", 6,
     "<Par_Gen><Eth_EN_GAT>1</Eth_EN_GAT><CAN_SET_OPE> 1</CAN_SET_OPE><CAN_NET_OPE>01</CAN_NET_OPE>"
     "<CANopen_Enable_Sync>true</CANopen_Enable_Sync></Par_Gen>",
     [](ParGen_Values& v) { v.Eth_EN_GAT = true; }},
    {"flag_with_blank_after", 5,
     "<Par_Gen><PROFINET_EN_GAT>1 </PROFINET_EN_GAT><PROFINET_AUTO_CALC_BYTE>1</PROFINET_AUTO_CALC_BYTE></Par_Gen>",
     [](ParGen_Values& v) { v.PROFINET_AUTO_CALC_BYTE = true; }},
    {"wrong_case_elements_are_missing", 3,
     "<Par_Gen><eth_ip1>10</eth_ip1><HARDWARE_TYPE>0</HARDWARE_TYPE><Eth_en_gat>1</Eth_en_gat>"
     "<profi_id>3</profi_id></Par_Gen>",
     [](ParGen_Values&) {}},
    {"root_name_not_tested", 1,
     "<Other><DN_ID>5</DN_ID></Other>",
     [](ParGen_Values& v) { v.DN_ID = "5"; }},
    {"declaration_and_comment_before_root", 1,
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- by hand -->\n<Par_Gen><DN_ID>5</DN_ID></Par_Gen>",
     [](ParGen_Values& v) { v.DN_ID = "5"; }},
    {"first_of_two_elements", 1,
     "<Par_Gen><DN_ID>1</DN_ID><DN_ID>2</DN_ID></Par_Gen>",
     [](ParGen_Values& v) { v.DN_ID = "1"; }},
    {"nested_elements_are_not_children", 1,
     "<Par_Gen><Group><DN_ID>5</DN_ID></Group></Par_Gen>",
     [](ParGen_Values&) {}},
    {"attributes_are_not_values", 1,
     "<Par_Gen><DN_ID value=\"5\"/></Par_Gen>",
     [](ParGen_Values& v) { v.DN_ID = ""; }},
    {"empty_root", 5,
     "<Par_Gen/>",
     [](ParGen_Values&) {}},
    // Blanks alone in an element are its value, as the editor's field shows it; blanks
    // between the elements are layout.
    {"blanks_alone_are_the_value", 5,
     "<Par_Gen>\n  <PROFINET_NAME_STA> </PROFINET_NAME_STA>\n  <PROFINET_NB_OUT>\t</PROFINET_NB_OUT>\n</Par_Gen>",
     [](ParGen_Values& v) { v.PROFINET_NAME_STA = " "; v.PROFINET_NB_OUT = "\t"; }},
};
// clang-format on

class ParGen_Read_Cases : public ::testing::TestWithParam<Read_Case> {};

TEST_P(ParGen_Read_Cases, GivesTheValuesOrTheirDefaults) {
    const Read_Case& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("ParGen.xml");
    write_file(path, c.file);
    const project::ParGen_Read read = read_pargen(path, c.type);
    ASSERT_FALSE(read.error.has_value()) << read.error->english_text().toStdString();
    ParGen_Values expected;
    // The row's changes are applied to the defaults, so fields the row does not name are checked
    // too: a value that lands in the wrong field fails the test.
    c.expected(expected);
    EXPECT_EQ(read.values, expected);
    EXPECT_EQ(read_file(path), QByteArray(c.file)); // reading changes nothing
}

INSTANTIATE_TEST_SUITE_P(ParGen_File, ParGen_Read_Cases, ::testing::ValuesIn(read_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct Bad_File_Case {
    const char* name;
    // Not a plain C string as in the other tables: the binary row begins with a zero byte, where a
    // C string would end, so that row gives its length of 6 and all its bytes reach the file.
    QByteArray bytes;
};

void PrintTo(const Bad_File_Case& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const Bad_File_Case bad_files[] = {
    {"truncated",          "<Par_Gen><Eth_IP1>10</Eth_IP1><Eth_IP2>1"},
    {"cut_in_a_tag",       "<Par_Gen><Eth_IP1>10</Eth_"},
    {"not_xml",            "Eth_IP1=10\nEth_IP2=20\n"},
    {"empty",              ""},
    {"only_a_comment",     "<!--SW_VERSION = 3.007-->"},
    {"mismatched_tags",    "<Par_Gen><Eth_IP1>10</Eth_IP2></Par_Gen>"},
    {"binary",             QByteArray("\x00\xff\xfe<\x01\x02", 6)},
};
// clang-format on

class ParGen_Bad_Files : public ::testing::TestWithParam<Bad_File_Case> {};

TEST_P(ParGen_Bad_Files, GiveTheDefaultsAndAnErrorAndStayAsTheyAre) {
    const Bad_File_Case& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("ParGen.xml");
    write_file(path, c.bytes);
    for (int type = 1; type <= 6; ++type) {
        const project::ParGen_Read read = read_pargen(path, type);
        ASSERT_TRUE(read.error.has_value()) << "type " << type;
        EXPECT_EQ(read.error->file, path);
        EXPECT_FALSE(read.error->message.english().isEmpty());
        // The truncated row holds a complete Eth_IP1 of 10 ahead of the fault, and that must not
        // show: the default 192 has to be there, even for the types that read this element.
        EXPECT_EQ(read.values, ParGen_Values());
    }
    EXPECT_EQ(read_file(path), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(ParGen_File, ParGen_Bad_Files, ::testing::ValuesIn(bad_files),
                         [](const auto& info) { return std::string(info.param.name); });

// An index text that is no number at all. This is an error, unlike a number outside its list,
// which is read as if the element were missing: -1 gives the default, abc is refused.
struct No_Number_Case {
    const char* name;
    const char* text; // of the Meter_Par element, on the file's third line
    const char* message;
};

void PrintTo(const No_Number_Case& c, std::ostream* os) {
    *os << c.name;
}

// clang-format off
const No_Number_Case no_number_cases[] = {
    {"letters",         "abc",  "\"abc\" is not a number; it must be the number of an entry of the list"},
    {"digit_and_letter","1x",   "\"1x\" is not a number; it must be the number of an entry of the list"},
    {"blank_inside",    " 1 2 ","\" 1 2 \" is not a number; it must be the number of an entry of the list"},
    {"fraction",        "1.0",  "\"1.0\" is not a number; it must be the number of an entry of the list"},
    {"empty",           "",     "\"\" is not a number; it must be the number of an entry of the list"},
    // Blanks alone are the element's text, quoted as the file holds them, a line end by its
    // code.
    {"blanks_only",     " \n ", "\" U+000A \" is not a number; it must be the number of an entry of the list"},
};
// clang-format on

class ParGen_Index_No_Number : public ::testing::TestWithParam<No_Number_Case> {};

// A list index that holds no number is refused with its file, element, line and column;
// the file is taken whole or not at all, and stays as it is until it is set aside.
TEST_P(ParGen_Index_No_Number, IsRefusedWithItsPlace) {
    const No_Number_Case& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("ParGen.xml");
    // The good Meter_Baud of 3, whose default is 0, comes first to catch a reader that keeps what
    // it read before the fault. The layout matters too, because the line and column expected below
    // depend on it.
    const QByteArray bytes = QByteArray("<Par_Gen>\n  <Meter_Baud>3</Meter_Baud>\n  <Meter_Par>") +
                             c.text + "</Meter_Par>\n</Par_Gen>\n";
    write_file(path, bytes);
    // Meter_Par is in the M-Bus block, which the file of every type has, so no type may let the
    // text pass.
    for (int type = 1; type <= 6; ++type) {
        SCOPED_TRACE(type);
        const project::ParGen_Read read = read_pargen(path, type);
        ASSERT_TRUE(read.error.has_value());
        EXPECT_EQ(read.error->file, path);
        // The place is that of the element, counted from 1, not of the text in it, so the row
        // whose text holds a line end expects the same numbers.
        EXPECT_EQ(read.error->line, 3);
        EXPECT_EQ(read.error->column, 4); // the element's name, after "  <"
        EXPECT_EQ(read.error->element.english(), QStringLiteral("Meter_Par"));
        EXPECT_EQ(read.error->message.english(), QString::fromUtf8(c.message));
        EXPECT_EQ(read.values, ParGen_Values()); // not the 3 read before the fault
    }
    EXPECT_EQ(read_file(path), bytes);
}

INSTANTIATE_TEST_SUITE_P(ParGen_File, ParGen_Index_No_Number, ::testing::ValuesIn(no_number_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParGen_File, FolderInPlaceOfTheFileIsAnError) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ParGen.xml");
    // A missing file would give the defaults without an error, but a folder of that name must not
    // be taken for a missing file.
    ASSERT_TRUE(QDir(dir.path()).mkdir("ParGen.xml"));
    const project::ParGen_Read read = read_pargen(path, 3);
    ASSERT_TRUE(read.error.has_value());
    EXPECT_EQ(read.values, ParGen_Values());
    EXPECT_TRUE(write_pargen(path, read.values, 3).has_value());
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST(ParGen_File, ATextNoXmlFileCanCarryIsNeverWritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ParGen.xml");
    // The file is there beforehand so that the last check can show that a refused save leaves the
    // old content whole.
    write_file(path, "<Par_Gen/>");
    ParGen_Values values;
    // XML 1.0 leaves U+FFFE out of its characters, and a numeric reference cannot bring it in
    // either, so escaping is no way out.
    values.PROFI_ID = QStringLiteral("1\uFFFE");
    const auto error = write_pargen(path, values, 3);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->file, path);
    EXPECT_EQ(error->element.english(), "PROFI_ID");
    EXPECT_EQ(error->message.english(),
              "the text holds U+FFFE, a character that an XML file cannot carry");
    EXPECT_EQ(read_file(path), "<Par_Gen/>");
}

TEST(ParGen_File, FailedSaveNamesTheFile) {
    QTemporaryDir dir;
    const QString missing_folder = dir.filePath("gone/ParGen.xml");
    const auto error = write_pargen(missing_folder, ParGen_Values(), 3);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->file, missing_folder);
    // The save does not create the folder it lacks; it fails and leaves the place empty.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("gone")));
}

TEST(ParGen_File, UnreadableFileIsKeptBeforeANewOneReplacesIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ParGen.xml");
    const QByteArray first = "<Par_Gen><Eth_IP1>1";
    const QByteArray second = "not xml";

    write_file(path, first);
    ASSERT_TRUE(read_pargen(path, 3).error.has_value());
    // Moves the file to the same name with .bad added; the path is then free, and the save below
    // replaces nothing.
    ASSERT_FALSE(project::set_aside_unreadable_pargen(path).has_value());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(read_file(dir.filePath("ParGen.xml.bad")), first);
    ASSERT_FALSE(write_pargen(path, ParGen_Values(), 3).has_value());

    // A second unreadable file never replaces the first one kept.
    write_file(path, second);
    ASSERT_TRUE(read_pargen(path, 3).error.has_value());
    ASSERT_FALSE(project::set_aside_unreadable_pargen(path).has_value());
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(read_file(dir.filePath("ParGen.xml.bad")), first);
    // The pattern asks for at least one character after .bad, so it skips the first kept file and
    // finds the second without fixing how its name goes on.
    const QStringList kept = QDir(dir.path()).entryList({"ParGen.xml.bad?*"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1) << kept.join(' ').toStdString();
    EXPECT_EQ(read_file(dir.filePath(kept.front())), second);

    // Nothing to keep when there is no file.
    ASSERT_FALSE(project::set_aside_unreadable_pargen(path).has_value());
    // The two are the kept files; the call with no file at the path adds none and reports no
    // error.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST(ParGen_File, ConverterTypeOutsideTheTableIsRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ParGen.xml");
    for (const int type : {0, 7, -1}) {
        // A type outside 1 to 6 comes as an exception, not as an error value like a fault of the
        // file. Reading throws even though the file is missing, which for a valid type gives the
        // defaults.
        EXPECT_THROW(read_pargen(path, type), std::out_of_range);
        EXPECT_THROW(write_pargen(path, ParGen_Values(), type), std::out_of_range);
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}

class ParGen_Malformed : public ::testing::TestWithParam<test_support::Malformed_Xml> {};

// Refused with the place and cause of the fault, every value at its default, the file as
// it was until it is set aside whole before a new one replaces it.
TEST_P(ParGen_Malformed, IsRefusedAndKeptWhole) {
    const test_support::Malformed_Xml& m = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("ParGen.xml");
    const QByteArray bytes = test_support::malformed_bytes(m);
    // Asserted in the test itself, so that a failed write ends the test here.
    ASSERT_TRUE(test_support::write_file(path, bytes));
    const project::ParGen_Read read = read_pargen(path, 3);
    test_support::expect_refusal(m, read.error, path);
    EXPECT_EQ(read.values, ParGen_Values());
    EXPECT_EQ(read_file(path), bytes);
    ASSERT_FALSE(project::set_aside_unreadable_pargen(path).has_value());
    EXPECT_EQ(read_file(path + ".bad"), bytes);
}

INSTANTIATE_TEST_SUITE_P(ParGen_File, ParGen_Malformed,
                         ::testing::ValuesIn(test_support::reader_malformed_xml()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
