// The wireless models' table image, their application block and the key table.
#include "compiler/compile_state.h"
#include "compiler/image_bytes.h"
#include "compiler/pargen_settings.h"
#include "compiler/table_image.h"
#include "project/pargen_check.h"

namespace compiler {
namespace {

constexpr std::uint8_t Table_Marker = 128;
constexpr std::uint32_t Wired_Table = 13;
constexpr int Node_Record = 26;

// Radio_Mode codes of the wMBus_Mode list (S, T, N1, N2, C).
constexpr std::uint8_t Radio_Modes[] = {1, 5, 15, 17, 11};

using E = project::ParGen_Element;

struct Fieldbus_Names {
    const Ethernet_Elements& ethernet;
    E bytes_out; // the byte count's element
    std::uint32_t port;
};

Fieldbus_Names fieldbus_names(int type) {
    if (type == 5)
        return {PROFINET_Elements, E::PROFINET_NB_OUT, 34964};
    return {Eth_Elements, E::Eth_NumByte_OUT, 44818};
}

// The name-of-station rule's longest name leaves a zero after it in the block's field.
static_assert(project::Station_Name_Max_Length < qsizetype(App::Station_Name_Size));

// The PROFINET name of station, one byte per character from the block's byte 344. A name
// stored outside the rule (by hand, or by an older version) is refused as the editor and
// the GSDML step refuse it: the converter would not be found by it, or could not hold it.
// The rule's characters are ASCII.
void set_station_name(Compile_State& s, const ParGen_Values& pargen) {
    const QString name = pargen.text(E::PROFINET_NAME_STA).value_or(QStringLiteral("devicename1"));
    if (const std::optional<platform::Message> refusal = project::station_name_refusal(name))
        pargen.fail_at(E::PROFINET_NAME_STA, *refusal);
    for (qsizetype i = 0; i < name.size(); ++i)
        s.Par_App.set8(App::Station_Name + std::size_t(i), name[i].unicode());
}

void put_trailer(Compile_State& s, const ParGen_Values& pargen, std::size_t wired_nodes,
                 std::uint8_t working_mode) {
    QByteArray& a = s.Image_A;
    const Fieldbus_Names names = fieldbus_names(s.Converter_Type);
    const Ethernet_Settings eth = Read_Ethernet(pargen, names.ethernet);
    const auto bytes_out = static_cast<std::uint16_t>(pargen.number_or(names.bytes_out, 20));
    Put_Ethernet(a, eth);
    put16(a, names.port);
    put16(a, bytes_out);
    Set_Block_Ethernet(s.Par_App, App::Dev_IP, eth);
    s.Par_App.set16(App::Port_1, names.port);
    s.Par_App.set16(App::Port_2, names.port);
    s.Par_App.set32(App::Fieldbus_Bytes_1, bytes_out);
    if (s.Converter_Type == 5)
        set_station_name(s, pargen);

    const std::int32_t baud = pargen.required(E::Meter_Baud);
    const std::int32_t parity = Read_Meter_Par(pargen);
    put8(a, baud);
    put8(a, parity);
    put32(a, pargen.required(E::Meter_Req_Delay));
    // The wireless meters reach the converter through the key table's count.
    put8(a, static_cast<std::uint32_t>(wired_nodes));
    put8(a, working_mode);
    put8(a, pargen.number_or(E::Meter_NS_Error_Code, 0));
    s.Par_App.set32(App::MBus_Bit_Rate, MBus_Bit_Rate(baud));
    s.Par_App.set8(App::MBus_Parity, MBus_Parity(parity));

    // An index outside the list has been refused.
    const std::int32_t mode = pargen.number_or(E::wMBus_Mode, 0);
    s.Par_App.set8(App::Radio_Mode, Radio_Modes[std::size_t(mode)]);
    s.Par_App.set8(App::Radio_Channel, pargen.number_or(E::wMBus_Radio_Channel, 0));
    Set_Second_Line(s.Par_App); // the radio module's serial line
}

} // namespace

void Build_wMBus_Tables(Compile_State& s) {
    QByteArray& a = s.Image_A;
    a.clear();
    put8(a, Table_Marker);
    s.Par_App.set8(App::Table_Marker, Table_Marker);
    put32(a, Wired_Table);
    put32(a, 0); // the trailer's offset, once known
    put32(a, 0); // the wireless node table's offset, once known

    const ParGen_Values pargen(s.pargen, s.Converter_Type);
    const auto working_mode = static_cast<std::uint8_t>(pargen.number_or(E::Working_mode, 0));
    // Without ParGen.xml the wired line counts as present.
    const bool wired_present =
        !pargen.exists() || pargen.number_or(E::Sel_Dev_MBus_Present, 0) == 1;
    Network net = Read_Network(s.network, s.mbus,
                               {.rules = Network_Rules::Wireless, .wired_present = wired_present});
    s.wMBus_Keys = net.keys;
    s.Par_App.set8(App::Key_Count, static_cast<std::uint32_t>(net.keys.size()));

    const bool single_slave = working_mode == 1;
    const std::uint32_t trailer = Append_Tables(
        a, net.nodes, {.start = single_slave ? 4u : 0u, .restart_each_node = single_slave},
        {.node_record = Node_Record, .var_record = 26}, s.mbus);
    patch32(a, 5, trailer);
    patch32(a, 9, Wired_Table + Node_Record * static_cast<std::uint32_t>(net.wired_count));
    if (pargen.exists())
        put_trailer(s, pargen, net.wired_count, working_mode);
    Check_Image_Size(a.size(), s.mbus);
}

qsizetype Save_wMBus_Keys(const std::vector<Key_Entry>& keys, QByteArray& buffer,
                          qsizetype position) {
    QByteArray table;
    for (const Key_Entry& k : keys) {
        put16(table, k.Key_Man_ID);
        put32(table, k.Key_Address);
        put8(table, k.Key_Version);
        put8(table, k.Key_Dev_Type);
        for (std::uint8_t b : k.Key_Bytes)
            put8(table, b);
        put8(table, k.Key_Enabled);
        table.append(7, '\0');
    }
    table.resize(qsizetype(Key_Table_Entries) * Key_Entry_Size, '\0');
    buffer.resize(std::max(buffer.size(), position + table.size()), '\0');
    buffer.replace(position, table.size(), table);
    return position + table.size();
}

void Compile_wMBus(Compile_State& s) {
    Init_Par_App(s.Par_App);
    s.wMBus_Keys.clear();
    s.Par_App.set32(App::Appendix_Address, Default_Appendix_Address);
    Build_wMBus_Tables(s);
    s.Image_C.clear();
    const qsizetype keys_at = Save_Par_App(s.Par_App, s.Image_C, 0);
    Save_wMBus_Keys(s.wMBus_Keys, s.Image_C, keys_at);
}

} // namespace compiler
