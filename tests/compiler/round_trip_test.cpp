// Generated projects of every converter type, compiled and read back by the independent
// reader: every node, variable, address, text, trailer field, block and key entry must
// be what went in.
#include "compile_helpers.h"
#include "image_views.h"
#include "support/expected_block.h"
#include "support/project_generator.h"

#include <gtest/gtest.h>

namespace {

using namespace compiler_test;

// This is also the basis of the node floor at the end of the test: 300 projects must bring more
// than 900 nodes.
constexpr int Projects_Per_Type = 300;

// Which reading rules an image follows.
enum class Pass { Ethernet, PROFIBUS, Wireless, CANopen };

// Any kind not named here is read by the Ethernet rules, so a new table kind with rules of its own
// needs its own branch and a value in Pass.
Pass pass_of(const Image_View& view) {
    return view.kind == Table_Kind::PROFIBUS   ? Pass::PROFIBUS
           : view.kind == Table_Kind::Wireless ? Pass::Wireless
           : view.kind == Table_Kind::CANopen  ? Pass::CANopen
                                               : Pass::Ethernet;
}

// Both members point into the generated project, which therefore has to outlive the list and must
// not be changed while the list is in use.
struct Taken_Node {
    const Gen_Node* node;
    std::vector<const Gen_Variable*> variables;
};

// The nodes an image holds: those the pass takes with at least one enabled variable,
// the wired ones first (the CANopen image reads every meter as a wired one, in file
// order).
std::vector<Taken_Node> taken_nodes(const Gen_Project& p, Pass pass) {
    // Two lists are filled in one walk through the file and joined at the end. That keeps file
    // order within each group while putting the wired nodes first.
    std::vector<Taken_Node> wired;
    std::vector<Taken_Node> wireless;
    if (!p.network)
        return {};
    // The wireless models leave the wired meters out when ParGen.xml says the line is not
    // there.
    const bool wired_present =
        pass != Pass::Wireless || !p.pargen || p.value("Sel_Dev_MBus_Present", 0) == 1;
    // The rules are applied in the order that matters for addresses: first the node's own switch,
    // then the presence of the wired line, then its variables. A node dropped at any step gets no
    // record and takes up no bytes.
    for (const Gen_Node& n : *p.network) {
        // The PROFIBUS image leaves out only the exact text "0", while the others ask for "1" or
        // no attribute at all. A node marked "2" would thus be in the PROFIBUS image and in none
        // of the others.
        const bool taken = pass == Pass::PROFIBUS
                               ? n.enable_node != "0"
                               : n.enable_node == "1" || n.enable_node == Missing;
        if (!taken || (!n.wireless && !wired_present))
            continue;
        Taken_Node t{&n, {}};
        // Unlike a node, a variable without the attribute is not taken: only the exact text "1"
        // counts.
        for (const Gen_Variable& v : n.variables)
            if (v.enable == "1")
                t.variables.push_back(&v);
        if (!t.variables.empty())
            (n.wireless && pass != Pass::CANopen ? wireless : wired).push_back(std::move(t));
    }
    wired.insert(wired.end(), wireless.begin(), wireless.end());
    return wired;
}

// From the format tables.
constexpr int Size_By_Dimension[] = {1, 2, 4, 8, 3, 6, 4};
// Index 7, the variable length, exists here but not in Size_By_Dimension, so value_size has to
// test for it before it looks up a size.
constexpr int DIF_By_Dimension[] = {1, 2, 4, 7, 3, 6, 5, 13};
// Indexed by the function number in the project. Numbers 1 and 2 change places: 1 is stored as 2,
// and 2 as 1.
constexpr int Function_Code[] = {0, 2, 1, 3};
// Indexed by Meter_Baud, so 5 means 9600. The callers use -1 as the fallback, which is no valid
// index: a project with parameters must therefore hold both Meter_Baud and Meter_Par.
constexpr std::uint32_t Bit_Rates[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400};
constexpr std::uint8_t Parity_Codes[] = {0, 2, 3};
constexpr std::uint8_t Radio_Modes[] = {1, 5, 15, 17, 11};

// The order of the tests decides between the two flags. For type 20 with tp set, the size is 5 in
// the PROFIBUS image and 6 elsewhere, even if force is set too. Otherwise force makes the value 4
// bytes, except in the PROFIBUS image, which ignores it: dimension 3 with force takes 8 bytes
// there and 4 in the others.
int value_size(Pass pass, const Gen_Variable& v) {
    const int by_dimension = v.dim == 7 ? v.length : Size_By_Dimension[v.dim];
    const bool time_point_registers = v.type == 20 && v.tp;
    if (pass == Pass::PROFIBUS)
        return time_point_registers ? 5 : by_dimension;
    if (time_point_registers)
        return 6;
    return v.force ? 4 : by_dimension;
}

// Compares one record with the variable it came from. Addresses are left to check_addresses,
// because they depend on everything that lies before the variable.
void check_variable(Pass pass, const Gen_Variable& g, const bank_reader::Variable& v) {
    EXPECT_EQ(v.type, g.type);
    EXPECT_EQ(v.function, Function_Code[g.function]);
    EXPECT_EQ(v.dif, DIF_By_Dimension[g.dim]);
    EXPECT_EQ(v.scale, g.scale ? 1 : 0);
    EXPECT_EQ(v.unit, g.unit);
    EXPECT_EQ(v.storage, g.storage);
    EXPECT_EQ(v.tariff, g.tariff);
    EXPECT_EQ(v.vife, g.vife);
    if (pass == Pass::PROFIBUS) {
        EXPECT_EQ(v.bcd_to_int, g.bcd ? 1 : 0);
        EXPECT_EQ(v.swap, g.swap ? 1 : 0);
        EXPECT_EQ(v.tp_mod_regs, g.tp ? 1 : 0);
    } else {
        // The flags share one byte here, from bit 0 up: bcd, swap, tp and force. A variable with
        // bcd and tp alone gives 1 | 4 = 5.
        EXPECT_EQ(v.options,
                  (g.bcd ? 1 : 0) | (g.swap ? 2 : 0) | (g.tp ? 4 : 0) | (g.force ? 8 : 0));
    }
    // A length given with any other dimension must not reach the record.
    EXPECT_EQ(v.length, g.dim == 7 ? g.length : 0);
    // The text belongs to type 21 alone; for other types the record must read back as empty even
    // if the project holds a text.
    EXPECT_EQ(v.text, g.type == 21 ? g.vif_text.toLatin1() : QByteArray());
    EXPECT_EQ(v.position, g.position);
}

void check_node(const Gen_Node& g, const bank_reader::Node& n, Pass pass) {
    const bool wireless_image = pass == Pass::Wireless;
    // The CANopen image treats every meter as wired, so there a wireless meter keeps its id type,
    // its reset flags and its cut_after value. In the other images these must be 0 for a wireless
    // meter.
    const bool wireless = g.wireless && pass != Pass::CANopen;
    EXPECT_EQ(n.id, g.address);
    EXPECT_EQ(n.id_type, wireless ? 0 : g.id_type);
    EXPECT_EQ(n.snd_nke, g.snd_nke && !wireless ? 1 : 0);
    EXPECT_EQ(n.reset_app, g.reset_app && !wireless ? 1 : 0);
    // The stored value is one higher than the project's, so a wired node with 0 reads back as 1
    // and stays distinct from the 0 of a wireless one.
    EXPECT_EQ(n.cut_after, wireless ? 0 : g.cut_after + 1);
    EXPECT_EQ(n.node_state, g.node_state ? 1 : 0);
    EXPECT_EQ(n.ident_num, g.ident_num ? 1 : 0);
    EXPECT_EQ(n.bcd_to_int_in, g.bcd_in ? 1 : 0);
    EXPECT_EQ(n.swap_in, g.swap_in);
    EXPECT_EQ(n.var_type, g.var_list_type);
    if (wireless_image) {
        EXPECT_EQ(n.rssi, g.wireless && g.rssi ? 1 : 0);
    }
    if (pass == Pass::CANopen) {
        // Only the three lowest option bits may be set in this image; the shift drops them and the
        // rest must be zero.
        EXPECT_EQ(n.options >> 3, 0);
        EXPECT_EQ(n.msd_length, 0);
        EXPECT_EQ(n.msd_offset, 0);
        EXPECT_EQ(n.add_rssi, 0);
        EXPECT_EQ(n.access_number, 0);
    }
}

// Every mapped item (node-state byte, identification number, signal strength, values,
// scale bytes) lies right after the one before it, from the image's first address; in
// working mode 1 each node starts there again.
void check_addresses(const Gen_Project& p, Pass pass, const std::vector<Taken_Node>& taken,
                     const bank_reader::Table& t) {
    // The CANopen model has no working mode.
    const std::int64_t mode = pass == Pass::CANopen ? 0 : p.value("Working_mode", 0);
    // Working mode 1 shifts the start by 4 bytes and PROFIBUS transmission by 2 more, so the first
    // item lies at 0, 2, 4 or 6.
    std::uint32_t first = mode == 1 ? 4 : 0;
    if (pass == Pass::PROFIBUS && p.value("Enable_TX", 0) != 0)
        first += 2;
    std::uint32_t next = first;
    for (std::size_t i = 0; i < taken.size(); ++i) {
        const Gen_Node& g = *taken[i].node;
        const bank_reader::Node& n = t.nodes[i];
        if (mode == 1)
            next = first;
        // An item that is switched off still has an address, that of whatever follows, and adds no
        // bytes. From address 0, a node with only the identification number has add_ns 0, add_in 0
        // and its first value at 4.
        EXPECT_EQ(n.add_ns, next) << "node " << i;
        next += g.node_state ? 1 : 0;
        EXPECT_EQ(n.add_in, next) << "node " << i;
        next += g.ident_num ? 4 : 0;
        if (pass == Pass::Wireless) {
            EXPECT_EQ(n.add_rssi, next) << "node " << i;
            // A wired node in a wireless image has the address too, but the two bytes are added
            // only for a wireless meter with rssi set.
            next += g.wireless && g.rssi ? 2 : 0;
        }
        if (pass == Pass::CANopen) {
            // Nothing is added to next afterwards, which agrees with the msd_length of 0 that
            // check_node expects.
            EXPECT_EQ(n.add_msd, next) << "node " << i;
        }
        for (std::size_t k = 0; k < taken[i].variables.size(); ++k) {
            const Gen_Variable& v = *taken[i].variables[k];
            // The scale byte follows its value directly. A 4-byte value at address 5 has its scale
            // address at 9, and the next variable starts at 10 with a scale byte or at 9 without
            // one.
            EXPECT_EQ(n.variables[k].address, next) << "node " << i << " variable " << k;
            next += value_size(pass, v);
            EXPECT_EQ(n.variables[k].scale_address, next) << "node " << i << " variable " << k;
            next += v.scale ? 1 : 0;
        }
    }
}

// Builds the full set of trailer fields by name. The caller compares whole maps, so a field too
// many fails just like a missing or wrong one, and a project without parameters must read back
// with no fields at all.
std::map<std::string, std::uint32_t> expected_trailer(const Gen_Project& p, Trailer_Kind kind,
                                                      std::size_t node_records) {
    std::map<std::string, std::uint32_t> t;
    if (!p.pargen)
        return t;
    // The cast turns a fallback of -1 into 4294967295, so an item the generator failed to write
    // shows up as a mismatch instead of passing as a plausible small number.
    const auto v = [&](const char* name, std::int64_t fallback) {
        return std::uint32_t(p.value(name, fallback));
    };
    if (kind == Trailer_Kind::CANopen) {
        return {{"Nonzero_Reserved", 0},
                {"Meter_Req_Delay", v("Meter_Req_Delay", -1)},
                {"Node_Count", std::uint32_t(node_records)},
                {"Zero", 0},
                {"NS_Error_Code", v("Meter_NS_Error_Code", 0)}};
    }
    const bool own_profibus = kind == Trailer_Kind::PROFIBUS;
    if (kind != Trailer_Kind::DeviceNet && !own_profibus) {
        const std::string prefix = p.type == 5 ? "PROFINET_" : "Eth_";
        // The prefix is used only to look up the project's item, as in Eth_IP1; the map holds the
        // name without it, IP1, for every type.
        const std::pair<const char*, std::array<int, 4>> groups[] = {
            {"IP", {192, 168, 0, 5}}, {"SM", {255, 255, 255, 0}}, {"GAT", {192, 168, 0, 1}}};
        for (const auto& [group, defaults] : groups) {
            for (int i = 0; i < 4; ++i) {
                const std::string name = group + std::to_string(i + 1);
                t[name] = v((prefix + name).c_str(), defaults[i]);
            }
        }
        // The trailer keeps the gateway's octets even when the gateway is disabled. Only the
        // blocks replace them by the broadcast address, as set_ethernet does.
        t["EN_GAT"] = v((prefix + "EN_GAT").c_str(), 0);
        // The port is fixed by the converter type and is not looked up in the project.
        t["Port"] = p.type == 5 ? 34964 : 44818;
        if (kind != Trailer_Kind::PROFIBUS_Ethernet)
            t["Bytes_Out"] = v(p.type == 5 ? "PROFINET_NB_OUT" : "Eth_NumByte_OUT", 20);
    }
    if (kind == Trailer_Kind::DeviceNet) {
        t["DN_ID"] = v("DN_ID", -1);
        t["DN_BAUD"] = v("DN_BAUD", -1);
        t["DN_NB_IN"] = v("DN_NB_IN", -1);
    }
    if (own_profibus) {
        t["PROFI_ID"] = v("PROFI_ID", -1);
        t["PROFI_NB_IN"] = v("PROFI_NB_IN", -1);
        t["PROFI_GSD"] = v("PROFI_GSD", -1);
        t["Enable_TX"] = v("Enable_TX", 0);
        t["PROFI_NB_OUT"] = v("PROFI_NB_OUT", 0);
    }
    t["Meter_Baud"] = v("Meter_Baud", -1);
    t["Meter_Par"] = v("Meter_Par", -1);
    t["Meter_Req_Delay"] = v("Meter_Req_Delay", -1);
    // For CANopen the caller passes all the nodes taken, for the other images just the wired ones.
    t["Node_Count"] = std::uint32_t(node_records);
    t["Working_mode"] = v("Working_mode", 0);
    // The fallback differs by image: the PROFIBUS model's own trailer holds 255 when the item is
    // missing, the others 0.
    t["NS_Error_Code"] = v("Meter_NS_Error_Code", own_profibus ? 255 : 0);
    return t;
}

// Reads the items name1 to name4, each with its own default, so an address given only in part is
// completed octet by octet.
std::array<std::uint8_t, 4> octets(const Gen_Project& p, const std::string& name,
                                   std::array<int, 4> defaults) {
    std::array<std::uint8_t, 4> out{};
    for (int i = 0; i < 4; ++i)
        out[i] = std::uint8_t(p.value((name + std::to_string(i + 1)).c_str(), defaults[i]));
    return out;
}

// Address, mask and gateway (broadcast when disabled) at `at` of a block.
void set_ethernet(Expected_Block& b, int at, const Gen_Project& p, const std::string& prefix) {
    const bool gateway = p.value((prefix + "EN_GAT").c_str(), 0) != 0;
    b.octets(at, octets(p, prefix + "IP", {192, 168, 0, 5}));
    b.octets(at + 4, octets(p, prefix + "SM", {255, 255, 255, 0}));
    b.octets(at + 8, gateway ? octets(p, prefix + "GAT", {192, 168, 0, 1})
                             : std::array<std::uint8_t, 4>{255, 255, 255, 255});
}

// Starts from the default block and overwrites what the project decides, so every byte not named
// here must still have its default. The number of keys is set before the return because it comes
// from the network and is needed even without parameters.
QByteArray expected_app_block(const Gen_Project& p, std::size_t keys) {
    Expected_Block b = Expected_Block::app_defaults().u8(59, 128);
    const bool wireless = p.type >= 4;
    if (wireless)
        b.u8(564, std::uint32_t(keys));
    if (!p.pargen)
        return b.bytes();
    const std::string prefix = p.type == 5 ? "PROFINET_" : "Eth_";
    // This fills 12 bytes: the address at 40, the mask at 44 and the gateway at 48.
    set_ethernet(b, 40, p, prefix);
    const std::uint32_t port = p.type == 3 ? 10001 : p.type == 5 ? 34964 : 44818;
    b.u16(54, port).u16(56, port);
    b.u32(508, Bit_Rates[p.value("Meter_Baud", -1)]);
    b.u8(523, Parity_Codes[p.value("Meter_Par", -1)]);
    if (p.type == 3) {
        b.u8(732, p.value("PROFI_ID", -1)).u32(360, p.value("PROFI_NB_IN", -1));
        b.u8(733, p.value("PROFI_GSD", -1)).u8(734, p.value("Enable_TX", 0));
        // A missing PROFI_NB_OUT gives 244 in this block but 0 in the trailer, so the two
        // fallbacks must not be merged.
        b.u32(364, p.value("PROFI_NB_OUT", 244)).u8(735, p.value("Working_mode", 0));
    } else {
        b.u32(360, p.value(p.type == 5 ? "PROFINET_NB_OUT" : "Eth_NumByte_OUT", 20));
    }
    if (wireless) {
        // These values are the same for every wireless project. The rate at 504 is separate from
        // the one at 508, which follows Meter_Baud.
        b.u32(504, 19200).u8(522, 0).u8(528, 1).u8(534, 8);
        b.u8(568, Radio_Modes[p.value("wMBus_Mode", 0)]);
        b.u8(582, p.value("wMBus_Radio_Channel", 0));
        b.u8(584, 3).u8(585, 5).u8(586, 5);
    }
    if (p.type == 5) {
        const QByteArray name = p.station_name.value_or("devicename1").toLatin1();
        // Only the characters of the name are written; the bytes after a short name keep what the
        // default block holds.
        for (int i = 0; i < name.size(); ++i)
            b.u8(344 + i, std::uint8_t(name[i]));
    }
    return b.bytes();
}

// Indexes 8 and 9 both mean 1000000, and 8 is the fallback for a missing CAN_BAUD.
constexpr std::uint32_t CAN_Bit_Rates[] = {10000,  20000,  50000,  100000,  125000,
                                           250000, 500000, 800000, 1000000, 1000000};
// Index 2 is stored as 1 in this block, where Parity_Codes has 3, so the two tables cannot be
// shared.
constexpr std::uint8_t CANopen_Parity_Codes[] = {0, 2, 1};

QByteArray expected_canopen_block(const Gen_Project& p, std::size_t wireless_meters) {
    Expected_Block b = Expected_Block::canopen_defaults();
    const std::uint32_t table_addresses[] = {0x68800, 0x6C800, 0x70800, 0x72800, 0x74800, 0x75800};
    // Six addresses of 4 bytes each, from offset 472 to 492.
    for (int t = 0; t < 6; ++t)
        b.u32(472 + 4 * t, table_addresses[t]);
    b.u32(504, 19200).u8(522, 0).u8(528, 1).u8(534, 8).u8(584, 3).u8(585, 5).u8(586, 5);
    // The meters' wireless origin still counts here, although the node table of this image reads
    // them all as wired.
    b.u8(564, std::uint32_t(wireless_meters));
    if (!p.pargen)
        return b.bytes();
    const std::uint32_t can_rate = CAN_Bit_Rates[p.value("CAN_BAUD", 8)];
    b.u32(0, can_rate).u32(4, can_rate);
    set_ethernet(b, 40, p, "Eth_");
    // set_ethernet accepts any nonzero value as enabled, while this block wants exactly 1. With a
    // value of 2 the gateway written just before is replaced by the broadcast address.
    if (p.value("Eth_EN_GAT", 0) != 1)
        b.octets(48, {255, 255, 255, 255});
    b.u16(54, 10001).u16(56, 10001);
    b.u32(404, p.value("CAN_ID_DEV", 1));
    // Two flags in one word: CAN_SET_OPE is bit 0 and CAN_NET_OPE is bit 1, so both set give 3.
    b.u32(408, p.value("CAN_SET_OPE", 0) | p.value("CAN_NET_OPE", 0) << 1);
    // The delay is stored multiplied by 1000, so the fallback of 10 becomes 10000; the timeout is
    // stored as it stands.
    b.u32(412, p.value("CAN_DELAY", 10) * 1000).u32(416, p.value("CAN_SDO_TIMEOUT", 10000));
    b.u32(508, Bit_Rates[p.value("Meter_Baud", -1)]);
    b.u8(523, CANopen_Parity_Codes[p.value("Meter_Par", -1)]);
    b.u8(529, 0).u8(535, 8);
    return b.bytes();
}

// A generated project has no access files: every entry of the six tables is empty.
void check_empty_canopen_tables(const compiler::Images& images) {
    const auto tables = bank_reader::read_canopen_tables(images.bank1.value_or(QByteArray()), 2048);
    ASSERT_TRUE(tables.has_value());
    // Apart from the addresses, which are 0xFFFF when unused, an empty entry equals a newly
    // constructed one.
    bank_reader::CANopen_Entry empty;
    empty.addresses.fill(0xFFFF);
    for (const auto& table : *tables)
        for (const bank_reader::CANopen_Entry& e : table)
            ASSERT_EQ(e, empty);
}

QByteArray expected_boot_block(const Gen_Project& p) {
    Expected_Block b = Expected_Block::boot_defaults().u16(58, 128);
    if (!p.pargen)
        return b.bytes();
    const std::uint32_t rate = Bit_Rates[p.value("Meter_Baud", -1)];
    const std::uint32_t parity = Parity_Codes[p.value("Meter_Par", -1)];
    set_ethernet(b, 40, p, "Eth_");
    // The line settings stand in this block twice, 48 bytes apart. Parity takes 16 bits here but 8
    // bits in the application block.
    b.u32(12, rate).u32(60, rate).u16(18, parity).u16(66, parity);
    b.u16(54, 44818).u16(56, 44818);
    b.u32(116, p.value("Eth_NumByte_OUT", 20));
    return b.bytes();
}

void check_keys(const compiler::Images& images, const std::vector<Taken_Node>& taken) {
    const auto entries = bank_reader::read_key_table(images.bank1.value_or(QByteArray()), 2048);
    ASSERT_TRUE(entries.has_value());
    // The block takes the first 2048 bytes and the key table the remaining 1024.
    ASSERT_EQ(images.bank1->size(), 3072);
    std::size_t k = 0;
    for (const Taken_Node& t : taken) {
        if (!t.node->wireless)
            continue;
        // The index advances only for wireless nodes, so the first wireless meter has entry 0
        // however many wired ones come before it.
        const bank_reader::Key_Entry& e = entries->at(k++);
        EXPECT_EQ(e.man_id, t.node->man_id);
        EXPECT_EQ(e.address, t.node->address);
        EXPECT_EQ(e.version, t.node->version);
        EXPECT_EQ(e.dev_type, t.node->dev_type);
        EXPECT_EQ(e.enabled, t.node->key_enabled ? 1 : 0);
        // With the key disabled the entry must be zero, even if the project carries a key for that
        // meter.
        const std::array<std::uint8_t, 16> key =
            t.node->key_enabled ? t.node->key : std::array<std::uint8_t, 16>{};
        EXPECT_EQ(e.key, key);
        EXPECT_TRUE(e.reserved_zero);
    }
    for (; k < 32; ++k) {
        EXPECT_EQ(entries->at(k).address, 0u);
        EXPECT_EQ(entries->at(k).enabled, 0);
    }
}

void check_project(const Gen_Project& p, const compiler::Images& images) {
    // Set again by each image of the type and used after the loop for the application block, which
    // ignores it for the types without radio.
    std::size_t keys = 0;
    for (const Image_View& view : All_Table_Images) {
        if (view.type != p.type)
            continue;
        SCOPED_TRACE(view.name);
        const Pass pass = pass_of(view);
        const std::vector<Taken_Node> taken = taken_nodes(p, pass);
        const bank_reader::Table t = read_view(images, view);
        // The loop below indexes both lists together, so a difference in length has to end the
        // check here.
        ASSERT_EQ(t.nodes.size(), taken.size());
        std::size_t wired = 0;
        for (std::size_t i = 0; i < taken.size(); ++i) {
            SCOPED_TRACE("node " + std::to_string(i));
            check_node(*taken[i].node, t.nodes[i], pass);
            ASSERT_EQ(t.nodes[i].variables.size(), taken[i].variables.size());
            for (std::size_t k = 0; k < taken[i].variables.size(); ++k)
                check_variable(pass, *taken[i].variables[k], t.nodes[i].variables[k]);
            // This goes by the meter itself and not by the pass. In the CANopen image, too, the
            // rest are the wireless meters that the block counts.
            wired += taken[i].node->wireless ? 0 : 1;
        }
        keys = taken.size() - wired;
        if (pass == Pass::CANopen) {
            EXPECT_EQ(t.trailer, expected_trailer(p, view.trailer, taken.size()));
            check_addresses(p, pass, taken, t);
            // The CANopen block is compared inside the loop, since type 6 is outside the range of
            // types checked at the end.
            EXPECT_EQ(images.bank1->left(2048), expected_canopen_block(p, keys));
            check_empty_canopen_tables(images);
            continue;
        }
        EXPECT_EQ(t.wired_count, wired);
        check_addresses(p, pass, taken, t);
        EXPECT_EQ(t.trailer, expected_trailer(p, view.trailer, wired));
        if (pass == Pass::Wireless)
            check_keys(images, taken);
    }
    if (p.type == 2) {
        EXPECT_EQ(images.bank->left(2048), expected_boot_block(p));
    }
    if (p.type >= 2 && p.type <= 5) {
        EXPECT_EQ(images.bank1->left(2048), expected_app_block(p, keys));
    }
}

class Round_Trip : public ::testing::TestWithParam<int> {};

TEST_P(Round_Trip, GeneratedProjects) {
    const int type = GetParam();
    // The seed is fixed and differs by type, so a failing project turns up again under the same
    // number in the next run.
    std::mt19937 rng(20240611u + unsigned(type));
    int nodes = 0;
    // An ASSERT inside check_project leaves only that function. HasFailure then ends the loop, so
    // the output shows the first bad project and not hundreds more.
    for (int i = 0; i < Projects_Per_Type && !HasFailure(); ++i) {
        SCOPED_TRACE("project " + std::to_string(i));
        const Gen_Project p = random_project(type, rng);
        Project_Folder folder;
        ASSERT_TRUE(write_project(folder, p));
        check_project(p, compiled(type, folder.path()));
        nodes += p.network ? int(p.network->size()) : 0;
    }
    // The generator covers networks, not only empty projects.
    if (!HasFailure()) {
        // The floor asks for more than three nodes per project on average. It is skipped after a
        // failure, because the loop may then have stopped long before the full count.
        EXPECT_GT(nodes, Projects_Per_Type * 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Round_Trip, Round_Trip, ::testing::Values(1, 2, 3, 4, 5, 6),
                         [](const auto& info) { return "type_" + std::to_string(info.param); });

} // namespace
