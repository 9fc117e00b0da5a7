// The CANopen model: its parameter block, its node and variable table image, and the
// access tables behind the block.
#include "compiler/canopen_tables.h"
#include "compiler/compile_state.h"
#include "compiler/image_bytes.h"
#include "compiler/pargen_settings.h"
#include "compiler/table_image.h"

namespace compiler {
namespace {

constexpr std::uint8_t Table_Marker = 128;
constexpr std::uint32_t Node_Table = 13;
constexpr std::uint16_t Ethernet_Port = 10001;

using E = project::ParGen_Element;

std::uint32_t can_bit_rate(std::int32_t index) {
    static constexpr std::uint32_t rates[] = {10000,  20000,  50000,  100000, 125000,
                                              250000, 500000, 800000, 1000000};
    return rates[std::size_t(index)]; // an index outside the list has been refused
}

// This model's parity codes: none 0, odd 1, even 2.
std::uint8_t canopen_parity(std::int32_t index) {
    return static_cast<std::uint8_t>(index == 1 ? 2 : index == 2 ? 1 : index);
}

// The wireless meters that have an enabled variable. The network editor's reader has
// checked every variable's Type, Fun_Field and Dim; an enabled variable of a node taken
// here must also carry Scale as a whole number, when it carries one (a network written by
// the scan has none: it reads as 0).
std::uint32_t count_wireless_nodes(const Compile_State& s) {
    std::uint32_t count = 0;
    int node_index = 0;
    for (const project::TNodo& node : s.network) {
        ++node_index;
        if (!taken_by_images(node))
            continue;
        bool mapped = false;
        int var_index = 0;
        for (const project::TVariabile& var : node.Var_List) {
            ++var_index;
            if (!var.Enable)
                continue;
            if (var.Image.Scale_Not_A_Number)
                s.mbus.fail_at(s.mbus.variable_element(node_index, var_index),
                               variable_place(node_index, var_index), QStringLiteral("Scale"),
                               not_a_number_message(var.Image.Scale_Not_A_Number));
            mapped = true;
        }
        if (counted_as_wireless(node) && mapped)
            ++count;
    }
    return count;
}

// Every item the second pass stores must be a whole number of its field, the gateway's
// octets too; while the gateway is off, a blank octet stands for its default.
void check_pargen(const ParGen_Values& pargen) {
    if (!pargen.exists())
        return;
    for (const E e : {E::Eth_IP1, E::Eth_IP2, E::Eth_IP3, E::Eth_IP4, E::Eth_SM1, E::Eth_SM2,
                      E::Eth_SM3, E::Eth_SM4, E::Eth_GAT1, E::Eth_GAT2, E::Eth_GAT3, E::Eth_GAT4,
                      E::Eth_EN_GAT, E::Meter_Baud})
        pargen.required(e);
    Read_Meter_Par(pargen);
    pargen.required(E::Meter_Req_Delay);
}

// The first pass: the block fields that do not depend on the second.
void Build_CANopen_Nodes(Compile_State& s) {
    s.Par_App.set8(App::Key_Count, count_wireless_nodes(s));
    check_pargen(ParGen_Values(s.pargen, s.Converter_Type));
    Set_Second_Line(s.Par_App);
}

std::array<std::uint8_t, 4> octets(const ParGen_Values& pargen, const std::array<E, 4>& elements) {
    std::array<std::uint8_t, 4> out{};
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::uint8_t>(pargen.required(elements[i]));
    return out;
}

void set_block_from_pargen(TPar_App& b, const ParGen_Values& pargen) {
    const std::uint32_t bit_rate = can_bit_rate(pargen.number_or(E::CAN_BAUD, 8));
    b.set32(App::Can_Bit_Rate, bit_rate);
    b.set32(App::Can_Bit_Rate_2, bit_rate);
    b.set_octets(App::Dev_IP, octets(pargen, Eth_Elements.ip));
    b.set_octets(App::Dev_Mask, octets(pargen, Eth_Elements.mask));
    b.set_octets(App::Dev_Gateway, pargen.required(E::Eth_EN_GAT) == 1
                                       ? octets(pargen, Eth_Elements.gateway)
                                       : std::array<std::uint8_t, 4>{255, 255, 255, 255});
    b.set16(App::Port_1, Ethernet_Port);
    b.set16(App::Port_2, Ethernet_Port);
    b.set32(App::Can_Node_ID, static_cast<std::uint32_t>(pargen.number_or(E::CAN_ID_DEV, 1)));
    const auto is_one = [&](E e) { return pargen.text(e) == QStringLiteral("1"); };
    b.set32(App::Can_Start_Flags,
            (is_one(E::CAN_SET_OPE) ? 1u : 0u) | (is_one(E::CAN_NET_OPE) ? 2u : 0u));
    b.set32(App::Can_Start_Delay,
            static_cast<std::uint32_t>(pargen.number_or(E::CAN_DELAY, 10)) * 1000u);
    b.set32(App::Can_SDO_Timeout,
            static_cast<std::uint32_t>(pargen.number_or(E::CAN_SDO_TIMEOUT, 10000)));
    b.set32(App::MBus_Bit_Rate, MBus_Bit_Rate(pargen.required(E::Meter_Baud)));
    b.set8(App::MBus_Parity, canopen_parity(Read_Meter_Par(pargen)));
    b.set8(App::MBus_Stop_Bits, 0);
    b.set8(App::MBus_Data_Bits, 8);
}

// The second pass: the node and variable table image from position 0 of Image_A, and
// the block fields of ParGen.xml.
void Save_CANopen_MBus_Tables(Compile_State& s) {
    QByteArray& a = s.Image_A;
    a.clear();
    put8(a, Table_Marker);
    put32(a, Node_Table);
    put32(a, 0); // the trailer's offset, once known
    put32(a, 0);
    Network net = Read_Network(s.network, s.mbus, {.rules = Network_Rules::Ethernet});
    const std::uint32_t trailer = Append_Tables(
        a, net.nodes, {.start = 0}, {.node_record = CANopen_Node_Record, .var_record = 26}, s.mbus);
    patch32(a, 5, trailer);

    const ParGen_Values pargen(s.pargen, s.Converter_Type);
    if (!pargen.exists())
        return;
    set_block_from_pargen(s.Par_App, pargen);
    a.append(19, '\0');
    put32(a, static_cast<std::uint32_t>(pargen.required(E::Meter_Req_Delay)));
    put8(a, static_cast<std::uint32_t>(net.nodes.size()));
    put8(a, 0);
    put8(a, pargen.number_or(E::Meter_NS_Error_Code, 0));
    Check_Image_Size(a.size(), s.mbus);
}

} // namespace

void Compile_CANopen(Compile_State& s, const CANopen_Files& files) {
    Init_Par_CANopen(s.Par_App);
    Init_CANopen_Tables(s.CANopen, s.Par_App);
    Read_CANopen_Tables(s.CANopen, s.Par_App, files);
    Build_CANopen_Nodes(s);
    Save_CANopen_MBus_Tables(s);
    s.Image_C.clear();
    const qsizetype tables_at = Save_Par_App(s.Par_App, s.Image_C, 0);
    Save_CANopen_Tables(s.CANopen, s.Image_C, tables_at);
}

} // namespace compiler
