/*
 * Draws random converter projects and keeps each in two forms: plain values that a reader's result
 * can be compared with, and the name and value lists that become the XML files. add_pargen builds
 * the parameter side and random_node the network side, and write_project turns the finished lists
 * into files. All draws come from the one engine the caller passes in, so their order is part of
 * the result: adding, dropping or moving a draw changes what follows it from the same seed.
 */
#include "project_generator.h"

namespace compiler_test {
namespace {

// Holds the caller's engine by reference, so successive projects continue one sequence and the
// engine must outlive this object.
class Random {
public:
    explicit Random(std::mt19937& rng) : rng_(rng) {}
    // Both bounds are inclusive and lo must not exceed hi. The standard leaves the distribution's
    // algorithm to the library, so one seed can give different projects on different standard
    // libraries.
    std::int64_t in(std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng_);
    }
    bool chance(int percent) { return in(1, 100) <= percent; }
    // A number in decimal, or in hexadecimal after "$" or "0x", as the editors keep it.
    QString number(std::int64_t v) {
        if (v < 0)
            return QString::number(v);
        // Half of the numbers stay decimal and a quarter goes to each hexadecimal form: 255
        // becomes 255, $ff or 0xFF.
        switch (in(0, 3)) {
        case 0:
            return QStringLiteral("$%1").arg(v, 0, 16);
        case 1:
            return QStringLiteral("0x%1").arg(QString::number(v, 16).toUpper());
        default:
            return QString::number(v);
        }
    }
    QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }
    // The list must not be empty, since in(0, -1) is no valid range. The result refers into the
    // list, so a caller that passes a temporary has to copy it within the same expression.
    template <typename T> const T& pick(const std::vector<T>& items) {
        return items[std::size_t(in(0, std::int64_t(items.size()) - 1))];
    }

private:
    std::mt19937& rng_;
};

struct Element {
    const char* name;
    std::int64_t lo;
    std::int64_t hi;
    bool required;
};

// Each number within its field in the communication parameters window (a list's entries,
// a check box's 0 and 1), as the window saves them.
// clang-format off
const std::vector<Element> Line_Elements = {
    {"Meter_Baud", 0, 7, true}, {"Meter_Par", 0, 2, true}, {"Meter_Req_Delay", 0, 65535, true},
    {"Meter_NS_Error_Code", 0, 255, false}, {"Working_mode", 0, 1, false}};
// The names stand without their prefix, because the same list serves the Eth_ and the PROFINET_
// elements.
const std::vector<Element> Ethernet_Elements = {
    {"IP1", 0, 255, false}, {"IP2", 0, 255, false}, {"IP3", 0, 255, false}, {"IP4", 0, 255, false},
    {"SM1", 0, 255, false}, {"SM2", 0, 255, false}, {"SM3", 0, 255, false}, {"SM4", 0, 255, false},
    {"GAT1", 0, 255, false}, {"GAT2", 0, 255, false}, {"GAT3", 0, 255, false}, {"GAT4", 0, 255, false},
    {"EN_GAT", 0, 1, false}};
const std::vector<Element> DeviceNet_Elements = {
    {"DN_ID", 0, 63, true}, {"DN_BAUD", 0, 2, true}, {"DN_NB_IN", 0, 455, true}};
const std::vector<Element> PROFIBUS_Elements = {
    {"PROFI_ID", 0, 125, true}, {"PROFI_NB_IN", 1, 244, true}, {"PROFI_GSD", 0, 1, true},
    {"Enable_TX", 0, 1, false}, {"PROFI_NB_OUT", 0, 244, false}, {"Hardware_Type", 0, 2, false}};
// The CANopen model requires every Ethernet item, the gateway as well when it is enabled.
const std::vector<Element> CANopen_Ethernet_Elements = {
    {"IP1", 0, 255, true}, {"IP2", 0, 255, true}, {"IP3", 0, 255, true}, {"IP4", 0, 255, true},
    {"SM1", 0, 255, true}, {"SM2", 0, 255, true}, {"SM3", 0, 255, true}, {"SM4", 0, 255, true},
    {"GAT1", 0, 255, true}, {"GAT2", 0, 255, true}, {"GAT3", 0, 255, true}, {"GAT4", 0, 255, true},
    {"EN_GAT", 0, 1, true}};
const std::vector<Element> CAN_Elements = {
    {"CAN_BAUD", 0, 8, false}, {"CAN_ID_DEV", 1, 127, false}, {"CAN_DELAY", 0, 60, false},
    {"CAN_SDO_TIMEOUT", 1, 60000, false}};
const std::vector<Element> Wireless_Elements = {
    {"Sel_Dev_MBus_Present", 0, 1, false}, {"wMBus_Mode", 0, 4, false},
    {"wMBus_Radio_Channel", 0, 8, false}};
// clang-format on

void add_elements(Random& r, Attributes& xml, std::map<QString, std::int64_t>& values,
                  const std::vector<Element>& elements, const QString& prefix = {}) {
    for (const Element& e : elements) {
        // A required element uses no draw here. An optional one is skipped 15 times in 100 and
        // then appears in neither the map nor the list, so Gen_Project::value gives its fallback.
        if (!e.required && r.chance(15))
            continue;
        const QString name = prefix + QString::fromLatin1(e.name);
        const std::int64_t v = r.in(e.lo, e.hi);
        values[name] = v;
        xml.push_back({name, r.number(v)});
    }
}

QString latin1_text(Random& r, int max) {
    static const QString letters = QStringLiteral("ABCxyz09 _-./%\u00B0\u00B3\u00E9\u00FF");
    QString s;
    for (std::int64_t n = r.in(0, max); n > 0; --n)
        s.append(letters[qsizetype(r.in(0, letters.size() - 1))]);
    return s;
}

// With enabled_only the type stays within 0 to 19. Otherwise a quarter of the draws go straight to
// types 20 and 21 and the rest spread over 0 to 25, so those two make up about 31 in 100 (25 + 75
// * 2 / 26).
Gen_Variable random_variable(Random& r, bool enabled_only) {
    Gen_Variable v;
    // Four of the six entries enable the variable. Missing stands for no attribute: variable_xml
    // drops it through merged.
    v.enable =
        enabled_only ? QStringLiteral("1") : r.pick<QString>({"1", "1", "1", "1", "0", Missing});
    // The sized projects keep to fixed-size values without texts, so that the largest
    // of them stays within the 16-bit process image.
    v.type = enabled_only ? int(r.in(0, 19)) : r.chance(25) ? int(r.in(20, 21)) : int(r.in(0, 25));
    v.function = int(r.in(0, 3));
    v.dim = int(r.in(0, enabled_only ? 6 : 7));
    v.unit = int(r.in(0, 10));
    v.scale = r.chance(40);
    v.storage = std::uint32_t(r.in(0, 0xFFFFFFFF));
    v.tariff = std::uint32_t(r.in(0, 0xFFFFF));
    v.vife = int(r.in(0, 151));
    v.bcd = r.chance(30);
    v.swap = r.chance(30);
    v.tp = r.chance(30);
    v.force = r.chance(20);
    v.vif_text = latin1_text(r, 12);
    v.length = int(r.in(0, 30));
    v.position = int(r.in(1, 100));
    return v;
}

Attributes variable_xml(Random& r, const Gen_Variable& v) {
    // Braced lists are evaluated from left to right, so the notation draws follow the order
    // written here. The description holds characters that must be escaped in XML.
    Attributes a = {{"Enable", v.enable},
                    {"Desc", QStringLiteral("value <&>")},
                    {"Type", r.number(v.type)},
                    {"Fun_Field", r.number(v.function)},
                    {"Dim", r.number(v.dim)},
                    {"Unit", r.number(v.unit)},
                    {"Scale", r.flag(v.scale)},
                    {"StoNumber", r.number(v.storage)},
                    {"Tariff", r.number(v.tariff)},
                    {"VIFE", r.number(v.vife)},
                    {"BCDtoINT", r.flag(v.bcd)},
                    {"SWAP", r.flag(v.swap)},
                    {"VIF_ASCII", v.vif_text},
                    {"Length", r.number(v.length)},
                    {"TP_Mod_Regs", r.flag(v.tp)},
                    {"ForceInteger32", r.flag(v.force)},
                    {"Position", r.number(v.position)}};
    return merged({}, a);
}

// The meter's address, written in one of the three ways a network file may hold it.
void address_xml(Random& r, Gen_Node& n, Attributes& a) {
    const int way = int(r.in(0, 9));
    n.id_type = int(r.in(0, 1));
    a.push_back({"Node_ID_Type", r.number(n.id_type)});
    if (way < 2) { // the legacy attribute, within 31 bits so every pass reads it alike
        n.address = std::uint32_t(r.in(0, 0x7FFFFFFF));
        a.push_back({"ID", r.number(n.address)});
        // n.address follows ID, so a reader that took 3 or 4 from these two attributes would
        // disagree with it unless the draw happened to match.
        a.push_back({"ID_Primary", "3"});
        a.push_back({"ID_Secondary", "4"});
        return;
    }
    const std::int64_t primary = r.in(0, 250);
    const std::int64_t secondary = r.in(0, 99999999);
    a.push_back({"ID_Primary", r.number(primary)});
    a.push_back({"ID_Secondary", r.number(secondary)});
    // Both addresses are written and the type picks the one that counts: with type 1, primary 17
    // and secondary 12345678 the address is 12345678.
    n.address = std::uint32_t(n.id_type ? secondary : primary);
}

Gen_Node random_node(Random& r, int type, int variables, bool enabled_only, Test_Node& xml) {
    Gen_Node n;
    n.enable_node = enabled_only ? QStringLiteral("1")
                                 : r.pick<QString>({"1", "1", "1", "1", "0", "2", Missing});
    const bool wireless_model = type == 4 || type == 5;
    // The draw is made only for types 4 to 6 outside sized projects, whose nodes therefore stay
    // wired.
    n.wireless = (wireless_model || type == 6) && !enabled_only && r.chance(40);
    Attributes a = {{"Enable_Node", n.enable_node},
                    {"Descrizione", QStringLiteral("meter \"%1\"").arg(variables)}};
    address_xml(r, n, a);
    n.snd_nke = r.chance(50);
    n.reset_app = r.chance(50);
    n.node_state = r.chance(50);
    n.ident_num = r.chance(50);
    n.bcd_in = r.chance(50);
    n.swap_in = int(r.in(0, 1));
    n.var_list_type = int(r.in(0, 1));
    n.cut_after = int(r.in(0, 249));
    a.insert(a.end(), {{"Send_SND_NKE", r.flag(n.snd_nke)},
                       {"Reset_App", r.flag(n.reset_app)},
                       {"Node_State", r.flag(n.node_state)},
                       {"Ident_Num", r.flag(n.ident_num)},
                       {"BCDtoINT_IN", r.flag(n.bcd_in)},
                       {"Swap_IN", r.number(n.swap_in)},
                       {"Var_List_Type", r.number(n.var_list_type)},
                       {"Cut_After", r.number(n.cut_after)}});
    if (wireless_model) {
        // This replaces the address that address_xml recorded, so it has to come after that call;
        // the wired attributes stay in the list. A wireless node of type 6 does not come here and
        // keeps its wired address.
        if (n.wireless)
            n.address = std::uint32_t(r.in(0, 0xFFFFFFFF));
        n.man_id = std::uint16_t(r.in(0, 0xFFFF));
        n.version = std::uint8_t(r.in(0, 255));
        n.dev_type = std::uint8_t(r.in(0, 255));
        n.key_enabled = r.chance(60);
        n.rssi = r.chance(50);
        a.insert(a.end(), {{"MBus_Type", n.wireless ? "0" : "1"},
                           {"wMBus_ManID", r.number(n.man_id)},
                           {"wMBus_Add", r.number(n.wireless ? n.address : 0)},
                           {"wMBus_Ver", r.number(n.version)},
                           {"wMBus_DevType", r.number(n.dev_type)},
                           {"wMBus_En_Key", r.flag(n.key_enabled)}});
        for (std::size_t i = 0; i < n.key.size(); ++i) {
            n.key[i] = std::uint8_t(r.in(0, 255));
            // Attribute names count from 1 and the array from 0: key[0] is wMBus_Key_1 and key[15]
            // is wMBus_Key_16.
            a.push_back({QStringLiteral("wMBus_Key_%1").arg(i + 1), r.number(n.key[i])});
        }
        a.push_back({"wMBus_RSSI", r.flag(n.rssi)});
    }
    // The CANopen model reads a wireless meter's wired attributes only.
    if (type == 6)
        a.push_back({"MBus_Type", n.wireless ? "0" : "1"});
    // Done once the list is complete, since merging also drops Enable_Node when that holds
    // Missing.
    xml.attributes = merged({}, a);
    for (int i = 0; i < variables; ++i) {
        n.variables.push_back(random_variable(r, enabled_only));
        xml.variables.push_back(variable_xml(r, n.variables.back()));
    }
    return n;
}

// A name of station of 0 to 15 characters that keeps the name-of-station rule: labels of
// letters and digits with inner hyphens, joined by single dots. It begins with a letter
// other than "p", so it never reads as an IP address nor begins with a port label.
QString station_name(Random& r) {
    static const QString first = QStringLiteral("abcdefghijklmnoqrstuvwxyz");
    static const QString alnum = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    const auto pick = [&](const QString& from) {
        return from[qsizetype(r.in(0, from.size() - 1))];
    };
    const std::int64_t length = r.in(0, 15);
    QString name;
    // Each pass adds one character, so the name ends at exactly the drawn length, and 0 leaves it
    // empty. For length 3 the passes may give "a", "a-" and "a-b": the last place takes no
    // separator, and no dot can follow a hyphen.
    while (name.size() < length) {
        if (name.isEmpty())
            name += pick(first);
        else if (name.size() == length - 1 || name.back() == u'.')
            name += pick(alnum); // a label neither ends with a hyphen nor is empty
        else if (name.back() == u'-')
            name += pick(alnum + u'-');
        else
            name += pick(alnum + QStringLiteral("-."));
    }
    return name;
}

void add_pargen(Random& r, Gen_Project& p, Attributes& xml) {
    auto& values = p.pargen.emplace();
    add_elements(r, xml, values, Line_Elements);
    switch (p.type) {
    case 1:
        add_elements(r, xml, values, DeviceNet_Elements);
        break;
    case 3:
        // Type 3 writes its own elements and then falls through to the Ethernet ones it shares
        // with type 2.
        add_elements(r, xml, values, PROFIBUS_Elements);
        [[fallthrough]];
    case 2:
        add_elements(r, xml, values, Ethernet_Elements, QStringLiteral("Eth_"));
        add_elements(r, xml, values, {{"Eth_NumByte_OUT", 0, 496, false}});
        break;
    case 6:
        add_elements(r, xml, values, CANopen_Ethernet_Elements, QStringLiteral("Eth_"));
        add_elements(r, xml, values, CAN_Elements);
        // Compared as texts: written plainly.
        for (const char* name : {"CAN_SET_OPE", "CAN_NET_OPE"}) {
            if (r.chance(15))
                continue;
            const bool on = r.chance(50);
            values[QString::fromLatin1(name)] = on ? 1 : 0;
            xml.push_back({QString::fromLatin1(name), r.flag(on)});
        }
        break;
    default:
        add_elements(r, xml, values, Wireless_Elements);
        add_elements(r, xml, values, Ethernet_Elements,
                     p.type == 4 ? QStringLiteral("Eth_") : QStringLiteral("PROFINET_"));
        add_elements(r, xml, values,
                     {p.type == 4 ? Element{"Eth_NumByte_OUT", 0, 496, false}
                                  : Element{"PROFINET_NB_OUT", 1, 1439, false}});
        // The name may be drawn empty: station_name then holds an empty string, which differs from
        // the nullopt of an element not written. It stays out of the map, which holds numbers.
        if (p.type == 5 && r.chance(85)) {
            const QString name = station_name(r);
            p.station_name = name;
            xml.push_back({"PROFINET_NAME_STA", name});
        }
        break;
    }
}

} // namespace

// The fallback covers both a project without the file and an element left out; a written 0 is
// returned as 0.
std::int64_t Gen_Project::value(const char* name, std::int64_t fallback) const {
    if (!pargen)
        return fallback;
    const auto it = pargen->find(QString::fromLatin1(name));
    return it == pargen->end() ? fallback : it->second;
}

Gen_Project random_project(int type, std::mt19937& rng) {
    Random r(rng);
    Gen_Project p;
    p.type = type;
    if (r.chance(92))
        add_pargen(r, p, p.pargen_elements);
    if (r.chance(95)) {
        // A drawn count of 0 gives a file without nodes, unlike nullopt, which means no file.
        auto& nodes = p.network.emplace();
        for (std::int64_t i = r.in(0, 10); i > 0; --i) {
            Test_Node xml;
            // random_node fills xml, so it must run before xml is moved away; both vectors then
            // hold the meter at the same index.
            nodes.push_back(random_node(r, type, int(r.in(0, 6)), false, xml));
            p.network_nodes.push_back(std::move(xml));
        }
    }
    return p;
}

Gen_Project sized_project(int type, int nodes, int variables, std::mt19937& rng) {
    Random r(rng);
    Gen_Project p;
    p.type = type;
    add_pargen(r, p, p.pargen_elements);
    (*p.pargen)["Sel_Dev_MBus_Present"] = 1;
    // Map and list are changed together. add_pargen may have drawn 0 or left the element out, and
    // for types 1, 2, 3 and 6 it does not write it, so merged either replaces or appends it.
    p.pargen_elements = merged(p.pargen_elements, {{"Sel_Dev_MBus_Present", "1"}});
    auto& network = p.network.emplace();
    for (int i = 0; i < nodes; ++i) {
        Test_Node xml;
        network.push_back(random_node(r, type, variables, true, xml));
        p.network_nodes.push_back(std::move(xml));
    }
    return p;
}

// A project without one of the files succeeds without writing it, and a file of that name already
// in the folder is left there. When ParGen.xml fails, M_Bus.xml is not tried.
bool write_project(const Project_Folder& folder, const Gen_Project& project) {
    if (project.pargen && !folder.write_pargen(pargen_xml(project.pargen_elements)))
        return false;
    return !project.network || folder.write_mbus(mbus_xml(project.network_nodes));
}

} // namespace compiler_test
