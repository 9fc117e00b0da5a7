// The wired table image of the DeviceNet, EtherNet/IP and PROFIBUS models.
#include "compiler/compile_state.h"
#include "compiler/image_bytes.h"
#include "compiler/pargen_settings.h"
#include "compiler/table_image.h"

namespace compiler {
namespace {

using E = project::ParGen_Element;

constexpr std::uint8_t Table_Marker = 128;
constexpr std::uint32_t EtherNetIP_Port = 44818;
constexpr std::uint32_t PROFIBUS_Ethernet_Port = 10001;

// Types 2 and 3 carry parameter blocks beside the tables; type 1 has the tables and trailer only.
bool has_blocks(int type) {
    return type == 2 || type == 3;
}

// The Ethernet part of the trailer of types 2 and 3, and the fieldbus fields of the
// blocks. Both blocks are filled; each pass stores the one it owns.
void put_fieldbus_part(Compile_State& s, const ParGen_Values& pargen) {
    const Ethernet_Settings eth = Read_Ethernet(pargen, Eth_Elements);
    Put_Ethernet(s.Image_A, eth);
    // The image gets this port for both types; only the blocks switch to 10001 for type 3.
    put16(s.Image_A, EtherNetIP_Port);
    Set_Block_Ethernet(s.Par_App, App::Dev_IP, eth);
    Set_Block_Ethernet(s.Par_Boot, Boot::Dev_IP, eth);
    const std::uint32_t port = s.Converter_Type == 3 ? PROFIBUS_Ethernet_Port : EtherNetIP_Port;
    for (std::size_t offset : {App::Port_1, App::Port_2})
        s.Par_App.set16(offset, port);
    for (std::size_t offset : {Boot::Port_1, Boot::Port_2})
        s.Par_Boot.set16(offset, port);

    if (s.Converter_Type == 2) {
        // Narrowed to 16 bits before it is stored, so the image and both blocks hold the same
        // number.
        const auto bytes_out = static_cast<std::uint16_t>(pargen.number_or(E::Eth_NumByte_OUT, 20));
        put16(s.Image_A, bytes_out);
        s.Par_App.set32(App::Fieldbus_Bytes_1, bytes_out);
        s.Par_Boot.set32(Boot::Fieldbus_Bytes_1, bytes_out);
    } else {
        // For type 3 these settings go into the application block only; nothing is added to the
        // image or the boot block.
        s.Par_App.set8(App::PROFI_ID, pargen.number_or(E::PROFI_ID, 10));
        s.Par_App.set32(App::Fieldbus_Bytes_1, pargen.number_or(E::PROFI_NB_IN, 244));
        s.Par_App.set8(App::PROFI_GSD, pargen.number_or(E::PROFI_GSD, 0));
        s.Par_App.set8(App::Enable_TX, pargen.number_or(E::Enable_TX, 0));
        s.Par_App.set32(App::Fieldbus_Bytes_2, pargen.number_or(E::PROFI_NB_OUT, 244));
        s.Par_App.set8(App::Working_mode, pargen.number_or(E::Working_mode, 0));
    }
}

// Appends the settings behind the tables in a fixed order without tags, so a field added or
// resized moves all later ones. For type 1 that is 4 bytes of its own, then 1 + 1 + 2 + 1 + 1 + 1,
// 11 in all.
void put_trailer(Compile_State& s, const ParGen_Values& pargen, std::size_t node_records,
                 std::uint8_t working_mode) {
    QByteArray& a = s.Image_A;
    const int type = s.Converter_Type;
    if (has_blocks(type))
        put_fieldbus_part(s, pargen);
    if (type == 1) {
        put8(a, pargen.required(E::DN_ID));
        put8(a, pargen.required(E::DN_BAUD));
        put16(a, pargen.required(E::DN_NB_IN));
    }
    const std::int32_t baud = pargen.required(E::Meter_Baud);
    const std::int32_t parity = Read_Meter_Par(pargen);
    const std::int32_t delay = pargen.required(E::Meter_Req_Delay);
    put8(a, baud);
    put8(a, parity);
    // Type 2 stores the delay in 4 bytes and the others in 2, which shifts the three fields behind
    // it.
    if (type == 2)
        put32(a, delay);
    else
        put16(a, delay);
    put8(a, static_cast<std::uint32_t>(node_records));
    put8(a, working_mode);
    put8(a, pargen.number_or(E::Meter_NS_Error_Code, 0));

    if (has_blocks(type)) {
        // The blocks take the converted rate and parity code, while the image keeps the values as
        // they were read.
        const std::uint32_t rate = MBus_Bit_Rate(baud);
        const std::uint8_t code = MBus_Parity(parity);
        s.Par_App.set32(App::MBus_Bit_Rate, rate);
        s.Par_App.set8(App::MBus_Parity, code);
        for (std::size_t offset : {Boot::MBus_Bit_Rate, Boot::MBus_Bit_Rate_2})
            s.Par_Boot.set32(offset, rate);
        for (std::size_t offset : {Boot::MBus_Parity, Boot::MBus_Parity_2})
            s.Par_Boot.set16(offset, code);
    }
}

} // namespace

// Rebuilds Image_A from nothing. For types 2 and 3, mode 1 starts it with the marker and saves the
// application block to Image_B; any other mode reserves room for the boot block in front. Type 1
// has neither marker nor block, whatever the mode.
void Build_MBus_Tables(Compile_State& s, int mode) {
    QByteArray& a = s.Image_A;
    a.clear();
    std::uint32_t table_start = 0;
    if (has_blocks(s.Converter_Type) && mode == 1) {
        Init_Par_App(s.Par_App);
        put8(a, Table_Marker);
        s.Par_App.set8(App::Table_Marker, Table_Marker);
        table_start = 1;
    } else if (has_blocks(s.Converter_Type)) {
        // The boot block is stored over the first 2048 bytes at the end.
        Init_Par_Boot(s.Par_Boot);
        a.fill('\0', Block_Size);
        put8(a, Table_Marker);
        s.Par_Boot.set16(Boot::Table_Marker, Table_Marker);
        table_start = Block_Size + 1;
    }
    // The node table follows two 4-byte offsets, so it begins at 8 without a marker, at 9 in mode
    // 1 and at 2057 behind the boot block.
    const std::uint32_t node_table = table_start + 8;
    put32(a, node_table);
    put32(a, 0); // the trailer's offset, once known

    const ParGen_Values pargen(s.pargen, s.Converter_Type);
    const auto working_mode = static_cast<std::uint8_t>(pargen.number_or(E::Working_mode, 0));
    Network net = Read_Network(s.network, s.mbus, {.rules = Network_Rules::Ethernet});

    // Working mode 1 maps every meter onto the same area, one at a time, after the
    // converter's own four bytes.
    const bool single_slave = working_mode == 1;
    const std::uint32_t trailer = Append_Tables(
        a, net.nodes, {.start = single_slave ? 4u : 0u, .restart_each_node = single_slave},
        {.node_record = 23, .var_record = 26}, s.mbus);
    // Replaces the zero written above, at byte 4, 5 or 2053 for the three layouts.
    patch32(a, table_start + 4, trailer);
    // Without the settings no trailer is appended, and the blocks keep their initial values and
    // the marker.
    if (pargen.exists())
        put_trailer(s, pargen, net.nodes.size(), working_mode);
    Check_Image_Size(a.size(), s.mbus);

    if (has_blocks(s.Converter_Type) && mode == 1) {
        s.Image_B.clear();
        Save_Par_App(s.Par_App, s.Image_B, 0);
    } else if (has_blocks(s.Converter_Type)) {
        // Comes last because put_trailer still changes the block; it lands on the reserved bytes.
        Save_Par_Boot(s.Par_Boot, a, 0);
    }
}

void Copy_Image_A_To_C(Compile_State& s) {
    s.Image_C = s.Image_A;
}

void Compile_DeviceNet(Compile_State& s) {
    Build_MBus_Tables(s, 0);
}

// The order matters: the second build clears Image_A, so the mode 1 image has to be copied to
// Image_C first. Image_B keeps the application block, since mode 0 does not touch it.
void Compile_EtherNetIP(Compile_State& s) {
    Build_MBus_Tables(s, 1);
    Copy_Image_A_To_C(s);
    Build_MBus_Tables(s, 0);
}

void Compile_PROFIBUS(Compile_State& s) {
    Build_MBus_Tables(s, 1);
    // Keeps the mode 1 image before the PROFIBUS tables are built.
    Copy_Image_A_To_C(s);
    Build_PROFIBUS_Tables(s);
}

} // namespace compiler
