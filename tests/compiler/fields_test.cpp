// How each pass reads the nodes' and variables' attributes into their records.
#include "compile_helpers.h"
#include "image_views.h"
#include "support/project_xml.h"

#include <gtest/gtest.h>

namespace {

using namespace compiler_test;
using compiler_test::operator<<;

// Writes the nodes as M_Bus.xml into a project folder of its own and returns the images by value,
// so they outlast the local folder object. The write is checked with EXPECT because ASSERT returns
// without a value and so needs a void function. After a failed write the compile still runs, but
// the test is already marked as failed.
compiler::Images compile_nodes(int type, const std::vector<Test_Node>& nodes) {
    Project_Folder project;
    EXPECT_TRUE(project.write_mbus(mbus_xml(nodes)));
    return compiled(type, project.path());
}

// A readable ID wins over the other two attributes; without one, Node_ID_Type picks ID_Secondary
// (1) or ID_Primary (0), and a missing pick gives 1. The two expected ids differ where ID does not
// fit a signed 32-bit number: 4294967301 is 2^32 + 5, so the first pass keeps the low bits, 5,
// while the PROFIBUS image drops it and falls back to the primary address, 9. The value -1 does
// fit, so both store 0xFFFFFFFF.
struct Address_Case {
    const char* name;
    Attributes node;
    std::uint32_t ethernet_id; // the wired image of types 1 to 3 and the wireless models
    std::uint32_t profibus_id; // the PROFIBUS model's own image
    // One expectation serves both images. It follows Node_ID_Type even where ID supplied the
    // number: id_before_secondary stores 17 with type 1.
    int id_type;
};

// clang-format off
const Address_Case address_cases[] = {
    {"primary",             {{"ID_Primary", "5"}},                                               5,          5,          0},
    {"secondary_decimal",   {{"Node_ID_Type", "1"}, {"ID_Secondary", "12345678"}},               12345678,   12345678,   1},
    {"id_before_secondary", {{"Node_ID_Type", "1"}, {"ID", "17"}, {"ID_Secondary", "5"}},        17,         17,         1},
    {"id_before_primary",   {{"ID", "$10"}, {"ID_Primary", "5"}},                                16,         16,         0},
    {"id_not_a_number",     {{"ID", "x"}, {"ID_Primary", "9"}},                                  9,          9,          0},
    {"id_full_32_bits",     {{"ID", "4294967295"}, {"ID_Primary", "9"}},                         0xFFFFFFFF, 9,          0},
    {"id_above_32_bits",    {{"ID", "4294967301"}, {"ID_Primary", "9"}},                         5,          9,          0},
    {"id_negative",         {{"ID", "-1"}, {"ID_Primary", "9"}},                                 0xFFFFFFFF, 0xFFFFFFFF, 0},
    {"primary_missing",     {{"ID_Primary", Missing}},                                           1,          1,          0},
    {"secondary_missing",   {{"Node_ID_Type", "1"}, {"ID_Primary", "7"}},                        1,          1,          1},
};
// clang-format on

class Meter_Address : public ::testing::TestWithParam<Address_Case> {};

// A single compile of type 3 yields both images, so the two readings of the same attributes are
// compared from one project file.
TEST_P(Meter_Address, PerPass) {
    const Address_Case& c = GetParam();
    const compiler::Images images = compile_nodes(3, {node(c.node, {variable()})});
    const bank_reader::Table first = read_view(images, PROFIBUS_First);
    const bank_reader::Table own = read_view(images, PROFIBUS_Own);
    // The size checks must be ASSERTs: with an empty table the test has to end before nodes[0] is
    // read.
    ASSERT_EQ(first.nodes.size(), 1u);
    ASSERT_EQ(own.nodes.size(), 1u);
    EXPECT_EQ(first.nodes[0].id, c.ethernet_id);
    EXPECT_EQ(own.nodes[0].id, c.profibus_id);
    EXPECT_EQ(first.nodes[0].id_type, c.id_type);
    EXPECT_EQ(own.nodes[0].id_type, c.id_type);
}

// The lambda turns each case's name into the test's suffix, as in
// Fields/Meter_Address.PerPass/primary. GoogleTest needs these names to be non-empty and unique
// within the suite, so a new row must not reuse one.
INSTANTIATE_TEST_SUITE_P(Fields, Meter_Address, ::testing::ValuesIn(address_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Fields, NodeFlagsAndFrameCount) {
    struct Cut_Case {
        QString text;
        // The stored byte, worked out by hand: 300 + 1 = 301, less 256 is 45; 255 + 1 = 256 wraps
        // to 0; -2 + 1 = -1 wraps to 255. The text 4294967296 is 2^32, one past the 32-bit range,
        // so it gives 250 just as a missing attribute does.
        int cut_after;
    };
    // The list index counts frames from 0; the image from 1.
    // The scan writes -1 for one frame and may write past the list; the image keeps the
    // low 8 bits of the number plus one, and 250 where there is no 32-bit number.
    const Cut_Case cuts[] = {{"9", 10},  {"0", 1},    {"249", 250}, {Missing, 250},
                             {"-1", 0},  {"300", 45}, {"255", 0},   {"4294967296", 250},
                             {"$FF", 0}, {"-2", 255}};
    for (const Cut_Case& cut : cuts) {
        // The flags stay at 1 in each round while the frame count changes, so a count that wraps,
        // such as 255, must not disturb the bytes stored beside it.
        const compiler::Images images = compile_nodes(1, {node({{"Send_SND_NKE", "1"},
                                                                {"Reset_App", "1"},
                                                                {"BCDtoINT_IN", "1"},
                                                                {"Swap_IN", "1"},
                                                                {"Var_List_Type", "1"},
                                                                {"Cut_After", cut.text}},
                                                               {variable()})});
        const bank_reader::Table t = read_view(images, DeviceNet_Image);
        ASSERT_EQ(t.nodes.size(), 1u);
        const bank_reader::Node& n = t.nodes[0];
        EXPECT_EQ(n.cut_after, cut.cut_after) << cut.text.toStdString();
        EXPECT_EQ(n.snd_nke, 1);
        EXPECT_EQ(n.reset_app, 1);
        EXPECT_EQ(n.bcd_to_int_in, 1);
        EXPECT_EQ(n.swap_in, 1);
        EXPECT_EQ(n.var_type, 1);
    }
}

// A number attribute that holds no number stops the compile, naming the element and the
// attribute, as the network editor refuses the same file.
struct Not_A_Number_Case {
    // Also the suffix of the test's name, through the lambda given at the instantiation.
    const char* name;
    Attributes node;
    Attributes variable;
    // Nodes count from 1 in the file and variables from 1 within their node, so the lone variable
    // of the lone node is "Variabile 1 of Nodo 1".
    const char* element;
    const char* attribute;
};

// clang-format off
const Not_A_Number_Case not_a_number_cases[] = {
    {"primary",   {{"ID_Primary", "five"}}, {},                      "Nodo 1",                "ID_Primary"},
    {"cut_after", {{"Cut_After", "x"}},     {},                      "Nodo 1",                "Cut_After"},
    {"storage",   {},                       {{"StoNumber", "many"}}, "Variabile 1 of Nodo 1", "StoNumber"},
};
// clang-format on

class Not_A_Number : public ::testing::TestWithParam<Not_A_Number_Case> {};

// The refusal depends on the attribute: "five" in ID_Primary stops the compile, while "x" in ID is
// passed over in favour of ID_Primary, as the address case id_not_a_number shows. The project is
// written here and not through compile_nodes, because that helper expects the compile to succeed.
TEST_P(Not_A_Number, StopsTheCompileNamingTheAttribute) {
    const Not_A_Number_Case& c = GetParam();
    Project_Folder project;
    ASSERT_TRUE(project.write_mbus(mbus_xml({node(c.node, {variable(c.variable)})})));
    const platform::File_Error error = compile_error(3, project.path());
    EXPECT_TRUE(error.file.endsWith("M_Bus.xml")) << error.english_text().toStdString();
    EXPECT_TRUE(error.english_text().contains(QString::fromUtf8(c.attribute)))
        << error.english_text().toStdString();
    EXPECT_TRUE(error.english_text().contains(QString::fromUtf8(c.element)))
        << error.english_text().toStdString();
    EXPECT_TRUE(error.english_text().contains("is not a number"))
        << error.english_text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Fields, Not_A_Number, ::testing::ValuesIn(not_a_number_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A storage number is a number of 64 bits, as the scan writes it, signed or unsigned, and
// every image keeps its low 32 bits; one beyond 64 bits is refused with that range and its
// place, as the network editor refuses the same file.
TEST(Fields, StorageNumberIsReadIn64BitsAndTheImagesKeepItsLow32) {
    // Each expected value is the low half of the 64-bit pattern: 0x8000000112345678 leaves
    // 0x12345678, and 2^63 and -2^63 share the pattern 0x8000000000000000, so both leave 0.
    struct Storage_Case {
        const char* text;
        std::optional<std::uint32_t> storage; // nullopt: refused
    };
    // The range joins the signed minimum, -2^63, to the unsigned maximum, 2^64 - 1. The refused
    // cases include the first number past either end.
    const QString range = QStringLiteral("is outside -9223372036854775808 to 18446744073709551615");
    const Storage_Case cases[] = {
        {"4294967295", 0xFFFFFFFFu},
        {"9223372036854775807", 0xFFFFFFFFu},  // 2^63 - 1
        {"-9223372036854775808", 0u},          // -2^63
        {"9223372036854775808", 0u},           // 2^63
        {"18446744073709551615", 0xFFFFFFFFu}, // 2^64 - 1
        {"0xFFFFFFFFFFFFFFFF", 0xFFFFFFFFu},
        {"0x8000000112345678", 0x12345678u},
        {"-9223372036854775809", std::nullopt},
        {"18446744073709551616", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const Storage_Case& c : cases) {
        // Each text is compiled once for every table image, with the view naming the converter
        // type to compile for. A pass that read storage numbers in its own way would therefore
        // fail under its own view name.
        for (const Image_View& view : All_Table_Images) {
            SCOPED_TRACE(std::string(c.text) + " " + view.name);
            Project_Folder project;
            ASSERT_TRUE(project.write_mbus(
                mbus_xml({node({}, {variable({{"StoNumber", QString::fromLatin1(c.text)}})})})));
            // A refused number must give the whole error record: file, element, attribute and a
            // message that quotes the text as it was written. Nothing is left to read from an
            // image, so the round ends here.
            if (!c.storage) {
                const platform::File_Error error = compile_error(view.type, project.path());
                EXPECT_EQ(error.file, project.path() + "/M_Bus.xml");
                EXPECT_EQ(error.element.english(), QStringLiteral("Variabile 1 of Nodo 1"));
                EXPECT_EQ(error.attribute, QStringLiteral("StoNumber"));
                EXPECT_EQ(error.message.english(),
                          u'"' + QString::fromLatin1(c.text) + "\" " + range);
                continue;
            }
            const bank_reader::Table t = read_view(compiled(view.type, project.path()), view);
            ASSERT_EQ(t.nodes.size(), 1u);
            ASSERT_EQ(t.nodes[0].variables.size(), 1u);
            // The dereference relies on the branch above, which has already left the round for
            // each case without a value.
            EXPECT_EQ(t.nodes[0].variables[0].storage, *c.storage);
        }
    }
}

// The two layouts keep the options differently. One packs them as bits in a single byte: BCDtoINT
// 1, SWAP 2, TP_Mod_Regs 4 and ForceInteger32 8, so tp_and_force gives 12. The PROFIBUS model's
// own record has a byte each for the first three, hence the separate expectations.
struct Variable_Case {
    const char* name;
    Attributes variable;
    bank_reader::Variable expected; // the fields the case looks at
    // Here the attribute is read as a number and its low 8 bits are kept: "257" gives 1, and so
    // does "0x1". The packed options byte shows 0 for both, because its bit needs the exact text
    // "1".
    std::uint8_t profibus_bcd;
    std::uint8_t profibus_swap;
    // The text "-255" gives 1, the low byte of its two's complement form. ForceInteger32 has no
    // counterpart among these bytes: in tp_and_force it shows up in the packed options alone.
    std::uint8_t profibus_tp;
};

// Builds an expected record from values as the image stores them, not as the file writes them: a
// Fun_Field of 1 is passed here as function 2, and a Position of 300 as 44, which is 300 - 256.
// Most parameters are integers that convert to one another, so swapped arguments would compile;
// keep to the column order of the table's heading.
bank_reader::Variable fields(std::uint8_t type, std::uint8_t function, std::uint8_t unit,
                             std::uint32_t storage, std::uint32_t tariff, std::uint8_t vife,
                             std::uint8_t options, QByteArray text, std::uint8_t position) {
    bank_reader::Variable v;
    v.type = type;
    v.function = function;
    v.unit = unit;
    v.storage = storage;
    v.tariff = tariff;
    v.vife = vife;
    v.options = options;
    v.text = std::move(text);
    // The length comes from v.text, since the parameter has just been moved from. It counts
    // Latin-1 bytes, so "m\xB3" has length 2, and one byte can hold lengths up to 255.
    v.text_length = std::uint8_t(v.text.size());
    v.position = position;
    return v;
}

// clang-format off
const Variable_Case variable_cases[] = {
    //                                                                   type fun unit storage     tariff   vife opt text   pos   PROFIBUS bcd swap tp
    {"defaults",            {},                                          fields(0, 0, 0, 0,          0,       0,   0, "",    1),  0, 0, 0},
    {"instantaneous",       {{"Fun_Field", "0"}},                        fields(0, 0, 0, 0,          0,       0,   0, "",    1),  0, 0, 0},
    {"minimum_is_code_2",   {{"Fun_Field", "1"}},                        fields(0, 2, 0, 0,          0,       0,   0, "",    1),  0, 0, 0},
    {"maximum_is_code_1",   {{"Fun_Field", "2"}},                        fields(0, 1, 0, 0,          0,       0,   0, "",    1),  0, 0, 0},
    {"error_state",         {{"Fun_Field", "3"}},                        fields(0, 3, 0, 0,          0,       0,   0, "",    1),  0, 0, 0},
    {"storage_full",        {{"StoNumber", "4294967295"}},               fields(0, 0, 0, 0xFFFFFFFF, 0,       0,   0, "",    1),  0, 0, 0},
    {"tariff_hex",          {{"Tariff", "0xFFFFF"}},                     fields(0, 0, 0, 0,          0xFFFFF, 0,   0, "",    1),  0, 0, 0},
    {"unit_vife_position",  {{"Unit", "10"}, {"VIFE", "151"}, {"Position", "100"}}, fields(0, 0, 10, 0, 0,    151, 0, "",    100), 0, 0, 0},
    {"position_missing",    {{"Position", Missing}},                     fields(0, 0, 0, 0,          0,       0,   0, "",    1),  0, 0, 0},
    {"text_of_type_21",     {{"Type", "21"}, {"VIF_ASCII", "ABC"}},      fields(21, 0, 0, 0,         0,       0,   0, "ABC", 1),  0, 0, 0},
    {"text_latin1",         {{"Type", "21"}, {"VIF_ASCII", "m\u00B3"}},  fields(21, 0, 0, 0,         0,       0,   0, "m\xB3", 1), 0, 0, 0},
    {"text_of_other_type",  {{"Type", "0"}, {"VIF_ASCII", "XYZ"}},       fields(0, 0, 0, 0,          0,       0,   0, "",    1),  0, 0, 0},
    {"text_empty",          {{"Type", "21"}, {"VIF_ASCII", ""}},         fields(21, 0, 0, 0,         0,       0,   0, "",    1),  0, 0, 0},
    {"text_missing",        {{"Type", "21"}},                            fields(21, 0, 0, 0,         0,       0,   0, "",    1),  0, 0, 0},
    {"bcd",                 {{"BCDtoINT", "1"}},                         fields(0, 0, 0, 0,          0,       0,   1, "",    1),  1, 0, 0},
    {"swap",                {{"SWAP", "1"}},                             fields(0, 0, 0, 0,          0,       0,   2, "",    1),  0, 1, 0},
    {"tp_and_force",        {{"TP_Mod_Regs", "1"}, {"ForceInteger32", "1"}}, fields(0, 0, 0, 0,      0,       0,   12, "",   1),  0, 0, 1},
    {"all_options",         {{"BCDtoINT", "1"}, {"SWAP", "1"}, {"TP_Mod_Regs", "1"}, {"ForceInteger32", "1"}}, fields(0, 0, 0, 0, 0, 0, 15, "", 1), 1, 1, 1},
    {"options_as_numbers",  {{"BCDtoINT", "0x1"}, {"SWAP", "2"}, {"TP_Mod_Regs", "3"}}, fields(0, 0, 0, 0, 0,  0,   0, "",    1),  1, 2, 3},
    // What the scan or a hand may write beside the editor's forms: a flag is on only as
    // the text "1", a number keeps its low bits.
    {"options_low_bits",    {{"BCDtoINT", "257"}, {"TP_Mod_Regs", "-255"}}, fields(0, 0, 0, 0,   0,       0,   0, "",    1),  1, 0, 1},
    {"swap_one_as_hex",     {{"SWAP", "0x1"}},                           fields(0, 0, 0, 0,          0,       0,   0, "",    1),  0, 1, 0},
    {"storage_negative",    {{"StoNumber", "-1"}},                       fields(0, 0, 0, 0xFFFFFFFF, 0,       0,   0, "",    1),  0, 0, 0},
    {"storage_above_32_bits", {{"StoNumber", "4294967301"}},             fields(0, 0, 0, 5,          0,       0,   0, "",    1),  0, 0, 0},
    {"position_above_255",  {{"Position", "300"}},                       fields(0, 0, 0, 0,          0,       0,   0, "",    44), 0, 0, 0},
    {"position_negative",   {{"Position", "-1"}},                        fields(0, 0, 0, 0,          0,       0,   0, "",    255), 0, 0, 0},
    {"position_past_32_bits", {{"Position", "4294967296"}},              fields(0, 0, 0, 0,          0,       0,   0, "",    1),  0, 0, 0},
};
// clang-format on

class Variable_Fields : public ::testing::TestWithParam<Variable_Case> {};

// Type 3 yields both record layouts from one compile. The common fields must agree in both, and
// the options are then checked in the form that each layout uses.
TEST_P(Variable_Fields, PerPass) {
    const Variable_Case& c = GetParam();
    const compiler::Images images = compile_nodes(3, {node({}, {variable(c.variable)})});
    for (const Image_View& view : {PROFIBUS_First, PROFIBUS_Own}) {
        const bank_reader::Table t = read_view(images, view);
        ASSERT_EQ(t.nodes.size(), 1u);
        ASSERT_EQ(t.nodes[0].variables.size(), 1u);
        const bank_reader::Variable& v = t.nodes[0].variables[0];
        const bank_reader::Variable& e = c.expected;
        EXPECT_EQ(v.type, e.type) << view.name;
        EXPECT_EQ(v.function, e.function) << view.name;
        EXPECT_EQ(v.unit, e.unit) << view.name;
        EXPECT_EQ(v.storage, e.storage) << view.name;
        EXPECT_EQ(v.tariff, e.tariff) << view.name;
        EXPECT_EQ(v.vife, e.vife) << view.name;
        EXPECT_EQ(v.text_length, e.text_length) << view.name;
        EXPECT_EQ(v.text, e.text) << view.name;
        EXPECT_EQ(v.position, e.position) << view.name;
        // The view's kind decides which members to compare: three separate option bytes for the
        // PROFIBUS layout, the packed byte for the other.
        if (view.kind == Table_Kind::PROFIBUS) {
            EXPECT_EQ(v.bcd_to_int, c.profibus_bcd);
            EXPECT_EQ(v.swap, c.profibus_swap);
            EXPECT_EQ(v.tp_mod_regs, c.profibus_tp);
        } else {
            EXPECT_EQ(v.options, e.options);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, Variable_Fields, ::testing::ValuesIn(variable_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A meter with MBus_Type 0, which makes it wireless. Node_ID_Type, Send_SND_NKE, Reset_App and
// Cut_After are deliberately non-zero, so that a wireless record showing 0 for them proves they
// were ignored and not just absent.
Test_Node wireless_meter(const Attributes& overrides) {
    Attributes a = {{"MBus_Type", "0"},    {"wMBus_ManID", "0x2C2D"}, {"wMBus_Add", "0x12345678"},
                    {"wMBus_Ver", "3"},    {"wMBus_DevType", "7"},    {"wMBus_En_Key", "1"},
                    {"Node_ID_Type", "1"}, {"Send_SND_NKE", "1"},     {"Reset_App", "1"},
                    {"Cut_After", "4"}};
    // The attributes count from 1 and the key bytes from 0xF0: wMBus_Key_1 is "240" (0xF0) and
    // wMBus_Key_16 is "255" (0xFF). Sixteen different values reveal a shifted or reversed key, and
    // key() below must build the same sequence.
    for (int i = 1; i <= 16; ++i)
        a.push_back({QStringLiteral("wMBus_Key_%1").arg(i), QString::number(0xF0 + i - 1)});
    return node(merged(a, overrides), {variable()});
}

// The address has two byte orders: the node record stores it most significant byte first, the key
// entry least significant byte first. The raw bytes are compared here so that both orders are
// fixed without relying on a reader for the key table.
TEST(Fields, WirelessRecordAndKeyEntry) {
    const compiler::Images images = compile_nodes(4, {wireless_meter({})});
    const bank_reader::Table t = read_view(images, Wireless_EtherNetIP);
    ASSERT_EQ(t.nodes.size(), 1u);
    const bank_reader::Node& n = t.nodes[0];
    EXPECT_EQ(n.id, 0x12345678u); // stored 12 34 56 78
    // These four stay 0 although the meter's attributes set them to 1, 1, 1 and 4, since they
    // apply to wired nodes.
    EXPECT_EQ(n.id_type, 0);
    EXPECT_EQ(n.snd_nke, 0);
    EXPECT_EQ(n.reset_app, 0);
    EXPECT_EQ(n.cut_after, 0);
    const QByteArray bank1 = images.bank1.value_or(QByteArray());
    // The size is 2048 bytes followed by 32 key entries of 32 bytes: 2048 + 1024 = 3072. The
    // offsets below build on it.
    ASSERT_EQ(bank1.size(), 3072);
    // Manufacturer 0x2C2D as 2D 2C, address 0x12345678 as 78 56 34 12, then version 3 and device
    // type 7: 8 bytes in all.
    EXPECT_EQ(bank1.mid(2048, 8), QByteArray::fromHex("2D2C785634120307"));
    // The 16 key bytes in attribute order, then the enabled flag, which ends the used part of the
    // entry at 2073.
    EXPECT_EQ(bank1.mid(2056, 17), QByteArray::fromHex("F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF01"));
    // Seven zero bytes fill the first entry up to 2080, and the other 31 entries are zero as well.
    EXPECT_EQ(bank1.mid(2073), QByteArray(7 + 31 * 32, '\0'));
}

struct Key_Case {
    const char* name;
    Attributes meter;
    bank_reader::Key_Entry expected;
};

// Builds the expected key entry. With key_bytes false the key keeps its default value: a meter
// whose wMBus_En_Key is 0 or missing must not have its key written to the image, although its key
// attributes are still in the file.
bank_reader::Key_Entry key(std::uint16_t man, std::uint32_t address, std::uint8_t version,
                           std::uint8_t dev_type, std::uint8_t enabled, bool key_bytes) {
    bank_reader::Key_Entry e;
    e.man_id = man;
    e.address = address;
    e.version = version;
    e.dev_type = dev_type;
    e.enabled = enabled;
    if (key_bytes)
        for (int i = 0; i < 16; ++i)
            e.key[i] = std::uint8_t(0xF0 + i);
    return e;
}

// clang-format off
const Key_Case key_cases[] = {
    {"as_written",         {},                                              key(0x2C2D, 0x12345678, 3, 7, 1, true)},
    {"key_disabled",       {{"wMBus_En_Key", "0"}},                         key(0x2C2D, 0x12345678, 3, 7, 0, false)},
    {"key_flag_missing",   {{"wMBus_En_Key", Missing}},                     key(0x2C2D, 0x12345678, 3, 7, 0, false)},
    {"address_negative",   {{"wMBus_Add", "-1"}},                           key(0x2C2D, 0xFFFFFFFF, 3, 7, 1, true)},
    {"address_full",       {{"wMBus_Add", "4294967295"}},                   key(0x2C2D, 0xFFFFFFFF, 3, 7, 1, true)},
    {"narrow_fields_keep_low_bits", {{"wMBus_ManID", "$12345"}, {"wMBus_Ver", "0x1FF"}, {"wMBus_DevType", "258"}},
                                                                             key(0x2345, 0x12345678, 0xFF, 2, 1, true)},
    {"not_numbers",        {{"wMBus_ManID", "ABC"}, {"wMBus_Add", ""}},     key(0, 0, 3, 7, 1, true)},
};
// clang-format on

class Key_Entries : public ::testing::TestWithParam<Key_Case> {};

// Both wireless types must build the same entry. Too large a number keeps the low bits its field
// can hold: $12345 becomes 0x2345 in 16 bits, and 258 becomes 2 in 8 bits. A text that is no
// number gives 0 here and does not stop the compile.
TEST_P(Key_Entries, FromTheMeter) {
    const Key_Case& c = GetParam();
    for (int type : {4, 5}) {
        const compiler::Images images = compile_nodes(type, {wireless_meter(c.meter)});
        const auto entries = bank_reader::read_key_table(images.bank1.value_or(QByteArray()), 2048);
        ASSERT_TRUE(entries.has_value());
        const bank_reader::Key_Entry& k = entries->at(0);
        EXPECT_EQ(k.man_id, c.expected.man_id);
        EXPECT_EQ(k.address, c.expected.address);
        EXPECT_EQ(k.version, c.expected.version);
        EXPECT_EQ(k.dev_type, c.expected.dev_type);
        EXPECT_EQ(k.key, c.expected.key);
        EXPECT_EQ(k.enabled, c.expected.enabled);
        EXPECT_TRUE(k.reserved_zero);
        // The table record and the key entry must carry the same address, also for the wrapped and
        // unreadable ones.
        EXPECT_EQ(
            read_view(images, type == 4 ? Wireless_EtherNetIP : Wireless_PROFINET).nodes.at(0).id,
            c.expected.address);
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, Key_Entries, ::testing::ValuesIn(key_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Key entries are numbered by wireless record, not by place in the file. Wired nodes come first in
// the table, so entry i belongs to nodes[wired_count + i]: the meter with address 3 is fourth in
// the file, third in the table and second among the keys.
TEST(Fields, KeyEntriesFollowTheWirelessRecords) {
    // The second meter has no enabled variable: no record, no key entry.
    Test_Node silent = wireless_meter({{"wMBus_Add", "2"}});
    silent.variables = {variable({{"Enable", "0"}})};
    const compiler::Images images = compile_nodes(
        5, {wireless_meter({{"wMBus_Add", "1"}}), silent, node({{"MBus_Type", "1"}}, {variable()}),
            wireless_meter({{"wMBus_Add", "3"}, {"wMBus_En_Key", "0"}})});
    const bank_reader::Table t = read_view(images, Wireless_PROFINET);
    ASSERT_EQ(t.nodes.size(), 3u);
    EXPECT_EQ(t.wired_count, 1u);
    EXPECT_EQ(t.nodes[1].id, 1u);
    EXPECT_EQ(t.nodes[2].id, 3u);
    const auto entries = bank_reader::read_key_table(images.bank1.value_or(QByteArray()), 2048);
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(entries->at(0).address, 1u);
    EXPECT_EQ(entries->at(1).address, 3u);
    EXPECT_EQ(entries->at(1).enabled, 0);
    // The free entries must be zero, which also proves that address 2 of the silent meter was not
    // written further down the table.
    for (int i = 2; i < 32; ++i) {
        EXPECT_EQ(entries->at(i).address, 0u);
        EXPECT_EQ(entries->at(i).man_id, 0u);
    }
    // This byte counts the key entries, including the one whose key is disabled: addresses 1 and 3
    // make 2.
    EXPECT_EQ(block_of(images, Bank::Bank1, 0).u8(564), 2u);
}

} // namespace

namespace {

using namespace compiler_test;

// M_Bus.xml with each node and each variable on a line of its own, a variable two blanks
// in: the root on line 1, then the elements in file order.
QByteArray one_element_a_line(const std::vector<Test_Node>& nodes) {
    QByteArray xml = mbus_xml(nodes);
    // The closing tags stay where they are, because "</Nodo" has a slash after the bracket and
    // does not match "<Nodo". Only line breaks and blanks between elements are added, so the
    // attributes are unchanged.
    xml.replace("<Nodo", "\n<Nodo").replace("<Variabile", "\n  <Variabile");
    return xml;
}

// A text or a scale the image cannot take is refused at the variable's line and column, as
// every number is.
TEST(Fields, RefusedVariableTextsAndScalesGiveTheirLineAndColumn) {
    struct Case {
        const char* name;
        // The converter type to compile for; the scale is tried with type 6, the two texts with
        // types 1 and 4.
        int type;
        Attributes bad; // of the second variable of the second node, on line 6
        const char* attribute;
        // A part of the message that identifies the cause: the character outside Latin-1, the
        // length of 256 that is one more than a length byte can hold, or the quoted scale.
        const char* words;
    };
    const Case cases[] = {
        {"vif_text_euro", 1, {{"Type", "21"}, {"VIF_ASCII", "EUR \u20AC"}}, "VIF_ASCII", "U+20AC"},
        {"vif_text_long",
         4,
         {{"Type", "21"}, {"VIF_ASCII", QString(256, u'x')}},
         "VIF_ASCII",
         "256"},
        {"canopen_scale", 6, {{"Scale", "yes"}}, "Scale", "\"yes\" is not a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project_Folder project;
        // The faulty variable is second in the second node, so a position or number taken from the
        // first node or the first variable would show. The lines are: root 1, first node 2, its
        // variable 3, second node 4, its variables 5 and 6.
        ASSERT_TRUE(project.write_mbus(one_element_a_line(
            {node({}, {variable()}), node({{"ID_Primary", "2"}}, {variable(), variable(c.bad)})})));
        const platform::File_Error error = compile_error(c.type, project.path());
        EXPECT_EQ(error.file, project.path() + "/M_Bus.xml");
        EXPECT_EQ(error.element.english(), QStringLiteral("Variabile 2 of Nodo 2"));
        EXPECT_EQ(error.attribute, QString::fromLatin1(c.attribute));
        EXPECT_EQ(error.line, 6);
        EXPECT_EQ(error.column, 4); // the element's name, after two blanks and "<"
        EXPECT_TRUE(error.message.english().contains(QString::fromUtf8(c.words)))
            << error.message.english().toStdString();
    }
}

} // namespace
