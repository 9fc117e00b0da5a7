// The small projects whose images the format description works out by hand.
#include "compile_helpers.h"
#include "image_views.h"
#include "support/expected_block.h"
#include "support/files.h"
#include "support/golden_bytes.h"
#include "support/project_xml.h"

#include <gtest/gtest.h>

namespace {

using namespace compiler_test;

TEST(Worked_Examples, DeviceNetOneNodeOneVariable) {
    Project_Folder project;
    ASSERT_TRUE(project.write_mbus(mbus_xml(
        {node({{"ID_Primary", "5"}, {"Node_ID_Type", "0"}}, {variable({{"Dim", "1"}})})})));
    const compiler::Images images = compiled(1, project.path());
    ASSERT_TRUE(images.bank.has_value());
    const QByteArray& bank = *images.bank;
    // The variable data starts at 31 and takes 26 bytes, 31 + 26 = 57. The second header word is
    // this same 57, since it marks the end of the tables, where a trailer would begin.
    ASSERT_EQ(bank.size(), 57); // no ParGen.xml: no trailer
    EXPECT_EQ(bank.left(8), le32(8) + le32(57));
    // The node table starts at 8, right after the two header words. The 05 is the ID_Primary given
    // above, and 1F 00 00 00 is 31, the offset of the node's variable, from which the next two
    // checks count.
    EXPECT_EQ(bank.mid(8, 11), bytes({0x00, 0x00, 0x00, 0x00, 0x05, 0x01, 0x00, 0x1F, 0, 0, 0}));
    EXPECT_EQ(bank.mid(31 + 3, 2), le16(0)); // value address
    EXPECT_EQ(bank.mid(31 + 6, 2), le16(2)); // scale address
}

// With neither nodes nor parameters, only the defaults and the headers of the tables are left. In
// bank the header follows the 2048-byte boot block: 2048 + 1 marker byte + two 4-byte offsets =
// 2057, and both offsets point there, at the end.
TEST(Worked_Examples, EtherNetIPEmptyNetworkWithoutParameters) {
    Project_Folder project;
    ASSERT_TRUE(project.write_mbus(mbus_xml({})));
    const compiler::Images images = compiled(2, project.path());
    const QByteArray boot = Expected_Block::boot_defaults().u16(58, 128).bytes();
    // The boot block keeps its defaults, 192.168.2.205 among them.
    EXPECT_EQ(images.bank, boot + bytes({0x80}) + le32(2057) + le32(2057));
    EXPECT_EQ(images.bank1, Expected_Block::app_defaults().u8(59, 128).bytes());
    // The same header without a boot block before it: 1 + 4 + 4 = 9, again the end of the image.
    EXPECT_EQ(images.bank2, bytes({0x80}) + le32(9) + le32(9));
}

// One set of images is read through two views, because the same item missing from ParGen.xml gets
// a different value in each pass.
TEST(Worked_Examples, PROFIBUSEmptyNetworkAndNodeStateCode) {
    Project_Folder project;
    ASSERT_TRUE(project.write_pargen(pargen_xml(merged(Required_Items, {{"Enable_TX", "1"}}))));
    ASSERT_TRUE(project.write_mbus(mbus_xml({})));
    const compiler::Images images = compiled(3, project.path());
    const bank_reader::Table own = read_view(images, PROFIBUS_Own);
    EXPECT_EQ(own.node_table, 8u);
    EXPECT_EQ(own.trailer_offset, 8u);
    EXPECT_EQ(own.trailer.at("NS_Error_Code"), 255u); // missing: 255 here
    EXPECT_EQ(own.trailer.at("Enable_TX"), 1u);
    // The output count is 0 in this trailer but 244 in the application block checked below.
    EXPECT_EQ(own.trailer.at("PROFI_NB_OUT"), 0u);
    // The 8 header bytes and a 12-byte trailer; an empty network adds nothing between them.
    EXPECT_EQ(images.bank->size(), 8 + 12);
    const bank_reader::Table first = read_view(images, PROFIBUS_First);
    EXPECT_EQ(first.trailer.at("NS_Error_Code"), 0u); // and 0 in the first pass's
    // The first pass fills the application block, a missing output count with 244.
    const bank_reader::Block app = block_of(images, Bank::Bank1, 0);
    EXPECT_EQ(app.u8(732), 1u);
    EXPECT_EQ(app.u32(360), 1u);
    EXPECT_EQ(app.u8(733), 0u);
    EXPECT_EQ(app.u8(734), 1u);
    EXPECT_EQ(app.u32(364), 244u);
    EXPECT_EQ(app.u8(735), 0u);
    EXPECT_EQ(app.u16(54), 10001u);
}

TEST(Worked_Examples, WirelessOneWiredOneWireless) {
    Project_Folder project;
    ASSERT_TRUE(project.write_pargen(pargen_xml(Required_Items)));
    ASSERT_TRUE(
        project.write_mbus(mbus_xml({node({{"MBus_Type", "1"}}, {variable({{"Dim", "1"}})}),
                                     node({{"MBus_Type", "0"}}, {variable({{"Dim", "1"}})})})));
    // Both wireless types must lay out the same project alike, so one set of numbers serves for
    // both.
    for (const Image_View& view : {Wireless_EtherNetIP, Wireless_PROFINET}) {
        const compiler::Images images = compiled(view.type, project.path());
        // The header is 1 + 3 * 4 = 13 bytes. One node table runs from 13 to 39 and the other from
        // 39 to 65. Each node's variable data then takes 26 bytes, at 65 and at 91, and ends at
        // 117, the middle offset.
        EXPECT_EQ(images.bank2->mid(0, 13), bytes({0x80}) + le32(13) + le32(117) + le32(39));
        const bank_reader::Table t = read_view(images, view);
        ASSERT_EQ(t.nodes.size(), 2u);
        EXPECT_EQ(t.nodes[0].first_variable, 65u);
        EXPECT_EQ(t.nodes[1].first_variable, 91u);
        EXPECT_EQ(t.nodes[0].variables[0].address, 0);
        // Value addresses run on from one node to the next, 0 and then 2, and do not start again
        // for the second line.
        EXPECT_EQ(t.nodes[1].variables[0].address, 2);
        EXPECT_FALSE(images.bank.has_value());
        // This is 1024 bytes more than the 2048-byte block that WirelessWithoutParameters compares
        // with the defaults.
        EXPECT_EQ(images.bank1->size(), 3072);
    }
}

// The scale lies behind the value, so a Length of 10 must move it 10 bytes on. The check is
// relative and does not fix where the value itself lies.
TEST(Worked_Examples, WirelessVariableLengthScaleAddress) {
    Project_Folder project;
    ASSERT_TRUE(project.write_mbus(mbus_xml({node(
        {{"MBus_Type", "0"}}, {variable({{"Dim", "7"}, {"Length", "10"}, {"Scale", "1"}})})})));
    const bank_reader::Table t = read_view(compiled(4, project.path()), Wireless_EtherNetIP);
    ASSERT_EQ(t.nodes.size(), 1u);
    EXPECT_EQ(t.nodes[0].variables[0].scale_address, t.nodes[0].variables[0].address + 10);
}

// A project without a network file still compiles, as one with no nodes.
TEST(Worked_Examples, WirelessWithoutNetworkFile) {
    Project_Folder project;
    ASSERT_TRUE(project.write_pargen(pargen_xml(Required_Items)));
    const compiler::Images images = compiled(5, project.path());
    const bank_reader::Table t = read_view(images, Wireless_PROFINET);
    // Both node tables are empty, so all three offsets are 13, the size of the header, and the
    // trailer starts right behind it.
    EXPECT_EQ(images.bank2->mid(0, 13), bytes({0x80}) + le32(13) + le32(13) + le32(13));
    EXPECT_TRUE(t.nodes.empty());
    EXPECT_EQ(t.trailer.at("Node_Count"), 0u);
    EXPECT_EQ(t.trailer.at("Bytes_Out"), 20u);
    EXPECT_EQ(t.trailer.at("IP1"), 192u);
    const bank_reader::Block app = block_of(images, Bank::Bank1, 0);
    EXPECT_EQ(app.u8(564), 0u);
    // The default name of station, one byte per character, the rest zero.
    EXPECT_EQ(images.bank1->mid(344, 16), QByteArray("devicename1") + QByteArray(5, '\0'));
}

TEST(Worked_Examples, WirelessWithoutParameters) {
    Project_Folder project;
    ASSERT_TRUE(project.write_mbus(mbus_xml(
        {node({{"MBus_Type", "1"}}, {variable()}), node({{"MBus_Type", "0"}}, {variable()})})));
    const compiler::Images images = compiled(4, project.path());
    const bank_reader::Table t = read_view(images, Wireless_EtherNetIP);
    // The trailer is made from ParGen.xml; without that file the image ends with its tables.
    EXPECT_TRUE(t.trailer.empty());
    EXPECT_EQ(t.nodes.size(), 2u); // the wired line counts as present
    // Defaults but for the marker and the keys in use: no radio settings, no port.
    EXPECT_EQ(images.bank1->left(2048),
              Expected_Block::app_defaults().u8(59, 128).u8(564, 1).bytes());
}

// The counterpart of the test above. There no ParGen.xml exists and both nodes are kept; here the
// file exists but lacks Sel_Dev_MBus_Present, and the wired node is left out, so one of the two
// remains.
TEST(Worked_Examples, WiredLineAbsentWhenParametersDoNotSay) {
    Project_Folder project;
    ASSERT_TRUE(project.write_pargen(
        pargen_xml(merged(Required_Items, {{"Sel_Dev_MBus_Present", Missing}}))));
    ASSERT_TRUE(project.write_mbus(mbus_xml(
        {node({{"MBus_Type", "1"}}, {variable()}), node({{"MBus_Type", "0"}}, {variable()})})));
    const bank_reader::Table t = read_view(compiled(4, project.path()), Wireless_EtherNetIP);
    ASSERT_EQ(t.nodes.size(), 1u);
    EXPECT_EQ(t.wired_count, 0u);
}

TEST(Worked_Examples, ParametersFileInAnotherCaseIsTheProjectsOwn) {
    // A project copied from a file system that ignores letter case may hold pargen.xml:
    // with no ParGen.xml beside it, it is the project's, and the image has its trailer.
    Project_Folder project;
    ASSERT_TRUE(project.write_mbus(mbus_xml({})));
    // Compiled once before the file exists: 8 bytes, no trailer. The 11 bytes more in the second
    // compile can then come only from pargen.xml.
    EXPECT_EQ(compiled(1, project.path()).bank, le32(8) + le32(8));
    ASSERT_TRUE(
        test_support::write_file(project.path() + "/pargen.xml", pargen_xml(Required_Items)));
    EXPECT_EQ(compiled(1, project.path()).bank->size(), 8 + 11);
}

} // namespace
