// One project per converter type, compiled and compared byte for byte with images
// written field by field from the format tables.
#include "compile_helpers.h"
#include "support/expected_block.h"
#include "support/golden_bytes.h"
#include "support/project_xml.h"

#include <gtest/gtest.h>

namespace {

using namespace compiler_test;

// One heat meter on the wire with one mapped variable: primary address 5, node state
// and identification mapped, a 16-bit minimum value with a scale byte and the VIF text
// "AB".
Test_Node heat_meter(bool wireless_attributes) {
    Test_Node n;
    n.attributes = {{"Enable_Node", "1"},    {"ID_Primary", "5"},   {"ID_Secondary", "12345678"},
                    {"Descrizione", "Heat"}, {"Send_SND_NKE", "1"}, {"Reset_App", "0"},
                    {"Node_State", "1"},     {"Ident_Num", "1"},    {"BCDtoINT_IN", "1"},
                    {"Swap_IN", "0"},        {"Node_ID_Type", "0"}, {"Var_List_Type", "0"},
                    {"Cut_After", "9"}};
    if (wireless_attributes) {
        // What the hidden wireless fields of the editor hold for a wired meter.
        n.attributes.insert(n.attributes.end(), {{"MBus_Type", "1"},
                                                 {"wMBus_ManID", "0"},
                                                 {"wMBus_Add", "0"},
                                                 {"wMBus_Ver", "0"},
                                                 {"wMBus_DevType", "0"},
                                                 {"wMBus_En_Key", "0"},
                                                 {"wMBus_RSSI", "0"}});
    }
    n.variables = {{{"Enable", "1"},
                    {"Desc", "Energy"},
                    {"Type", "21"},
                    {"Fun_Field", "1"},
                    {"Dim", "1"},
                    {"Unit", "3"},
                    {"Scale", "1"},
                    {"StoNumber", "258"},
                    {"Tariff", "2"},
                    {"VIFE", "7"},
                    {"BCDtoINT", "1"},
                    {"SWAP", "0"},
                    {"VIF_ASCII", "AB"},
                    {"Length", "0"},
                    {"TP_Mod_Regs", "0"},
                    {"ForceInteger32", "0"},
                    {"Position", "1"}}};
    return n;
}

// One wireless water meter with one mapped 32-bit value, identification and signal
// strength mapped, its key enabled. Its wired-only attributes are ignored.
Test_Node water_meter() {
    Test_Node n;
    n.attributes = {{"Enable_Node", "1"},      {"ID_Primary", "1"},
                    {"ID_Secondary", "1"},     {"Descrizione", "Water"},
                    {"Send_SND_NKE", "1"},     {"Reset_App", "1"},
                    {"Node_State", "0"},       {"Ident_Num", "1"},
                    {"BCDtoINT_IN", "0"},      {"Swap_IN", "1"},
                    {"Node_ID_Type", "0"},     {"Var_List_Type", "1"},
                    {"Cut_After", "5"},        {"MBus_Type", "0"},
                    {"wMBus_ManID", "0x2C2D"}, {"wMBus_Add", "0x12345678"},
                    {"wMBus_Ver", "3"},        {"wMBus_DevType", "7"},
                    {"wMBus_En_Key", "1"}};
    for (int i = 1; i <= 16; ++i)
        n.attributes.push_back({QStringLiteral("wMBus_Key_%1").arg(i),
                                i % 2 ? QString::number(i) : QStringLiteral("$%1").arg(i, 0, 16)});
    n.attributes.push_back({"wMBus_RSSI", "1"});
    n.variables = {{{"Enable", "1"},
                    {"Desc", "Volume"},
                    {"Type", "2"},
                    {"Fun_Field", "0"},
                    {"Dim", "2"},
                    {"Unit", "0"},
                    {"Scale", "0"},
                    {"StoNumber", "0"},
                    {"Tariff", "0"},
                    {"VIFE", "0"},
                    {"BCDtoINT", "0"},
                    {"SWAP", "1"},
                    {"VIF_ASCII", ""},
                    {"Length", "0"},
                    {"TP_Mod_Regs", "0"},
                    {"ForceInteger32", "0"},
                    {"Position", "2"}}};
    return n;
}

// clang-format off
// The heat meter's 23-byte node record.
QByteArray heat_meter_record(std::uint32_t add, std::uint32_t add_ns, std::uint32_t add_in) {
    return bytes({0x00})                      // ID_Type: primary address
         + bytes({0x00, 0x00, 0x00, 0x05})    // ID 5, most significant byte first
         + le16(1)                            // one variable
         + le32(add)                          // its record
         + bytes({0x01, 0x00, 0x01})          // SND_NKE, Reset_App, Node_State
         + le16(add_ns)
         + bytes({0x01})                      // Ident_Num
         + le16(add_in)
         + bytes({0x01, 0x00, 0x00, 0x0A});   // BCDtoINT_IN, Swap_IN, Var_Type, Cut_After 9 + 1
}

// The heat meter's variable as a 26-byte record.
QByteArray energy_record(std::uint32_t address, std::uint32_t text_at) {
    return bytes({0x15, 0x02, 0x02})          // type 21, minimum (function 2), DIF 16 bits
         + le16(address)
         + bytes({0x01})                      // scale byte mapped
         + le16(address + 2)                  // after the 2-byte value
         + bytes({0x03})                      // unit
         + le32(258) + le32(2)                // storage number, tariff
         + bytes({0x07, 0x01, 0x00, 0x02})    // VIFE, options (BCDtoINT), length, text length
         + le32(text_at)
         + bytes({0x01});                     // position
}
// clang-format on

const QByteArray Energy_Text = bytes({'B', 'A'}); // "AB" from its last character

struct Golden : ::testing::Test {
    Project_Folder project;
    void write(const Attributes& pargen, const std::vector<Test_Node>& nodes) {
        ASSERT_TRUE(project.write_pargen(pargen_xml(pargen)));
        ASSERT_TRUE(project.write_mbus(mbus_xml(nodes)));
    }
};

TEST_F(Golden, DeviceNet) {
    write({{"DN_ID", "10"},
           {"DN_BAUD", "2"},
           {"DN_NB_IN", "300"},
           {"Working_mode", "0"},
           {"Meter_Baud", "5"},
           {"Meter_Par", "1"},
           {"Meter_Req_Delay", "100"},
           {"Meter_NS_Error_Code", "255"}},
          {heat_meter(false)});
    const compiler::Images images = compiled(1, project.path());
    // clang-format off
    const QByteArray expected =
        le32(8) + le32(59)                        // node table, trailer
        + heat_meter_record(31, 0, 1)             // node-state byte at 0, identification at 1
        + energy_record(5, 57)
        + Energy_Text
        + bytes({10, 2}) + le16(300)              // DN_ID, DN_BAUD, DN_NB_IN
        + bytes({5, 1}) + le16(100)               // baud index, parity index, delay
        + bytes({1, 0, 255});                     // node records, working mode, node-state code
    // clang-format on
    EXPECT_EQ(images.bank, expected);
    EXPECT_FALSE(images.bank1.has_value());
    EXPECT_FALSE(images.bank2.has_value());
}

const Attributes Ethernet_10_0_0_7 = {{"Eth_IP1", "10"}, {"Eth_IP2", "0"},   {"Eth_IP3", "0"},
                                      {"Eth_IP4", "7"},  {"Eth_SM1", "255"}, {"Eth_SM2", "255"},
                                      {"Eth_SM3", "0"},  {"Eth_SM4", "0"},   {"Eth_GAT1", "10"},
                                      {"Eth_GAT2", "0"}, {"Eth_GAT3", "0"},  {"Eth_GAT4", "1"}};

Attributes with(Attributes a, const Attributes& more) {
    a.insert(a.end(), more.begin(), more.end());
    return a;
}

TEST_F(Golden, EtherNetIP) {
    write(with(Ethernet_10_0_0_7, {{"Eth_EN_GAT", "1"},
                                   {"Eth_PORT", "44818"},
                                   {"Eth_NumByte_OUT", "100"},
                                   {"Working_mode", "0"},
                                   {"Meter_Baud", "3"},
                                   {"Meter_Par", "2"},
                                   {"Meter_Req_Delay", "65535"},
                                   {"Meter_NS_Error_Code", "0"}}),
          {heat_meter(false)});
    const compiler::Images images = compiled(2, project.path());
    // clang-format off
    const QByteArray trailer =
        bytes({10, 0, 0, 7, 255, 255, 0, 0, 10, 0, 0, 1})  // address, mask, gateway
        + bytes({1}) + le16(44818) + le16(100)              // gateway on, port, bytes out
        + bytes({3, 2}) + le32(65535)                       // baud and parity index, delay
        + bytes({1, 0, 0});
    const QByteArray first_pass =
        bytes({0x80}) + le32(9) + le32(60)
        + heat_meter_record(32, 0, 1) + energy_record(5, 58) + Energy_Text + trailer;
    const QByteArray boot = Expected_Block::boot_defaults()
        .u32(12, 2400).u16(18, 3)                           // M-Bus line: 2400 bit/s, odd
        .octets(40, {10, 0, 0, 7}).octets(44, {255, 255, 0, 0}).octets(48, {10, 0, 0, 1})
        .u16(54, 44818).u16(56, 44818).u16(58, 128)
        .u32(60, 2400).u16(66, 3)
        .u32(116, 100)
        .bytes();
    const QByteArray second_pass =
        boot + bytes({0x80}) + le32(2057) + le32(2108)
        + heat_meter_record(2080, 0, 1) + energy_record(5, 2106) + Energy_Text + trailer;
    const QByteArray app = Expected_Block::app_defaults()
        .octets(40, {10, 0, 0, 7}).octets(44, {255, 255, 0, 0}).octets(48, {10, 0, 0, 1})
        .u16(54, 44818).u16(56, 44818).u8(59, 128)
        .u32(360, 100)
        .u32(508, 2400).u8(523, 3)
        .bytes();
    // clang-format on
    EXPECT_EQ(images.bank, second_pass);
    EXPECT_EQ(images.bank1, app);
    EXPECT_EQ(images.bank2, first_pass);
}

TEST_F(Golden, PROFIBUS) {
    write(with(Ethernet_10_0_0_7, {{"Eth_EN_GAT", "0"},
                                   {"PROFI_ID", "12"},
                                   {"PROFI_NB_IN", "32"},
                                   {"PROFI_GSD", "1"},
                                   {"Enable_TX", "1"},
                                   {"PROFI_NB_OUT", "16"},
                                   {"Working_mode", "0"},
                                   {"Hardware_Type", "0"},
                                   {"Meter_Baud", "6"},
                                   {"Meter_Par", "0"},
                                   {"Meter_Req_Delay", "300"},
                                   {"Meter_NS_Error_Code", "200"}}),
          {heat_meter(false)});
    const compiler::Images images = compiled(3, project.path());
    // clang-format off
    const QByteArray first_pass =
        bytes({0x80}) + le32(9) + le32(60)
        + heat_meter_record(32, 0, 1) + energy_record(5, 58) + Energy_Text
        + bytes({10, 0, 0, 7, 255, 255, 0, 0, 10, 0, 0, 1})  // the gateway as read
        + bytes({0}) + le16(44818)                           // gateway off
        + bytes({6, 0}) + le16(300)
        + bytes({1, 0, 200});
    const QByteArray app = Expected_Block::app_defaults()
        .octets(40, {10, 0, 0, 7}).octets(44, {255, 255, 0, 0})  // gateway off: 255s stay
        .u16(54, 10001).u16(56, 10001).u8(59, 128)
        .u32(360, 32).u32(364, 16)                               // input and output bytes
        .u32(508, 19200).u8(523, 0)
        .u8(732, 12).u8(733, 1).u8(734, 1).u8(735, 0)
        .bytes();
    // With transmission enabled the mapped bytes start at 2.
    const QByteArray own_image =
        le32(8) + le32(61)
        + heat_meter_record(31, 2, 3)
        + bytes({0x15, 0x02, 0x02}) + le16(7)     // type, function, DIF, value at 7
        + bytes({0x01}) + le16(9)                 // scale byte at 9
        + bytes({0x03}) + le32(258) + le32(2)     // unit, storage number, tariff
        + bytes({0x07, 0x01, 0x00})               // VIFE, BCDtoINT, SWAP
        + bytes({0x00, 0x02}) + le32(59)          // length, text length, text at 59
        + bytes({0x00, 0x01})                     // TP_Mod_Regs, position
        + Energy_Text
        + bytes({12, 32, 1})                      // address, input bytes, module per variable
        + bytes({6, 0}) + le16(300)
        + bytes({1, 1, 16, 0, 200});              // nodes, Tx enable, output bytes, mode, code
    // clang-format on
    EXPECT_EQ(images.bank, own_image);
    EXPECT_EQ(images.bank1, app);
    EXPECT_EQ(images.bank2, first_pass);
}

// clang-format off
// The wireless models' table image of the heat meter and the water meter.
QByteArray wireless_image(const QByteArray& trailer) {
    return bytes({0x80}) + le32(13) + le32(119) + le32(39)
        // wired node: node state at 0, identification at 1, variables from 5
        + heat_meter_record(65, 0, 1) + bytes({0x00}) + le16(5)
        // wireless node
        + bytes({0x00, 0x12, 0x34, 0x56, 0x78})   // ID_Type 0, meter address
        + le16(1) + le32(91)
        + bytes({0x00, 0x00, 0x00}) + le16(8)     // SND_NKE, Reset_App, Node_State, Add_NS
        + bytes({0x01}) + le16(8)                 // identification at 8
        + bytes({0x00, 0x01, 0x01, 0x00})         // BCDtoINT_IN, Swap_IN, Var_Type, Cut_After
        + bytes({0x01}) + le16(12)                // signal strength at 12
        + energy_record(5, 117)
        + bytes({0x02, 0x00, 0x04}) + le16(14)    // volume, instantaneous, 32 bits, at 14
        + bytes({0x00}) + le16(18)
        + bytes({0x00}) + le32(0) + le32(0)
        + bytes({0x00, 0x02, 0x00, 0x00})         // VIFE, options (SWAP), length, no text
        + le32(119) + bytes({0x02})
        + Energy_Text
        + trailer;
}

QByteArray water_meter_key_table() {
    return le16(0x2C2D) + bytes({0x78, 0x56, 0x34, 0x12, 3, 7})
        + bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})
        + bytes({1}) + QByteArray(7, '\0')
        + QByteArray(31 * 32, '\0');
}
// clang-format on

const Attributes Radio_And_Line = {
    {"Sel_Dev_MBus_Present", "1"}, {"wMBus_Mode", "3"}, {"wMBus_Radio_Channel", "6"},
    {"Meter_Baud", "4"},           {"Meter_Par", "1"},  {"Meter_Req_Delay", "5"},
    {"Meter_NS_Error_Code", "0"}};

TEST_F(Golden, WirelessEtherNetIP) {
    write(with(with(Ethernet_10_0_0_7, {{"Eth_EN_GAT", "1"},
                                        {"Eth_PORT", "44818"},
                                        {"Eth_NumByte_OUT", "64"},
                                        {"Working_mode", "0"}}),
               Radio_And_Line),
          {heat_meter(true), water_meter()});
    const compiler::Images images = compiled(4, project.path());
    // clang-format off
    const QByteArray trailer =
        bytes({10, 0, 0, 7, 255, 255, 0, 0, 10, 0, 0, 1, 1}) + le16(44818) + le16(64)
        + bytes({4, 1}) + le32(5)
        + bytes({1, 0, 0});                       // one wired node
    const QByteArray app = Expected_Block::app_defaults()
        .octets(40, {10, 0, 0, 7}).octets(44, {255, 255, 0, 0}).octets(48, {10, 0, 0, 1})
        .u16(54, 44818).u16(56, 44818).u8(59, 128)
        .u32(360, 64)
        .u32(504, 19200).u32(508, 4800)
        .u8(522, 0).u8(523, 2).u8(528, 1).u8(534, 8)
        .u8(564, 1)                               // one key in use
        .u8(568, 17).u8(582, 6)                   // mode N2, channel index 6
        .u8(584, 3).u8(585, 5).u8(586, 5)
        .bytes();
    // clang-format on
    EXPECT_FALSE(images.bank.has_value());
    EXPECT_EQ(images.bank1, app + water_meter_key_table());
    EXPECT_EQ(images.bank2, wireless_image(trailer));
    EXPECT_TRUE(images.bank1_holds_keys);
}

TEST_F(Golden, WirelessPROFINET) {
    write(with(Radio_And_Line, {{"PROFINET_IP1", "172"},
                                {"PROFINET_IP2", "16"},
                                {"PROFINET_IP3", "0"},
                                {"PROFINET_IP4", "2"},
                                {"PROFINET_SM1", "255"},
                                {"PROFINET_SM2", "255"},
                                {"PROFINET_SM3", "255"},
                                {"PROFINET_SM4", "0"},
                                {"PROFINET_GAT1", "172"},
                                {"PROFINET_GAT2", "16"},
                                {"PROFINET_GAT3", "0"},
                                {"PROFINET_GAT4", "1"},
                                {"PROFINET_EN_GAT", "0"},
                                {"PROFINET_PORT", "34964"},
                                {"PROFINET_NAME_STA", "plant-7"},
                                {"Working_mode", "0"},
                                {"PROFINET_NB_OUT", "120"},
                                {"PROFINET_AUTO_CALC_BYTE", "0"}}),
          {heat_meter(true), water_meter()});
    const compiler::Images images = compiled(5, project.path());
    // clang-format off
    const QByteArray trailer =
        bytes({172, 16, 0, 2, 255, 255, 255, 0, 172, 16, 0, 1, 0}) + le16(34964) + le16(120)
        + bytes({4, 1}) + le32(5)
        + bytes({1, 0, 0});
    const QByteArray app = Expected_Block::app_defaults()
        .octets(40, {172, 16, 0, 2})              // mask as default, gateway off
        .u16(54, 34964).u16(56, 34964).u8(59, 128)
        .octets(344, {'p', 'l', 'a', 'n'}).u8(348, 't').u8(349, '-').u8(350, '7')
        .u32(360, 120)
        .u32(504, 19200).u32(508, 4800)
        .u8(522, 0).u8(523, 2).u8(528, 1).u8(534, 8)
        .u8(564, 1)
        .u8(568, 17).u8(582, 6)
        .u8(584, 3).u8(585, 5).u8(586, 5)
        .bytes();
    // clang-format on
    EXPECT_FALSE(images.bank.has_value());
    EXPECT_EQ(images.bank1, app + water_meter_key_table());
    EXPECT_EQ(images.bank2, wireless_image(trailer));
}

} // namespace
