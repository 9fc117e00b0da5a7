// Every number of ParGen.xml that a compile reads, of every converter type, at both ends of
// its field's range and one past each, through the real compile: an end goes into the image
// as written, one past it is refused at its place, naming the field and the range. The
// ranges are those of the communication parameters window (an edit field's check, a list's
// entries, a check box's 0 and 1); the expected bytes are those of the trailer and block
// tables.
#include "compile_helpers.h"
#include "image_views.h"
#include "support/project_xml.h"

#include <gtest/gtest.h>

namespace {

using namespace compiler_test;
using compiler_test::operator<<;

Attributes joined(std::initializer_list<Attributes> parts) {
    Attributes out;
    for (const Attributes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

Attributes ethernet(const QString& p) {
    return {{p + "IP1", "10"},  {p + "IP2", "0"},   {p + "IP3", "0"},   {p + "IP4", "7"},
            {p + "SM1", "255"}, {p + "SM2", "255"}, {p + "SM3", "255"}, {p + "SM4", "0"},
            {p + "GAT1", "10"}, {p + "GAT2", "0"},  {p + "GAT3", "0"},  {p + "GAT4", "1"},
            {p + "EN_GAT", "1"}};
}

const Attributes Line = {{"Meter_Baud", "5"},
                         {"Meter_Par", "1"},
                         {"Meter_Req_Delay", "100"},
                         {"Meter_NS_Error_Code", "0"}};
const Attributes Wireless = {
    {"Sel_Dev_MBus_Present", "1"}, {"wMBus_Mode", "0"}, {"wMBus_Radio_Channel", "0"}};

// Each type's file with every field inside its range, as the window saves it.
Attributes base(int type) {
    switch (type) {
    case 1:
        return joined({{{"DN_ID", "10"}, {"DN_BAUD", "1"}, {"DN_NB_IN", "100"}},
                       {{"Working_mode", "0"}},
                       Line});
    case 2:
        return joined(
            {ethernet("Eth_"), {{"Eth_NumByte_OUT", "100"}, {"Working_mode", "0"}}, Line});
    case 3:
        return joined({ethernet("Eth_"),
                       {{"PROFI_ID", "10"},
                        {"PROFI_NB_IN", "100"},
                        {"PROFI_GSD", "0"},
                        {"Enable_TX", "1"},
                        {"PROFI_NB_OUT", "50"},
                        {"Working_mode", "0"},
                        {"Hardware_Type", "2"}},
                       Line});
    case 4:
        return joined({ethernet("Eth_"),
                       {{"Eth_NumByte_OUT", "100"}, {"Working_mode", "0"}},
                       Wireless,
                       Line});
    case 5:
        return joined(
            {Wireless,
             Line,
             ethernet("PROFINET_"),
             {{"PROFINET_NAME_STA", "gw"}, {"Working_mode", "0"}, {"PROFINET_NB_OUT", "100"}}});
    default:
        return joined({ethernet("Eth_"),
                       Line,
                       {{"CAN_ID_DEV", "1"},
                        {"CAN_BAUD", "8"},
                        {"CAN_SET_OPE", "0"},
                        {"CAN_NET_OPE", "1"},
                        {"CAN_DELAY", "10"},
                        {"CAN_SDO_TIMEOUT", "10000"}}});
    }
}

// Where an accepted number shows in the images: a field of a table image's trailer, or of
// the application block at the start of bank1.bin; or nowhere (the compile only takes it).
struct Probe {
    const Image_View* view = nullptr;
    std::string trailer;
    int block_offset = -1;
    int width = 1;
};

Probe trailer(const Image_View& view, const std::string& key) {
    return {&view, key, -1, 1};
}
Probe block(int offset, int width = 1) {
    return {nullptr, {}, offset, width};
}
const Probe nowhere{};

struct Edge_Case {
    std::string name;
    int type;
    QString element;
    std::int64_t min;
    std::int64_t max;
    Probe probe;
    std::uint32_t at_min; // what the probe reads with the number at each end
    std::uint32_t at_max;
};

void PrintTo(const Edge_Case& c, std::ostream* os) {
    *os << c.name;
}

Edge_Case edge(int type, const QString& element, std::int64_t min, std::int64_t max, Probe probe,
               std::int64_t at_min = -1, std::int64_t at_max = -1) {
    return {"type" + std::to_string(type) + "_" + element.toStdString(),
            type,
            element,
            min,
            max,
            probe,
            std::uint32_t(at_min < 0 ? min : at_min),
            std::uint32_t(at_max < 0 ? max : at_max)};
}

// The octets of an Ethernet part, each 0 to 255, in a trailer.
void octet_edges(std::vector<Edge_Case>& out, int type, const QString& prefix,
                 const Image_View& view) {
    for (const char* group : {"IP", "SM", "GAT"})
        for (int i = 1; i <= 4; ++i) {
            const QString name = QStringLiteral("%1%2").arg(QLatin1String(group)).arg(i);
            out.push_back(edge(type, prefix + name, 0, 255, trailer(view, name.toStdString())));
        }
    out.push_back(edge(type, prefix + "EN_GAT", 0, 1, trailer(view, "EN_GAT")));
}

void line_edges(std::vector<Edge_Case>& out, int type, const Image_View& view) {
    out.push_back(edge(type, "Meter_Baud", 0, 7, trailer(view, "Meter_Baud")));
    out.push_back(edge(type, "Meter_Par", 0, 2, trailer(view, "Meter_Par")));
    out.push_back(edge(type, "Meter_Req_Delay", 0, 65535, trailer(view, "Meter_Req_Delay")));
    out.push_back(edge(type, "Meter_NS_Error_Code", 0, 255, trailer(view, "NS_Error_Code")));
    out.push_back(edge(type, "Working_mode", 0, 1, trailer(view, "Working_mode")));
}

std::vector<Edge_Case> edge_cases() {
    std::vector<Edge_Case> out;
    // DeviceNet.
    out.push_back(edge(1, "DN_ID", 0, 63, trailer(DeviceNet_Image, "DN_ID")));
    out.push_back(edge(1, "DN_BAUD", 0, 2, trailer(DeviceNet_Image, "DN_BAUD")));
    out.push_back(edge(1, "DN_NB_IN", 0, 455, trailer(DeviceNet_Image, "DN_NB_IN")));
    line_edges(out, 1, DeviceNet_Image);
    // EtherNet/IP.
    octet_edges(out, 2, "Eth_", EtherNetIP_First);
    out.push_back(edge(2, "Eth_NumByte_OUT", 0, 496, trailer(EtherNetIP_First, "Bytes_Out")));
    line_edges(out, 2, EtherNetIP_First);
    // PROFIBUS: the Ethernet part in the first pass's image, its own fields in its own.
    octet_edges(out, 3, "Eth_", PROFIBUS_First);
    out.push_back(edge(3, "PROFI_ID", 0, 125, trailer(PROFIBUS_Own, "PROFI_ID")));
    out.push_back(edge(3, "PROFI_NB_IN", 1, 244, trailer(PROFIBUS_Own, "PROFI_NB_IN")));
    out.push_back(edge(3, "PROFI_GSD", 0, 1, trailer(PROFIBUS_Own, "PROFI_GSD")));
    out.push_back(edge(3, "Enable_TX", 0, 1, trailer(PROFIBUS_Own, "Enable_TX")));
    out.push_back(edge(3, "PROFI_NB_OUT", 0, 244, trailer(PROFIBUS_Own, "PROFI_NB_OUT")));
    out.push_back(edge(3, "Hardware_Type", 0, 2, nowhere));
    line_edges(out, 3, PROFIBUS_Own);
    // The wireless models: the radio's codes in the block (mode S 1 ... C 11).
    octet_edges(out, 4, "Eth_", Wireless_EtherNetIP);
    out.push_back(edge(4, "Eth_NumByte_OUT", 0, 496, trailer(Wireless_EtherNetIP, "Bytes_Out")));
    octet_edges(out, 5, "PROFINET_", Wireless_PROFINET);
    out.push_back(edge(5, "PROFINET_NB_OUT", 1, 1439, trailer(Wireless_PROFINET, "Bytes_Out")));
    for (int type : {4, 5}) {
        const Image_View& view = type == 4 ? Wireless_EtherNetIP : Wireless_PROFINET;
        out.push_back(edge(type, "Sel_Dev_MBus_Present", 0, 1, nowhere));
        out.push_back(edge(type, "wMBus_Mode", 0, 4, block(568), 1, 11));
        out.push_back(edge(type, "wMBus_Radio_Channel", 0, 8, block(582)));
        line_edges(out, type, view);
    }
    // CANopen: the block's fields, the delay and node-state value in the trailer.
    for (int i = 0; i < 4; ++i) {
        out.push_back(edge(6, QStringLiteral("Eth_IP%1").arg(i + 1), 0, 255, block(40 + i)));
        out.push_back(edge(6, QStringLiteral("Eth_SM%1").arg(i + 1), 0, 255, block(44 + i)));
        out.push_back(edge(6, QStringLiteral("Eth_GAT%1").arg(i + 1), 0, 255, block(48 + i)));
    }
    out.push_back(edge(6, "Eth_EN_GAT", 0, 1, block(48), 255, 10)); // off: 255.255.255.255
    out.push_back(edge(6, "Meter_Baud", 0, 7, block(508, 4), 300, 38400));
    out.push_back(edge(6, "Meter_Par", 0, 2, block(523), 0, 1)); // odd is 1 in this model
    out.push_back(edge(6, "Meter_Req_Delay", 0, 65535, trailer(CANopen_Image, "Meter_Req_Delay")));
    out.push_back(edge(6, "Meter_NS_Error_Code", 0, 255, trailer(CANopen_Image, "NS_Error_Code")));
    out.push_back(edge(6, "CAN_ID_DEV", 1, 127, block(404, 4)));
    out.push_back(edge(6, "CAN_BAUD", 0, 8, block(0, 4), 10000, 1000000));
    out.push_back(edge(6, "CAN_DELAY", 0, 255, block(412, 4), 0, 255000));
    out.push_back(edge(6, "CAN_SDO_TIMEOUT", 1, 100000000, block(416, 4)));
    return out;
}

std::uint32_t probed(const compiler::Images& images, const Probe& probe) {
    if (probe.view)
        return read_view(images, *probe.view).trailer.at(probe.trailer);
    const bank_reader::Block b = block_of(images, Bank::Bank1, 0);
    return probe.width == 1 ? b.u8(probe.block_offset) : b.u32(probe.block_offset);
}

class ParGen_Edges : public ::testing::TestWithParam<Edge_Case> {};

TEST_P(ParGen_Edges, EndsAreTakenAsWrittenAndOnePastIsRefused) {
    const Edge_Case& c = GetParam();
    const Attributes items = base(c.type);
    const auto at = std::find_if(items.begin(), items.end(),
                                 [&](const auto& item) { return item.first == c.element; });
    ASSERT_NE(at, items.end());
    const int line = int(at - items.begin()) + 3;
    const auto compile_with = [&](std::int64_t value) {
        Project_Folder project;
        EXPECT_TRUE(project.write_pargen(
            pargen_laid_out(merged(items, {{c.element, QString::number(value)}}))));
        EXPECT_TRUE(project.write_mbus(mbus_xml({node({}, {variable()})})));
        return compiler::compile(c.type, project.path());
    };
    for (const auto& [value, expected] : {std::pair{c.min, c.at_min}, {c.max, c.at_max}}) {
        SCOPED_TRACE(value);
        const compiler::Compile_Result r = compile_with(value);
        ASSERT_FALSE(r.error.has_value()) << r.error->english_text().toStdString();
        if (c.probe.view || c.probe.block_offset >= 0) {
            EXPECT_EQ(probed(*r.images, c.probe), expected);
        }
    }
    for (const std::int64_t value : {c.min - 1, c.max + 1}) {
        SCOPED_TRACE(value);
        const compiler::Compile_Result r = compile_with(value);
        ASSERT_TRUE(r.error.has_value());
        EXPECT_FALSE(r.images.has_value());
        const platform::File_Error& e = *r.error;
        EXPECT_TRUE(e.file.endsWith("/ParGen.xml"));
        EXPECT_EQ(e.element.english(), c.element);
        EXPECT_EQ(e.line, line);
        EXPECT_EQ(e.column, 4); // the element's name, after two blanks and "<"
        EXPECT_TRUE(e.message.english().startsWith(
            QStringLiteral("\"%1\" is outside %2 to %3, the range of the field ")
                .arg(value)
                .arg(c.min)
                .arg(c.max)))
            << e.message.english().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Every_Item, ParGen_Edges, ::testing::ValuesIn(edge_cases()),
                         [](const auto& info) { return info.param.name; });

} // namespace
