// What stops the CANopen model's compile, and what it reads past: each refusal names
// the file and the place in it, and no image is made.
#include "compile_helpers.h"
#include "support/golden_bytes.h"
#include "support/project_xml.h"

#include <gtest/gtest.h>

namespace {

using namespace compiler_test;

// Small project folders are compiled, and either the error or the finished images are checked. A
// list of cases drives one parameterized test: each case writes a single project file that must be
// refused, then compares the file, element, attribute and message of the error. Many cases take a
// complete row and change one attribute, or repeat the row once more than its table holds. Two
// further tests cover the accepted side, with tables filled to the last entry and a network in the
// form the scan writes.
constexpr int CANopen = 6;

// With NByte 4 all four addresses are required, so removing Address_B3 alone makes the row fail.
// The three row constants must stay above the list of cases, which copies them during static
// initialization, in order of definition.
const Attributes Server_Row = {{"Index", "1"},      {"SubIndex", "1"},   {"NByte", "4"},
                               {"Address_B1", "1"}, {"Address_B2", "2"}, {"Address_B3", "3"},
                               {"Address_B4", "4"}};
const Attributes Client_Row = {{"Device_ID", "1"}, {"Index", "1"},     {"SubIndex", "1"},
                               {"NByte", "1"},     {"Poll_Time", "1"}, {"On_Change", "N"},
                               {"Address_B1", "1"}};
// Dimension 2 requires Address_B1 and Address_B2; a case that removes the second one relies on
// this.
const Attributes PDO_Row = {{"COB-ID", "1"},     {"Dimension", "2"}, {"Address_B1", "1"},
                            {"Address_B2", "2"}, {"Send_Time", "1"}, {"On_Change", "N"}};

// Returns identical copies, which the compile accepts as separate entries. The count must not be
// negative, since the cast would turn it into a huge size.
std::vector<Attributes> rows(const Attributes& row, int count) {
    return std::vector<Attributes>(std::size_t(count), row);
}

// One project file and the error it must cause. The name becomes part of the test name, so it must
// be unique and hold only letters, digits and underscores.
struct Refusal {
    const char* name;
    const char* file;
    QByteArray contents;
    // Rows count from 1 within their group: an empty Index in the second row is reported at
    // "SDO_Read / row 2". A missing group or one with too many rows is named without a row, and a
    // missing ParGen.xml item is itself the element.
    const char* element;   // as the error names it
    const char* attribute; // "" for none
    const char* words;     // part of the message
};

// clang-format off
const Refusal refusals[] = {
    {"server_not_xml", "SDO_Server_CANopen.xml", "<Root><SDO_Read>", "", "", ""},
    {"server_no_group", "SDO_Server_CANopen.xml",
     access_xml("Root", {{"SDO_Write", {Server_Row}}}), "SDO_Read", "", "missing"},
    {"server_index_empty", "SDO_Server_CANopen.xml",
     access_xml("Root", {{"SDO_Read", {Server_Row, merged(Server_Row, {{"Index", ""}})}}}),
     "SDO_Read / row 2", "Index", "not a whole number"},
    {"server_b3_missing_at_4", "SDO_Server_CANopen.xml",
     access_xml("Root", {{"SDO_Read", {merged(Server_Row, {{"Address_B3", Missing}})}}}),
     "SDO_Read / row 1", "Address_B3", "missing"},
    {"server_b1_empty_at_0", "SDO_Server_CANopen.xml",
     access_xml("Root", {{"SDO_Read", {merged(Server_Row, {{"NByte", "0"}, {"Address_B1", "0x"}})}}}),
     "SDO_Read / row 1", "Address_B1", "\"0x\""},
    {"server_513_rows", "SDO_Server_CANopen.xml",
     access_xml("Root", {{"SDO_Read", rows(Server_Row, 513)}}), "SDO_Read", "", "512"},
    {"client_poll_text", "SDO_Client_CANopen.xml",
     access_xml("Root", {{"SDO_Write", {merged(Client_Row, {{"Poll_Time", "1s"}})}}}),
     "SDO_Write / row 1", "Poll_Time", "\"1s\""},
    {"client_257_rows", "SDO_Client_CANopen.xml",
     access_xml("Root", {{"SDO_Write", rows(Client_Row, 257)}}), "SDO_Write", "", "256"},
    {"pdo_no_group", "PDO_CANopen.xml",
     access_xml("Root", {{"Receive_PDO", {}}}), "Transmit_PDO", "", "missing"},
    {"pdo_b2_missing_at_2", "PDO_CANopen.xml",
     access_xml("Root", {{"Transmit_PDO", {merged(PDO_Row, {{"Address_B2", Missing}})}}}),
     "Transmit_PDO / row 1", "Address_B2", "missing"},
    {"pdo_cob_id_missing", "PDO_CANopen.xml",
     access_xml("Root", {{"Transmit_PDO", {merged(PDO_Row, {{"COB-ID", Missing}})}}}),
     "Transmit_PDO / row 1", "COB-ID", "missing"},
    {"pdo_cob_id_hex_without_prefix", "PDO_CANopen.xml",
     access_xml("Root", {{"Transmit_PDO", {merged(PDO_Row, {{"COB-ID", "1F"}})}}}),
     "Transmit_PDO / row 1", "COB-ID", "\"1F\""},
    {"pdo_dimension_x_alone", "PDO_CANopen.xml",
     access_xml("Root", {{"Transmit_PDO", {merged(PDO_Row, {{"Dimension", "x"}})}}}),
     "Transmit_PDO / row 1", "Dimension", "\"x\""},
    {"pdo_b1_missing_at_0", "PDO_CANopen.xml",
     access_xml("Root", {{"Transmit_PDO", {merged(PDO_Row, {{"Dimension", "0"}, {"Address_B1", Missing}})}}}),
     "Transmit_PDO / row 1", "Address_B1", "missing"},
    {"pdo_129_rows", "PDO_CANopen.xml",
     access_xml("Root", {{"Transmit_PDO", rows(PDO_Row, 129)}}), "Transmit_PDO", "", "128"},
    {"network_scale_text", "M_Bus.xml",
     mbus_xml({node({}, {variable({{"Scale", "yes"}})})}), "Variabile 1 of Nodo 1", "Scale",
     "\"yes\""},
    {"network_dim_missing", "M_Bus.xml",
     mbus_xml({node({}, {variable({{"Dim", Missing}})})}), "Variabile 1 of Nodo 1", "Dim",
     "missing"},
    {"pargen_ip_missing", "ParGen.xml",
     pargen_xml({{"Eth_IP2", "0"}}), "Eth_IP1", "", "missing"},
    {"pargen_gateway_missing", "ParGen.xml",
     pargen_xml({{"Eth_IP1", "1"}, {"Eth_IP2", "1"}, {"Eth_IP3", "1"}, {"Eth_IP4", "1"},
                 {"Eth_SM1", "1"}, {"Eth_SM2", "1"}, {"Eth_SM3", "1"}, {"Eth_SM4", "1"},
                 {"Meter_Baud", "0"}, {"Meter_Par", "0"}, {"Meter_Req_Delay", "0"},
                 {"Eth_EN_GAT", "1"}}), "Eth_GAT1", "", "missing"},
};
// clang-format on

struct Refused : ::testing::TestWithParam<Refusal> {};

// Only the file of the case is written. A folder without any project files compiles, so the
// refusal must come from this file and not from the absence of the others. The comparisons are
// EXPECTs, so one run shows every part of the error that differs.
TEST_P(Refused, NamingThePlace) {
    const Refusal& c = GetParam();
    Project_Folder project;
    ASSERT_TRUE(project.write_file(QString::fromLatin1(c.file), c.contents));
    const platform::File_Error error = compile_error(CANopen, project.path());
    EXPECT_EQ(error.file, project.path() + '/' + c.file);
    EXPECT_EQ(error.element.english(), QString::fromLatin1(c.element));
    EXPECT_EQ(error.attribute, QString::fromLatin1(c.attribute));
    EXPECT_TRUE(error.message.english().contains(QString::fromLatin1(c.words)))
        << error.message.english().toStdString();
}

INSTANTIATE_TEST_SUITE_P(CANopen, Refused, ::testing::ValuesIn(refusals),
                         [](const auto& info) { return std::string(info.param.name); });

// A table holds as many rows as it has entries, the last entry filled.
TEST(CANopen_Rules, FullTablesCompile) {
    Project_Folder project;
    // Exactly 512 rows fit; the case with 513 is refused. Together they fix the limit from both
    // sides, as 128 and 129 do for the PDO table below.
    ASSERT_TRUE(project.write_file("SDO_Server_CANopen.xml",
                                   access_xml("Root", {{"SDO_Read", rows(Server_Row, 512)}})));
    ASSERT_TRUE(project.write_file("PDO_CANopen.xml",
                                   access_xml("Root", {{"Transmit_PDO", rows(PDO_Row, 128)}})));
    const compiler::Images images = compiled(CANopen, project.path());
    ASSERT_TRUE(images.bank1.has_value());
    // The 2048-byte block and 1792 entries of 32 bytes: 2048 + 57344 = 59392. The size is the same
    // however many rows are filled.
    ASSERT_EQ(images.bank1->size(), 59392);
    EXPECT_EQ(images.bank1->mid(420, 4), le32(512));
    EXPECT_EQ(images.bank1->mid(440, 4), le32(128));
    // The last server entry ends where table 2 starts; the last PDO entry ends the image.
    const QByteArray server_tail = le16(1) + le16(2) + le16(3) + le16(4) + bytes({4, 0, 0, 0});
    // The last server entry ends at 2048 + 512 * 32 = 18432, so the 12 bytes from 18420 are its
    // final four address words, the size 4, the send mode 0 and two zeros.
    EXPECT_EQ(images.bank1->mid(2048 + 512 * 32 - 12, 12), server_tail);
    // The two PDO addresses sit in the first four words, ahead of this tail, so the words here are
    // 0. The size is 2, and On_Change "N" gives send mode 1.
    const QByteArray pdo_tail = le16(0) + le16(0) + le16(0) + le16(0) + bytes({2, 1, 0, 0});
    EXPECT_EQ(images.bank1->right(12), pdo_tail);
}

// A network as the scan writes it: its own attribute order, ModReg and ModScale, no
// Scale, a type the VIF did not name (65535) and a dimension it did not know (255).
TEST(CANopen_Rules, NetworkWrittenByTheScanCompiles) {
    Project_Folder project;
    // clang-format off
    ASSERT_TRUE(project.write_mbus(
        R"(<M-Bus_Network>)"
        R"(<Nodo Enable_Node="1" ID="3" ID_Primary="3" ID_Secondary="12345678" Node_ID_Type="0" )"
        R"(Descrizione="ABC" Send_SND_NKE="1" Reset_App="0" Cut_After="2">)"
        R"(<Variabile Enable="1" Position="1" Desc="Energy" Type="0" VIF_ASCII="" )"
        R"(Fun_Field="0" Length="0" ModReg="1" Dim="2" Unit="0" StoNumber="0" Tariff="0" )"
        R"(VIFE="0" ModScale="0" BCDtoINT="0" SWAP="0"/>)"
        R"(<Variabile Enable="1" Position="2" Desc="?" Type="65535" VIF_ASCII="" )"
        R"(Fun_Field="2" Length="0" ModReg="3" Dim="255" Unit="1" StoNumber="8589934592" )"
        R"(Tariff="3" VIFE="37" ModScale="0" BCDtoINT="1" SWAP="0"/>)"
        R"(</Nodo>)"
        R"(</M-Bus_Network>)"));
    const compiler::Images images = compiled(CANopen, project.path());
    ASSERT_TRUE(images.bank2.has_value());
    // The header takes 13 bytes and the node record 29, so the variables start at 42; two records
    // of 26 bytes end at 94, the length of the image, as there is no ParGen.xml to add a trailer.
    // Node_ID_Type 0 selects the primary address 3, not the secondary one, and Cut_After 2 is
    // stored as 3. In the second variable, type 65535 keeps its low byte 255, Fun_Field 2 becomes
    // 1, and the storage number 8589934592, which is 2^33, keeps its low 32 bits, 0. Its value
    // starts at 4, directly behind the first.
    const QByteArray expected =
        bytes({128}) + le32(13) + le32(94) + le32(0)
        + bytes({0, 0, 0, 0, 3}) + le16(2) + le32(42)       // ID 3, two variables
        + bytes({1, 0, 0}) + le16(0) + le16(0)
        + bytes({0, 0, 3}) + bytes({0, 0}) + le16(0) + le16(0) + le16(0)
        // a 32-bit value at 0, no scale byte; then a value of unknown size (2) at 4
        + bytes({0, 0, 4}) + le16(0) + bytes({0}) + le16(4) + bytes({0})
        + le32(0) + le32(0) + bytes({0, 0, 0, 0}) + le32(94) + bytes({1})
        + bytes({255, 1, 2}) + le16(4) + bytes({0}) + le16(6) + bytes({1})
        + le32(0) + le32(3) + bytes({37, 1, 0, 0}) + le32(94) + bytes({2});
    // clang-format on
    EXPECT_EQ(images.bank2, expected);
}

} // namespace
