// The CANopen model's images compiled from small projects and compared byte for byte
// with images written field by field from the format tables: the parameter block with
// the access tables behind it (bank1.bin) and the node table image (bank2.bin).
#include "compile_helpers.h"
#include "support/expected_block.h"
#include "support/golden_bytes.h"
#include "support/project_xml.h"

#include <gtest/gtest.h>

namespace {

using namespace compiler_test;

constexpr int CANopen = 6;

// clang-format off
// An entry that holds nothing: twelve zero bytes, eight address words 0xFFFF, four zeros.
QByteArray empty_entry() {
    return QByteArray(12, '\0') + QByteArray(16, char(0xFF)) + QByteArray(4, '\0');
}

QByteArray empty_entries(int count) {
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += empty_entry();
    return out;
}

// The block of a compile without ParGen.xml: the CANopen defaults, the six table
// addresses, the second serial line and the radio bytes of the first pass.
Expected_Block block_without_pargen() {
    return Expected_Block::canopen_defaults()
        .u32(472, 0x68800).u32(476, 0x6C800).u32(480, 0x70800)
        .u32(484, 0x72800).u32(488, 0x74800).u32(492, 0x75800)
        .u32(504, 19200).u8(522, 0).u8(528, 1).u8(534, 8)
        .u8(584, 3).u8(585, 5).u8(586, 5);
}

// The ParGen.xml items that the compile requires, with plain values.
const Attributes Required_CANopen_Items = {
    {"Eth_IP1", "10"},  {"Eth_IP2", "0"},   {"Eth_IP3", "0"},   {"Eth_IP4", "7"},
    {"Eth_SM1", "255"}, {"Eth_SM2", "255"}, {"Eth_SM3", "0"},   {"Eth_SM4", "0"},
    {"Eth_GAT1", "10"}, {"Eth_GAT2", "0"},  {"Eth_GAT3", "0"},  {"Eth_GAT4", "1"},
    {"Eth_EN_GAT", "1"},
    {"Meter_Baud", "5"}, {"Meter_Par", "0"}, {"Meter_Req_Delay", "500"}};
// clang-format on

class CANopen_Golden : public ::testing::Test {
public:
    Project_Folder project;
    void write_pargen(const Attributes& items) {
        ASSERT_TRUE(project.write_pargen(pargen_xml(items)));
    }
    void write_access(const char* file, const char* root, const std::vector<Test_Group>& groups) {
        ASSERT_TRUE(project.write_file(QString::fromLatin1(file), access_xml(root, groups)));
    }
};

TEST_F(CANopen_Golden, NoProjectFiles) {
    const compiler::Images images = compiled(CANopen, project.path());
    EXPECT_FALSE(images.bank.has_value());
    EXPECT_EQ(images.bank2, bytes({128, 13, 0, 0, 0, 13, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(images.bank1.has_value());
    EXPECT_EQ(images.bank1->size(), 59392);
    EXPECT_EQ(*images.bank1, block_without_pargen().bytes() + empty_entries(1792));
}

TEST_F(CANopen_Golden, ParGenOnly) {
    write_pargen(merged(Required_CANopen_Items, {{"Meter_NS_Error_Code", "3"}}));
    const compiler::Images images = compiled(CANopen, project.path());
    // clang-format off
    const QByteArray expected =
        bytes({128}) + le32(13) + le32(13) + le32(0)
        + QByteArray(19, '\0') + le32(500)    // Meter_Req_Delay
        + bytes({0, 0, 3});                   // no node records, 0, node-state code
    // clang-format on
    EXPECT_EQ(images.bank2, expected);
    EXPECT_EQ(images.bank2->size(), 39);
}

// The three access files, each with rows in the groups that are not compiled too.
TEST_F(CANopen_Golden, AccessTables) {
    // clang-format off
    write_access("SDO_Server_CANopen.xml", "DeviceNet_Master_to_SDO_CANopen", {
        {"SDO_Read", {
            {{"Index", "0x2000"}, {"SubIndex", "1"}, {"NByte", "1"}, {"Address_B1", "10"},
             {"Mnemonic", "a"}},
            {{"Index", "8192"}, {"SubIndex", "$0A"}, {"NByte", "4"}, {"Address_B1", "20"},
             {"Address_B2", "21"}, {"Address_B3", "22"}, {"Address_B4", "0x117"},
             {"Mnemonic", "b"}}}},
        {"SDO_Write", {
            {{"Index", "1"}, {"SubIndex", "1"}, {"NByte", "1"}, {"Address_B1", "1"}}}}});
    write_access("SDO_Client_CANopen.xml", "DeviceNet_Master_to_SDO_CANopen", {
        {"SDO_Read", {
            {{"Device_ID", "9"}, {"Index", "9"}, {"SubIndex", "9"}, {"NByte", "1"},
             {"Poll_Time", "9"}, {"Address_B1", "9"}}}},
        {"SDO_Write", {
            {{"Device_ID", "5"}, {"Index", "0x1000"}, {"SubIndex", "2"}, {"NByte", "2"},
             {"Poll_Time", "70000"}, {"On_Change", "Y"}, {"Address_B1", "30"},
             {"Address_B2", "31"}, {"Address_B3", "99"}},
            {{"Device_ID", "6"}, {"Index", "4097"}, {"SubIndex", "0"}, {"NByte", "1"},
             {"Poll_Time", "4294967297"}, {"On_Change", "y"}, {"Address_B1", "40"}}}}});
    write_access("PDO_CANopen.xml", "DeviceNet_Master_to_PDO", {
        {"Receive_PDO", {
            {{"COB-ID", "1"}, {"Dimension", "1"}, {"Address_B1", "1"}, {"TimeOut", "1"}}}},
        {"Transmit_PDO", {
            {{"COB-ID", "0x181"}, {"Dimension", "2"}, {"Address_B1", "10"}, {"Address_B2", "11"},
             {"Address_B3", "12"}, {"Send_Time", "100"}, {"On_Change", "Y"}},
            {{"COB-ID", "-1"}, {"Dimension", "8"}, {"Address_B1", "1"}, {"Address_B2", "2"},
             {"Address_B3", "3"}, {"Address_B4", "4"}, {"Address_B5", "5"}, {"Address_B6", "6"},
             {"Address_B7", "7"}, {"Address_B8", "65537"}, {"Send_Time", "0"}}}}});

    const QByteArray server_1 =
        le32(0) + le16(0x2000) + bytes({1, 0}) + le32(0)
        + le16(0) + le16(0) + le16(0) + le16(0)             // offsets 12 to 18
        + le16(10) + le16(0) + le16(0) + le16(0)            // B1 only: NByte 1
        + bytes({1, 0}) + le16(0);
    const QByteArray server_2 =
        le32(0) + le16(0x2000) + bytes({10, 0}) + le32(0)
        + le16(0) + le16(0) + le16(0) + le16(0)
        + le16(20) + le16(21) + le16(22) + le16(0x117)
        + bytes({4, 0}) + le16(0);
    const QByteArray client_1 =
        le32(0) + le16(0x1000) + bytes({2, 5}) + le32(70000)
        + le16(0) + le16(0) + le16(0) + le16(0)
        + le16(30) + le16(31) + le16(0) + le16(0)           // B3 not read: NByte 2
        + bytes({2, 3}) + le16(0);                          // send mode 3: "Y"
    const QByteArray client_2 =
        le32(0) + le16(0x1001) + bytes({0, 6}) + le32(1)    // low 32 bits of 2^32 + 1
        + le16(0) + le16(0) + le16(0) + le16(0)
        + le16(40) + le16(0) + le16(0) + le16(0)
        + bytes({1, 1}) + le16(0);                          // "y" is not "Y"
    const QByteArray pdo_1 =
        le32(0x181) + le16(0) + bytes({0, 0}) + le32(100)
        + le16(10) + le16(11) + le16(0) + le16(0)           // Dimension 2: B3 not read
        + le16(0) + le16(0) + le16(0) + le16(0)
        + bytes({2, 3}) + le16(0);
    const QByteArray pdo_2 =
        le32(0xFFFFFFFF) + le16(0) + bytes({0, 0}) + le32(0)
        + le16(1) + le16(2) + le16(3) + le16(4)
        + le16(5) + le16(6) + le16(7) + le16(1)             // 65537 keeps its low 16 bits
        + bytes({8, 1}) + le16(0);                          // no On_Change: send mode 1
    const QByteArray tables =
        server_1 + server_2 + empty_entries(510)
        + empty_entries(512) + empty_entries(256)
        + client_1 + client_2 + empty_entries(254)
        + empty_entries(128)
        + pdo_1 + pdo_2 + empty_entries(126);
    const QByteArray block = block_without_pargen().u32(420, 2).u32(432, 2).u32(440, 2).bytes();
    // clang-format on
    const compiler::Images images = compiled(CANopen, project.path());
    ASSERT_TRUE(images.bank1.has_value());
    EXPECT_EQ(images.bank1->left(2048), block);
    EXPECT_EQ(images.bank1->mid(2048), tables);
}

// Rows of size 0: the first byte address is read whatever the size (offset 20 of an SDO
// entry, offset 12 of a PDO entry), every further one is not. Numbers in every prefix
// form of the one number rule.
TEST_F(CANopen_Golden, RowsOfSizeZeroKeepTheirFirstByteAddress) {
    // clang-format off
    write_access("SDO_Server_CANopen.xml", "DeviceNet_Master_to_SDO_CANopen", {
        {"SDO_Read", {
            {{"Index", "x2001"}, {"SubIndex", "2"}, {"NByte", "0"}, {"Address_B1", "20"},
             {"Address_B2", "21"}, {"Address_B3", "22"}, {"Address_B4", "23"}}}},
        {"SDO_Write", {}}});
    write_access("SDO_Client_CANopen.xml", "DeviceNet_Master_to_SDO_CANopen", {
        {"SDO_Read", {}},
        {"SDO_Write", {
            {{"Device_ID", "x7F"}, {"Index", "X1000"}, {"SubIndex", "0"}, {"NByte", "0"},
             {"Poll_Time", "x10"}, {"On_Change", "N"}, {"Address_B1", "30"},
             {"Address_B2", "31"}}}}});
    write_access("PDO_CANopen.xml", "DeviceNet_Master_to_PDO", {
        {"Receive_PDO", {}},
        {"Transmit_PDO", {
            {{"COB-ID", "x80000181"}, {"Dimension", "0"}, {"Address_B1", "$0A"},
             {"Address_B2", "11"}, {"Send_Time", " 250"}, {"On_Change", "Y"}}}}});

    const QByteArray server =
        le32(0) + le16(0x2001) + bytes({2, 0}) + le32(0)
        + le16(0) + le16(0) + le16(0) + le16(0)
        + le16(20) + le16(0) + le16(0) + le16(0)            // B1 only
        + bytes({0, 0}) + le16(0);                          // NByte 0
    const QByteArray client =
        le32(0) + le16(0x1000) + bytes({0, 127}) + le32(16)
        + le16(0) + le16(0) + le16(0) + le16(0)
        + le16(30) + le16(0) + le16(0) + le16(0)            // B1 only
        + bytes({0, 1}) + le16(0);                          // NByte 0, send mode 1
    const QByteArray pdo =
        le32(0x80000181) + le16(0) + bytes({0, 0}) + le32(250)
        + le16(10) + le16(0) + le16(0) + le16(0)            // B1 only
        + le16(0) + le16(0) + le16(0) + le16(0)
        + bytes({0, 3}) + le16(0);                          // Dimension 0, send mode 3
    const QByteArray tables =
        server + empty_entries(511)
        + empty_entries(512) + empty_entries(256)
        + client + empty_entries(255)
        + empty_entries(128)
        + pdo + empty_entries(127);
    const QByteArray block = block_without_pargen().u32(420, 1).u32(432, 1).u32(440, 1).bytes();
    // clang-format on
    const compiler::Images images = compiled(CANopen, project.path());
    ASSERT_TRUE(images.bank1.has_value());
    EXPECT_EQ(images.bank1->left(2048), block);
    EXPECT_EQ(images.bank1->mid(2048), tables);
}

// Two meters: a wired one with a secondary address, all flags and a scaled 32-bit value,
// and a wireless one with a one-byte value; a third node maps nothing and a fourth is
// disabled.
TEST_F(CANopen_Golden, SmallProject) {
    write_pargen(merged(Required_CANopen_Items, {{"Meter_NS_Error_Code", "3"}}));
    ASSERT_TRUE(project.write_mbus(mbus_xml({
        node({{"ID_Primary", "2"},
              {"ID_Secondary", "12345678"},
              {"Node_ID_Type", "1"},
              {"Send_SND_NKE", "1"},
              {"Node_State", "1"},
              {"Ident_Num", "1"},
              {"BCDtoINT_IN", "1"},
              {"Cut_After", "9"}},
             {variable({{"Fun_Field", "1"}, {"Dim", "2"}, {"Unit", "3"}, {"Scale", "1"}})}),
        node({{"ID_Primary", "9"}}, {variable({{"Enable", "0"}})}),
        node({{"Enable_Node", "0"}, {"ID_Primary", "8"}}, {variable()}),
        node({{"ID_Primary", "7"}, {"MBus_Type", "0"}}, {variable({{"Dim", "0"}})}),
    })));
    const compiler::Images images = compiled(CANopen, project.path());
    // clang-format off
    const QByteArray expected =
        bytes({128}) + le32(13) + le32(123) + le32(0)
        // the wired meter: node state at 0, identification at 1, its value from 5
        + bytes({1, 0x00, 0xBC, 0x61, 0x4E}) + le16(1) + le32(71)
        + bytes({1, 0, 7})                        // SND_NKE, Reset_App, option flags
        + le16(0) + le16(1)                       // Add_NS, Add_IN
        + bytes({0, 0, 10})                       // Swap_IN, Var_Type, Cut_After 9 + 1
        + bytes({0, 0}) + le16(5) + le16(0) + le16(0)
        // the wireless meter, read as the wired ones: its value at 10
        + bytes({0, 0, 0, 0, 7}) + le16(1) + le32(97)
        + bytes({0, 0, 0}) + le16(10) + le16(10)
        + bytes({0, 0, 250})                      // no Cut_After: 250
        + bytes({0, 0}) + le16(10) + le16(0) + le16(0)
        // the variables: type 0, minimum (function 2), DIF 4 for 32 bits, scale byte at 9
        + bytes({0, 2, 4}) + le16(5) + bytes({1}) + le16(9) + bytes({3})
        + le32(0) + le32(0) + bytes({0, 0, 0, 0}) + le32(123) + bytes({1})
        + bytes({0, 0, 1}) + le16(10) + bytes({0}) + le16(11) + bytes({0})
        + le32(0) + le32(0) + bytes({0, 0, 0, 0}) + le32(123) + bytes({1})
        // the trailer
        + QByteArray(19, '\0') + le32(500) + bytes({2, 0, 3});
    // No CAN items: 1000000 bit/s, node 1, no start flags, 10 s delay, 10000 ms timeout.
    const QByteArray block = block_without_pargen()
        .u32(0, 1000000).u32(4, 1000000)
        .octets(40, {10, 0, 0, 7}).octets(44, {255, 255, 0, 0}).octets(48, {10, 0, 0, 1})
        .u16(54, 10001).u16(56, 10001)
        .u32(404, 1).u32(408, 0).u32(412, 10000).u32(416, 10000)
        .u32(508, 9600).u8(523, 0).u8(529, 0).u8(535, 8)
        .u8(564, 1)                               // one wireless meter maps a value
        .bytes();
    // clang-format on
    EXPECT_EQ(images.bank2, expected);
    ASSERT_TRUE(images.bank1.has_value());
    EXPECT_EQ(images.bank1->left(2048), block);
    EXPECT_EQ(images.bank1->size(), 59392);
}

// The CAN and M-Bus items of ParGen.xml into the block, each case written from the
// block's field table.
struct Block_Case {
    const char* name;
    Attributes items;
    int offset;
    int width;
    std::uint32_t value;
};

// clang-format off
const Block_Case block_cases[] = {
    {"baud_0",            {{"CAN_BAUD", "0"}},         0,   4, 10000},
    {"baud_4_first",      {{"CAN_BAUD", "4"}},         0,   4, 125000},
    {"baud_4_second",     {{"CAN_BAUD", "4"}},         4,   4, 125000},
    {"baud_7",            {{"CAN_BAUD", "7"}},         0,   4, 800000},
    {"baud_missing",      {{"CAN_BAUD", Missing}},     0,   4, 1000000},
    {"node_id",           {{"CAN_ID_DEV", "0x7F"}},    404, 4, 127},
    {"set_operational",   {{"CAN_SET_OPE", "1"}},      408, 4, 1},
    {"net_operational",   {{"CAN_NET_OPE", "1"}},      408, 4, 2},
    {"both_operational",  {{"CAN_SET_OPE", "1"}, {"CAN_NET_OPE", "1"}}, 408, 4, 3},
    {"operational_01",    {{"CAN_SET_OPE", "01"}},     408, 4, 0},
    {"delay_3",           {{"CAN_DELAY", "3"}},        412, 4, 3000},
    {"sdo_timeout",       {{"CAN_SDO_TIMEOUT", "2500"}}, 416, 4, 2500},
    {"baud_index_0",      {{"Meter_Baud", "0"}},       508, 4, 300},
    {"baud_index_3",      {{"Meter_Baud", "3"}},       508, 4, 2400},
    {"baud_index_7",      {{"Meter_Baud", "7"}},       508, 4, 38400},
    {"parity_none",       {{"Meter_Par", "0"}},        523, 1, 0},
    {"parity_even",       {{"Meter_Par", "1"}},        523, 1, 2},
    {"parity_odd",        {{"Meter_Par", "2"}},        523, 1, 1},
    {"gateway_off",       {{"Eth_EN_GAT", "0"}},       48,  4, 0xFFFFFFFF},
    {"gateway_on",        {{"Eth_EN_GAT", "1"}},       48,  4, 0x0100000A},
};
// clang-format on

struct Block_Fields : CANopen_Golden, ::testing::WithParamInterface<Block_Case> {};

TEST_P(Block_Fields, FromParGen) {
    const Block_Case& c = GetParam();
    write_pargen(merged(Required_CANopen_Items, c.items));
    const compiler::Images images = compiled(CANopen, project.path());
    ASSERT_TRUE(images.bank1.has_value());
    const QByteArray field = images.bank1->mid(c.offset, c.width);
    EXPECT_EQ(field, c.width == 1 ? bytes({int(c.value)}) : le32(c.value));
    // Whatever the field, the block closes with its byte sum.
    std::uint32_t sum = 0;
    for (int i = 0; i < 2044; ++i)
        sum += std::uint8_t(images.bank1->at(i));
    EXPECT_EQ(images.bank1->mid(2044, 4), le32(sum));
}

INSTANTIATE_TEST_SUITE_P(CANopen, Block_Fields, ::testing::ValuesIn(block_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
