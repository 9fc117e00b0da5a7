// ParGen.xml as a pretty-printing tool lays it out: every number the compile takes from
// it is read without the blanks and line ends around it, and a text that still holds no
// number stops the compile at its place. The expected bytes are those of the block and
// trailer tables.
#include "compile_helpers.h"
#include "image_views.h"
#include "support/project_xml.h"

#include <gtest/gtest.h>

namespace {

using namespace compiler_test;
using compiler_test::operator<<;

struct Field {
    Bank bank;
    int block_at; // where the block starts in the bank file
    int offset;   // in the block
    int width;    // 1, 2 or 4 bytes, little-endian
    std::uint32_t value;
};

struct Laid_Out_Case {
    const char* name;
    int type;
    Attributes pargen;
    std::vector<Field> block_fields;
    std::vector<std::pair<const char*, std::uint32_t>> trailer; // of the table image
    Image_View view;
};

std::uint32_t field_of(const bank_reader::Block& block, const Field& f) {
    return f.width == 1   ? block.u8(f.offset)
           : f.width == 2 ? block.u16(f.offset)
                          : block.u32(f.offset);
}

// Par_App is the whole of bank1.bin for types 2 to 6; type 2 also stores Par_Boot at the
// start of bank.bin.
constexpr Bank App = Bank::Bank1;
constexpr Bank Boot = Bank::Bank;

// clang-format off
const Laid_Out_Case laid_out_cases[] = {
    {"devicenet", 1,
     {{"DN_ID", " 12 "}, {"DN_BAUD", "\n    2\n  "}, {"DN_NB_IN", "\t300\t"}, {"Working_mode", " 1"},
      {"Meter_Baud", "5 "}, {"Meter_Par", "\r\n2\r\n"}, {"Meter_Req_Delay", " 0x10 "},
      {"Meter_NS_Error_Code", "\n    7\n  "}},
     {},
     {{"DN_ID", 12}, {"DN_BAUD", 2}, {"DN_NB_IN", 300}, {"Meter_Baud", 5}, {"Meter_Par", 2},
      {"Meter_Req_Delay", 16}, {"Working_mode", 1}, {"NS_Error_Code", 7}},
     DeviceNet_Image},
    {"ethernet_ip", 2,
     {{"Eth_IP1", " 10 "}, {"Eth_IP2", "\n    1\n  "}, {"Eth_IP3", "\t2\t"}, {"Eth_IP4", " 3"},
      {"Eth_SM1", " 255 "}, {"Eth_SM2", " 255 "}, {"Eth_SM3", " 0 "}, {"Eth_SM4", " 0 "},
      {"Eth_GAT1", " 10 "}, {"Eth_GAT2", " 1 "}, {"Eth_GAT3", " 0 "}, {"Eth_GAT4", " 254 "},
      {"Eth_EN_GAT", "\n    1\n  "}, {"Eth_NumByte_OUT", "\n    100\n  "}, {"Working_mode", " 0 "},
      {"Meter_Baud", " 5 "}, {"Meter_Par", " 2 "}, {"Meter_Req_Delay", " 1 "}},
     {{App, 0, 40, 1, 10}, {App, 0, 41, 1, 1}, {App, 0, 42, 1, 2}, {App, 0, 43, 1, 3},
      {App, 0, 44, 1, 255}, {App, 0, 46, 1, 0}, {App, 0, 48, 1, 10}, {App, 0, 51, 1, 254},
      {App, 0, 360, 4, 100}, {App, 0, 508, 4, 9600}, {App, 0, 523, 1, 3},
      {Boot, 0, 12, 4, 9600}, {Boot, 0, 18, 2, 3}, {Boot, 0, 40, 1, 10}, {Boot, 0, 43, 1, 3},
      {Boot, 0, 116, 4, 100}},
     {{"IP1", 10}, {"IP4", 3}, {"EN_GAT", 1}, {"Bytes_Out", 100}, {"Meter_Baud", 5}, {"Meter_Par", 2},
      {"Meter_Req_Delay", 1}},
     EtherNetIP_First},
    {"profibus", 3,
     {{"Eth_IP1", "\r\n172\r\n"}, {"Eth_IP2", " 16 "}, {"Eth_IP3", " 0 "}, {"Eth_IP4", " 9 "},
      {"PROFI_ID", " 9 "}, {"PROFI_NB_IN", "\n    200\n  "}, {"PROFI_GSD", " 1 "},
      {"Enable_TX", "\t1\t"}, {"PROFI_NB_OUT", " 50 "}, {"Working_mode", " 1 "},
      {"Hardware_Type", " 2 "}, {"Meter_Baud", " 6 "}, {"Meter_Par", " 0 "},
      {"Meter_Req_Delay", " 1 "}},
     {{App, 0, 40, 1, 172}, {App, 0, 41, 1, 16}, {App, 0, 43, 1, 9}, {App, 0, 360, 4, 200},
      {App, 0, 364, 4, 50}, {App, 0, 508, 4, 19200}, {App, 0, 523, 1, 0}, {App, 0, 732, 1, 9},
      {App, 0, 733, 1, 1}, {App, 0, 734, 1, 1}, {App, 0, 735, 1, 1}},
     {{"IP1", 172}, {"Meter_Baud", 6}},
     PROFIBUS_First},
    {"wireless_ethernet_ip", 4,
     {{"Eth_IP1", " 10 "}, {"Eth_IP2", " 0 "}, {"Eth_IP3", " 0 "}, {"Eth_IP4", "\n    7\n  "},
      {"Eth_NumByte_OUT", " 300 "}, {"Working_mode", " 0 "}, {"Sel_Dev_MBus_Present", " 1 "},
      {"wMBus_Mode", " 1 "}, {"wMBus_Radio_Channel", "\n    8\n  "}, {"Meter_Baud", " 7 "},
      {"Meter_Par", " 1 "}, {"Meter_Req_Delay", " 1 "}},
     {{App, 0, 40, 1, 10}, {App, 0, 43, 1, 7}, {App, 0, 360, 4, 300}, {App, 0, 508, 4, 38400},
      {App, 0, 523, 1, 2}, {App, 0, 568, 1, 5}, {App, 0, 582, 1, 8}},
     {{"IP4", 7}, {"Bytes_Out", 300}, {"Meter_Baud", 7}},
     Wireless_EtherNetIP},
    {"wireless_profinet", 5,
     {{"Sel_Dev_MBus_Present", "\t0\t"}, {"wMBus_Mode", " 3 "}, {"wMBus_Radio_Channel", " 4 "},
      {"Meter_Baud", " 1 "}, {"Meter_Par", " 2 "}, {"Meter_Req_Delay", " 1 "},
      {"PROFINET_IP1", " 192 "}, {"PROFINET_IP2", " 168 "}, {"PROFINET_IP3", "\n    3\n  "},
      {"PROFINET_IP4", " 4 "}, {"PROFINET_EN_GAT", " 0 "}, {"PROFINET_NAME_STA", "plant-gw1"},
      {"Working_mode", " 0 "}, {"PROFINET_NB_OUT", "\n    1000\n  "}},
     {{App, 0, 40, 1, 192}, {App, 0, 42, 1, 3}, {App, 0, 43, 1, 4}, {App, 0, 48, 4, 0xFFFFFFFF},
      {App, 0, 360, 4, 1000}, {App, 0, 508, 4, 600}, {App, 0, 523, 1, 3}, {App, 0, 568, 1, 17},
      {App, 0, 582, 1, 4}},
     {{"IP3", 3}, {"EN_GAT", 0}, {"Bytes_Out", 1000}, {"Meter_Baud", 1}},
     Wireless_PROFINET},
    {"canopen", 6,
     {{"Eth_IP1", " 10 "}, {"Eth_IP2", " 0 "}, {"Eth_IP3", " 0 "}, {"Eth_IP4", "\n    8\n  "},
      {"Eth_SM1", " 255 "}, {"Eth_SM2", " 0 "}, {"Eth_SM3", " 0 "}, {"Eth_SM4", " 0 "},
      {"Eth_GAT1", " 10 "}, {"Eth_GAT2", " 0 "}, {"Eth_GAT3", " 0 "}, {"Eth_GAT4", " 1 "},
      {"Eth_EN_GAT", " 1 "}, {"Meter_Baud", " 4 "}, {"Meter_Par", " 0 "}, {"Meter_Req_Delay", " 1 "},
      {"CAN_ID_DEV", "\n    7\n  "}, {"CAN_BAUD", " 4 "}, {"CAN_DELAY", " 3 "},
      {"CAN_SDO_TIMEOUT", "\t5000\t"}},
     {{App, 0, 0, 4, 125000}, {App, 0, 4, 4, 125000}, {App, 0, 40, 1, 10}, {App, 0, 43, 1, 8},
      {App, 0, 44, 1, 255}, {App, 0, 51, 1, 1}, {App, 0, 404, 4, 7}, {App, 0, 412, 4, 3000},
      {App, 0, 416, 4, 5000}, {App, 0, 508, 4, 4800}},
     {},
     CANopen_Image},
};
// clang-format on

class Laid_Out_ParGen : public ::testing::TestWithParam<Laid_Out_Case> {};

TEST_P(Laid_Out_ParGen, GivesTheNumbersWithoutTheirBlanks) {
    const Laid_Out_Case& c = GetParam();
    Project_Folder project;
    ASSERT_TRUE(project.write_pargen(pargen_laid_out(c.pargen)));
    ASSERT_TRUE(project.write_mbus(mbus_xml({})));
    const compiler::Images images = compiled(c.type, project.path());
    for (const Field& f : c.block_fields)
        EXPECT_EQ(field_of(block_of(images, f.bank, f.block_at), f), f.value)
            << "bank " << int(f.bank) << " offset " << f.offset;
    const bank_reader::Table table = read_view(images, c.view);
    for (const auto& [item, value] : c.trailer)
        EXPECT_EQ(table.trailer.at(item), value) << item;
}

INSTANTIATE_TEST_SUITE_P(ParGen_Numbers, Laid_Out_ParGen, ::testing::ValuesIn(laid_out_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct No_Number_Case {
    const char* name;
    int type;
    const char* element;
    const char* text;
    const char* field; // its label in the window, after its group's name
    const char* range;
};

// What the trailers of every type require, the CANopen model's Ethernet items included.
const Attributes Every_Required_Item = merged(Required_Items, {{"Eth_IP1", "10"},
                                                               {"Eth_IP2", "0"},
                                                               {"Eth_IP3", "0"},
                                                               {"Eth_IP4", "1"},
                                                               {"Eth_SM1", "255"},
                                                               {"Eth_SM2", "0"},
                                                               {"Eth_SM3", "0"},
                                                               {"Eth_SM4", "0"},
                                                               {"Eth_GAT1", "10"},
                                                               {"Eth_GAT2", "0"},
                                                               {"Eth_GAT3", "0"},
                                                               {"Eth_GAT4", "1"},
                                                               {"Eth_EN_GAT", "0"}});

// Items the compile used to take as their default (the first four) and items it requires.
// clang-format off
const No_Number_Case no_number_cases[] = {
    {"ip_octet",          2, "Eth_IP1",            "ten",      "EtherNet/IP IP Address 1",  "0 to 255"},
    {"gateway_enable",    4, "Eth_EN_GAT",         "on",       "EtherNet/IP GATEWAY",       "0 to 1"},
    {"radio_mode",        5, "wMBus_Mode",         "T",        "wM-Bus Mode",               "0 to 4"},
    {"can_baud",          6, "CAN_BAUD",           "1000K",    "CANopen Baudrate",          "0 to 8"},
    {"working_mode",      1, "Working_mode",       " single ", "DeviceNet Slave Working Mode", "0 to 1"},
    {"profinet_bytes",    5, "PROFINET_NB_OUT",    "1 0",      "PROFINET Number Byte Out",  "1 to 1439"},
    {"meter_baud",        3, "Meter_Baud",         "",         "M-Bus Baudrate",            "0 to 7"},
    {"meter_delay",       2, "Meter_Req_Delay",    "10s",      "M-Bus Cyclic Delay",        "0 to 65535"},
    {"devicenet_id",      1, "DN_ID",              "0x",       "DeviceNet Slave ID Device", "0 to 63"},
    // A line end inside the text is shown by its code.
    {"line_end_inside",   6, "CAN_SDO_TIMEOUT",    "10\n00",   "CANopen SDO Client TimeOut", "1 to 100000000"},
};
// clang-format on

class ParGen_No_Number : public ::testing::TestWithParam<No_Number_Case> {};

// Refused at its place, whichever pass reads it, with the text as the file holds it.
TEST_P(ParGen_No_Number, StopsTheCompileAtItsPlace) {
    const No_Number_Case& c = GetParam();
    Project_Folder project;
    // The element on the file's third line, after the declaration and the root.
    Attributes items = {{QString::fromLatin1(c.element), QString::fromUtf8(c.text)}};
    for (const auto& item : Every_Required_Item)
        if (item.first != QLatin1String(c.element))
            items.push_back(item);
    ASSERT_TRUE(project.write_pargen(pargen_laid_out(items)));
    ASSERT_TRUE(project.write_mbus(mbus_xml({node({}, {variable()})})));
    const platform::File_Error error = compile_error(c.type, project.path());
    EXPECT_EQ(error.file, project.path() + "/ParGen.xml");
    EXPECT_EQ(error.element.english(), QString::fromLatin1(c.element));
    EXPECT_EQ(error.line, 3);
    EXPECT_EQ(error.column, 4);
    EXPECT_EQ(error.message.english(),
              QStringLiteral("\"%1\" is not a number; the field %2 takes %3")
                  .arg(QString::fromUtf8(c.text).replace(u'\n', QStringLiteral("U+000A")),
                       QString::fromUtf8(c.field), QString::fromUtf8(c.range)));
}

INSTANTIATE_TEST_SUITE_P(ParGen_Numbers, ParGen_No_Number, ::testing::ValuesIn(no_number_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A field that an option switches off is never a reason to refuse: while its text is no
// number within the field, the compile takes what it takes for the field's default. Each
// case compiles to the images of the same project with the defaults written in.
struct Switched_Off_Case {
    const char* name;
    int type;
    Attributes options;  // what switches the fields off
    Attributes odd;      // the fields' texts
    Attributes defaults; // the same fields as the editor fills them for a missing element
};

// clang-format off
const Switched_Off_Case switched_off_cases[] = {
    {"ethernet_ip_gateway",  2, {{"Eth_EN_GAT", "0"}}, {{"Eth_GAT1", "abc"}, {"Eth_GAT4", "256"}},
                                                       {{"Eth_GAT1", "192"}, {"Eth_GAT4", "1"}}},
    {"profibus_gateway",     3, {{"Eth_EN_GAT", "0"}}, {{"Eth_GAT1", "abc"}, {"Eth_GAT2", ""}},
                                                       {{"Eth_GAT1", "192"}, {"Eth_GAT2", "168"}}},
    {"profibus_without_ethernet", 3, {{"Hardware_Type", "1"}, {"Eth_EN_GAT", "1"}},
     {{"Eth_IP1", ""}, {"Eth_IP2", ""}, {"Eth_IP3", ""}, {"Eth_IP4", ""}, {"Eth_SM1", ""}, {"Eth_SM4", "x"}, {"Eth_GAT3", ""}},
     {{"Eth_IP1", "192"}, {"Eth_IP2", "168"}, {"Eth_IP3", "0"}, {"Eth_IP4", "5"}, {"Eth_SM1", "255"}, {"Eth_SM4", "0"}, {"Eth_GAT3", "0"}}},
    {"wireless_no_wire",     4, {{"Sel_Dev_MBus_Present", "0"}}, {{"Meter_Req_Delay", "abc"}, {"Meter_NS_Error_Code", ""}},
                                                                 {{"Meter_Req_Delay", "100"}, {"Meter_NS_Error_Code", "0"}}},
    {"profinet_no_wire",     5, {{"Sel_Dev_MBus_Present", "0"}}, {{"Meter_Req_Delay", "70000"}, {"Meter_NS_Error_Code", "x"}},
                                                                 {{"Meter_Req_Delay", "100"}, {"Meter_NS_Error_Code", "0"}}},
    {"canopen_network_start", 6, {{"CAN_NET_OPE", "0"}}, {{"CAN_DELAY", "4294967306"}}, {{"CAN_DELAY", "10"}}},
};
// clang-format on

class ParGen_Switched_Off : public ::testing::TestWithParam<Switched_Off_Case> {};

TEST_P(ParGen_Switched_Off, TakesTheDefaultOfAFieldThatHoldsNoNumberOfIt) {
    const Switched_Off_Case& c = GetParam();
    const auto images_with = [&](const Attributes& fields) {
        Project_Folder project;
        EXPECT_TRUE(project.write_pargen(
            pargen_laid_out(merged(merged(Every_Required_Item, c.options), fields))));
        EXPECT_TRUE(project.write_mbus(mbus_xml({node({}, {variable()})})));
        return compiled(c.type, project.path());
    };
    const compiler::Images odd = images_with(c.odd);
    const compiler::Images defaults = images_with(c.defaults);
    ASSERT_TRUE(defaults.bank.has_value() || defaults.bank1.has_value());
    EXPECT_EQ(odd.bank, defaults.bank);
    EXPECT_EQ(odd.bank1, defaults.bank1);
    EXPECT_EQ(odd.bank2, defaults.bank2);
}

INSTANTIATE_TEST_SUITE_P(ParGen_Numbers, ParGen_Switched_Off,
                         ::testing::ValuesIn(switched_off_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

using namespace compiler_test;

struct Refused_Case {
    const char* name;
    int type;
    const char* element;
    const char* text; // nullptr: the element is left out
    const char* message;
};

// The project with every item the trailers require, `element` as the case gives it.
void write_with(Project_Folder& project, const Refused_Case& c) {
    Attributes items;
    if (c.text)
        items.push_back({QString::fromLatin1(c.element), QString::fromUtf8(c.text)});
    for (const auto& item : Every_Required_Item)
        if (item.first != QLatin1String(c.element))
            items.push_back(item);
    ASSERT_TRUE(project.write_pargen(pargen_laid_out(items)));
    ASSERT_TRUE(project.write_mbus(mbus_xml({node({}, {variable()})})));
}

class ParGen_Refused : public ::testing::TestWithParam<Refused_Case> {};

TEST_P(ParGen_Refused, StopsTheCompileWithTheRange) {
    const Refused_Case& c = GetParam();
    Project_Folder project;
    write_with(project, c);
    const platform::File_Error error = compile_error(c.type, project.path());
    EXPECT_EQ(error.file, project.path() + "/ParGen.xml");
    EXPECT_EQ(error.element.english(), QString::fromLatin1(c.element));
    EXPECT_EQ(error.message.english(), QString::fromUtf8(c.message));
    if (c.text) { // the element on the file's third line, after the declaration and the root
        EXPECT_EQ(error.line, 3);
        EXPECT_EQ(error.column, 4);
    }
}

// A number outside its field's range, one beyond 32 bits included, is refused with the
// field and the range, in every item that has a default as well as in the required ones.
// clang-format off
const Refused_Case refused_cases[] = {
    {"parity_255_ethernet_ip",     2, "Meter_Par", "255",        "\"255\" is outside 0 to 2, the range of the field M-Bus Parity"},
    {"parity_3_canopen",           6, "Meter_Par", "3",          "\"3\" is outside 0 to 2, the range of the field M-Bus Parity"},
    {"parity_minus_1_profinet",    5, "Meter_Par", "-1",         "\"-1\" is outside 0 to 2, the range of the field M-Bus Parity"},
    {"parity_past_32_bits",        2, "Meter_Par", "4294967296", "\"4294967296\" is outside 0 to 2, the range of the field M-Bus Parity"},
    {"baud_past_32_bits",          2, "Meter_Baud", "2147483648", "\"2147483648\" is outside 0 to 7, the range of the field M-Bus Baudrate"},
    {"delay_past_32_bits",         1, "Meter_Req_Delay", "-99999999999",
     "\"-99999999999\" is outside 0 to 65535, the range of the field M-Bus Cyclic Delay"},
    {"devicenet_id_past_32_bits",  1, "DN_ID", "0x100000000", "\"0x100000000\" is outside 0 to 63, the range of the field DeviceNet Slave ID Device"},
    {"octet_300",                  2, "Eth_IP1", "300",          "\"300\" is outside 0 to 255, the range of the field EtherNet/IP IP Address 1"},
    {"sdo_timeout_past_32_bits",   6, "CAN_SDO_TIMEOUT", "4294967297",
     "\"4294967297\" is outside 1 to 100000000, the range of the field CANopen SDO Client TimeOut"},
    {"ns_code_past_32_bits",       4, "Meter_NS_Error_Code", "4294967296",
     "\"4294967296\" is outside 0 to 255, the range of the field M-Bus Node State value"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(ParGen_Numbers, ParGen_Refused, ::testing::ValuesIn(refused_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The CANopen model requires the four gateway octets whether the gateway is on or off.
// clang-format off
const Refused_Case canopen_gateway_cases[] = {
    {"missing",           6, "Eth_GAT3", nullptr, "missing; it must be a whole number"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(CANopen_Gateway_Off, ParGen_Refused,
                         ::testing::ValuesIn(canopen_gateway_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// With the gateway off the CANopen block holds 255.255.255.255 whatever the gateway's
// fields hold: octets, blanks, numbers beyond them or beyond 32 bits, or words.
TEST(ParGen_Numbers, CANopenGatewayOffTakesWhateverItsFieldsHold) {
    Project_Folder project;
    Attributes items = merged(Every_Required_Item, {{"Eth_GAT1", "2147483648"},
                                                    {"Eth_GAT2", "10.0"},
                                                    {"Eth_GAT3", " \n "},
                                                    {"Eth_GAT4", "99999999999"}});
    ASSERT_TRUE(project.write_pargen(pargen_laid_out(items)));
    ASSERT_TRUE(project.write_mbus(mbus_xml({})));
    const compiler::Images images = compiled(6, project.path());
    EXPECT_EQ(block_of(images, App, 0).octets(48),
              (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
}

} // namespace
