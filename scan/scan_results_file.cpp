#include "scan_results_file.h"

#include "platform/file_case.h"
#include "platform/xml_document.h"
#include "project/network_file.h"
#include "shell/project_file_limits.h"

#include <algorithm>
#include <functional>
#include <set>

namespace scan {
namespace {

using platform::Message;

constexpr const char* key_attributes[AES_Key{}.size()] = {
    "wMBus_Key_1",  "wMBus_Key_2",  "wMBus_Key_3",  "wMBus_Key_4",  "wMBus_Key_5",  "wMBus_Key_6",
    "wMBus_Key_7",  "wMBus_Key_8",  "wMBus_Key_9",  "wMBus_Key_10", "wMBus_Key_11", "wMBus_Key_12",
    "wMBus_Key_13", "wMBus_Key_14", "wMBus_Key_15", "wMBus_Key_16"};

void put(pugi::xml_node e, const char* name, const QString& value) {
    platform::append_attribute(e, name, value);
}

void put(pugi::xml_node e, const char* name, std::int64_t value) {
    platform::append_attribute(e, name, QString::number(value));
}

void put_flag(pugi::xml_node e, const char* name, bool on) {
    platform::append_attribute(e, name, on ? QStringLiteral("1") : QStringLiteral("0"));
}

// The running register number that each written variable receives.
class Register_Counter {
public:
    explicit Register_Counter(const TSaveConfXML& in) : in_(in), next_(in.Mod_Start) {}

    void start_node(std::size_t index) {
        if (in_.StartModnode != 1)
            return;
        next_ = index < in_.SMN_Array.size() ? in_.SMN_Array[index] : 1;
    }

    // The number for this variable; the counter then moves on by what it takes.
    std::int32_t take(const Register_Use& use, bool enabled) {
        const std::int32_t mine = next_;
        if (enabled || in_.StartModnode != 1)
            next_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(next_) +
                                              static_cast<std::uint32_t>(use.registers));
        return mine;
    }

private:
    const TSaveConfXML& in_;
    std::int32_t next_;
};

// The function field as the network file's list index: maximum and minimum trade places.
std::int32_t function_index(std::uint16_t function_field) {
    switch (function_field) {
    case 1:
        return 2;
    case 2:
        return 1;
    default:
        return function_field;
    }
}

void append_variable(pugi::xml_node node, const TVariable_MBus& record, std::size_t index,
                     bool enabled, Register_Counter& counter, bool Check_BCD) {
    pugi::xml_node e = platform::append_element(node, "Variabile");
    const Register_Use use = register_use(record.dimension, record.nbyte);
    put_flag(e, "Enable", enabled);
    put(e, "Position", static_cast<std::int64_t>(index) + 1);
    put(e, "Desc",
        QStringLiteral("%1 (U%2S%3T%4)")
            .arg(record.Desc_Type_Data)
            .arg(record.device)
            .arg(record.storage_number)
            .arg(record.tarif));
    put(e, "Type", record.type_data);
    put(e, "VIF_ASCII", record.type_data == 21 ? record.VIF_ASCII : QString());
    put(e, "Fun_Field", function_index(record.function_fild));
    put(e, "Length", record.dimension == 13 ? record.nbyte : 0);
    put(e, "ModReg", counter.take(use, enabled));
    put(e, "Dim", use.Dim);
    put(e, "Unit", record.device);
    put(e, "StoNumber", record.storage_number);
    put(e, "Tariff", record.tarif);
    put(e, "VIFE", record.Type_Data_Vife);
    put(e, "ModScale", 0);
    put_flag(e, "BCDtoINT", record.Is_BCD && Check_BCD);
    put(e, "SWAP", 0);
}

// The network reader's rules differ only for the wireless models' device codes.
int reader_type(std::int32_t XML_Code_Dev) {
    switch (XML_Code_Dev) {
    case 16:
        return 4;
    case 17:
        return 5;
    default:
        return 1;
    }
}

// The network a save starts from: the file's in append mode, else a new one.
struct Network_Start {
    platform::Xml_Document doc;
    pugi::xml_node root;
    project::Node_List held; // what the file holds, as the editor reads it
};

std::optional<platform::File_Error> start_network(const TSaveConfXML& in, Network_Start& start) {
    if (in.Append != 1) {
        start.root = platform::append_element(start.doc.doc(), "M-Bus_Network");
        return std::nullopt;
    }
    const platform::Found_File file = platform::find_project_file(in.File_Name);
    if (file.error)
        return file.error;
    if (auto error = start.doc.load_file(file.path, shell::MBus_File_Limits))
        return error;
    start.root = start.doc.root();
    if (!start.root)
        return platform::File_Error{.file = file.path,
                                    .message = Message(u"the file holds no network element")};
    // Meters appended to a network the editor refuses would only make a larger file that
    // it refuses.
    project::Network_Read read =
        project::read_network_document(start.doc, file.path, reader_type(in.XML_Code_Dev));
    if (read.error)
        return read.error;
    start.held = std::move(read.nodes);
    return std::nullopt;
}

// Which meters a save writes, the variables each adds, and what the user is told.
struct Save_Plan {
    std::vector<bool> saved;
    std::vector<std::size_t> variables;
    QList<Message> notes;
};

// The refusal of a network beyond what the reader takes: the counts, that nothing was
// saved, and what the network still has room for. The save is whole or nothing, so a user
// who picks fewer meters must know how many fit.
std::optional<Message> limit_refusal(const project::Node_List& held, const Save_Plan& plan) {
    const std::size_t max_nodes = project::max_network_nodes;
    const std::size_t max_variables = project::max_network_variables;
    std::size_t held_variables = 0;
    for (const project::TNodo& node : held)
        held_variables += node.Var_List.size();
    std::size_t meters = 0;
    std::size_t added_variables = 0;
    for (std::size_t i = 0; i < plan.saved.size(); ++i) {
        if (!plan.saved[i])
            continue;
        ++meters;
        added_variables += plan.variables[i];
    }
    // What else the network has room for: a meter or a record that is not ticked is saved
    // all the same, disabled, so unticking makes no room.
    if (held.size() + meters > max_nodes) {
        const std::size_t total = held.size() + meters;
        const std::size_t room = max_nodes - std::min(held.size(), max_nodes);
        const Message to_save = meters == 1 ? Message(u"1 meter") : Message(u"%1 meters", meters);
        if (room == 0)
            return Message(u"the network would hold %1 nodes (%2 already there and %3 to save), "
                           u"more than the %4 a network may hold, so nothing was saved. The "
                           u"network has no room for another node.",
                           total, held.size(), to_save, max_nodes);
        return Message(u"the network would hold %1 nodes (%2 already there and %3 to save), more "
                       u"than the %4 a network may hold, so nothing was saved. The network has "
                       u"room for %5; meters that are not ticked count too, since they are saved "
                       u"disabled.",
                       total, held.size(), to_save, max_nodes,
                       room == 1 ? Message(u"1 more node") : Message(u"%1 more nodes", room));
    }
    if (held_variables + added_variables > max_variables) {
        const std::size_t total = held_variables + added_variables;
        const std::size_t room = max_variables - std::min(held_variables, max_variables);
        if (room == 0)
            return Message(u"the network would hold %1 variables (%2 already there and %3 in the "
                           u"meters to save), more than the %4 a network may hold, so nothing "
                           u"was saved. The network has no room for another variable.",
                           total, held_variables, added_variables, max_variables);
        return Message(u"the network would hold %1 variables (%2 already there and %3 in the "
                       u"meters to save), more than the %4 a network may hold, so nothing was "
                       u"saved. The network has room for %5; records that are not ticked count "
                       u"too, since they are saved disabled.",
                       total, held_variables, added_variables, max_variables,
                       room == 1 ? Message(u"1 more variable")
                                 : Message(u"%1 more variables", room));
    }
    return std::nullopt;
}

using Planner = std::function<Save_Plan(const project::Node_List& held)>;
using Node_Writer = std::function<void(pugi::xml_node root, std::size_t index, Register_Counter&)>;

// The frame that both writers share: the document (new, or the file to append to), the
// plan and its limits, the counter, one node per meter saved, and the whole file
// rewritten.
Save_Result save(std::size_t meters, const TSaveConfXML& in, const Planner& plan_meters,
                 const Node_Writer& write_node) {
    if (meters == 0)
        return {};
    Network_Start start;
    if (auto error = start_network(in, start))
        return {.written = false,
                .error = std::move(error),
                .notes = {},
                .failed_at = Save_Result::Step::Reading};
    Save_Plan plan = plan_meters(start.held);
    if (std::none_of(plan.saved.begin(), plan.saved.end(), [](bool saved) { return saved; }))
        return {.written = false, .error = std::nullopt, .notes = std::move(plan.notes)};
    if (auto refusal = limit_refusal(start.held, plan))
        return {.written = false,
                .error = platform::File_Error{.file = in.File_Name, .message = *refusal},
                .notes = {},
                .failed_at = Save_Result::Step::Limits};
    Register_Counter counter(in);
    for (std::size_t i = 0; i < meters; ++i) {
        if (!plan.saved[i])
            continue;
        counter.start_node(i);
        write_node(start.root, i, counter);
    }
    // The file may hold the meters' keys.
    if (auto error = platform::save_project_file(in.File_Name, [&] {
            return start.doc.save_private_file(in.File_Name, shell::MBus_File_Limits);
        }))
        return {.written = false,
                .error = std::move(error),
                .notes = {},
                .failed_at = Save_Result::Step::Writing};
    return {.written = true, .error = std::nullopt, .notes = std::move(plan.notes)};
}

// How a wired meter is addressed in the file.
enum class Addressing {
    As_Scanned,
    Without_Secondary, // scanned by primary address; no secondary address to write
    By_Primary,        // scanned by secondary address, saved by its primary one
    Left_Out,
};

// A secondary address is the identification number's eight BCD digits read as decimal;
// a number holding the hexadecimal digits A to F is none.
bool is_secondary_address(const QString& id) {
    return !id.isEmpty() && id.size() <= 8 &&
           std::all_of(id.begin(), id.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// 251 to 255 address no single meter: reserved, the selection by secondary address and
// the broadcasts.
constexpr int last_meter_address = 250;

// Where the meter answered but no secondary address is kept, and why. Each text is put in
// in one pass, so that no text from the meter is taken for a place marker.
Message addressing_note(std::size_t index, const TSlave_MBus& meter, Addressing addressing) {
    const Message meter_text(u"Meter %1 (%2, identification number \"%3\")", index + 1,
                             meter.descManufacture, meter.Secondary_Addresss);
    const std::int32_t primary = meter.Primary_Addresss;
    const Message why(u"its identification number is not decimal, so it is no secondary address");
    switch (addressing) {
    case Addressing::As_Scanned:
        break;
    case Addressing::Without_Secondary:
        return Message(u"%1: saved by its primary address %2 without a secondary address; %3.",
                       meter_text, primary, why);
    case Addressing::By_Primary:
        return Message(u"%1: saved by its primary address %2; %3.", meter_text, primary, why);
    case Addressing::Left_Out:
        return Message(
            u"%1: not saved; %2, and its primary address %3 %4.", meter_text, why, primary,
            meter.Primary_Addresss > last_meter_address ? Message(u"addresses no single meter")
                                                        : Message(u"is held by another node"));
    }
    return {};
}

// The primary addresses that nodes addressed by them hold; the hidden wired address of a
// wireless node is free to take, as in the editor.
std::set<std::int32_t> held_primary_addresses(const project::Node_List& held, int type) {
    std::set<std::int32_t> out;
    for (const project::TNodo& node : held) {
        if (!project::is_wireless(node, type) && node.Node_ID_Type == project::Node_ID_Kind_Primary)
            out.insert(node.Node_ID_Primary);
    }
    return out;
}

Save_Plan plan_wired(const std::vector<TSlave_MBus>& meters, const TSaveConfXML& in,
                     const project::Node_List& held, std::vector<Addressing>& addressing) {
    std::set<std::int32_t> primaries = held_primary_addresses(held, reader_type(in.XML_Code_Dev));
    Save_Plan plan;
    addressing.assign(meters.size(), Addressing::As_Scanned);
    for (std::size_t i = 0; i < meters.size(); ++i) {
        const TSlave_MBus& meter = meters[i];
        Addressing& a = addressing[i];
        if (!is_secondary_address(meter.Secondary_Addresss)) {
            if (in.Node_ID_Type == project::Node_ID_Kind_Primary)
                a = Addressing::Without_Secondary;
            else if (meter.Primary_Addresss > last_meter_address ||
                     !primaries.insert(meter.Primary_Addresss).second)
                a = Addressing::Left_Out;
            else
                a = Addressing::By_Primary;
            plan.notes << addressing_note(i, meter, a);
        }
        plan.saved.push_back(a != Addressing::Left_Out);
        plan.variables.push_back(meter.List_Var.size());
    }
    return plan;
}

} // namespace

Register_Use register_use(std::uint8_t dimension, std::int32_t nbyte) {
    switch (dimension) {
    case 1:
    case 9:
        return {0, 1};
    case 2:
    case 10:
        return {1, 1};
    case 3:
    case 11:
        return {4, 2};
    case 4:
    case 12:
        return {2, 2};
    case 5:
        return {6, 2};
    case 6:
    case 14:
        return {5, 3};
    case 7:
        return {3, 4};
    case 13: {
        // (nbyte + 1) / 2 to the nearest whole number, a half to the even one.
        const std::int64_t twice = std::max<std::int64_t>(nbyte, 0) + 1;
        std::int64_t half = twice / 2;
        if (twice % 2 == 1 && half % 2 == 1)
            ++half;
        return {7, static_cast<std::int32_t>(half)};
    }
    default:
        return {255, 0};
    }
}

Save_Result Save_XML_Conf_Wired(const std::vector<TSlave_MBus>& List_Slave,
                                const TSaveConfXML& DataIn, bool Check_BCD) {
    std::vector<Addressing> addressing;
    return save(
        List_Slave.size(), DataIn,
        [&](const project::Node_List& held) {
            return plan_wired(List_Slave, DataIn, held, addressing);
        },
        [&](pugi::xml_node root, std::size_t index, Register_Counter& counter) {
            const TSlave_MBus& meter = List_Slave[index];
            const Addressing a = addressing[index];
            pugi::xml_node e = platform::append_element(root, "Nodo");
            put_flag(e, "Enable_Node", meter.Enable);
            if (DataIn.XML_Code_Dev == 10 && DataIn.Node_ID_Type == 0)
                put(e, "ID", meter.Primary_Addresss);
            put(e, "ID_Primary", meter.Primary_Addresss);
            if (a == Addressing::As_Scanned)
                put(e, "ID_Secondary", meter.Secondary_Addresss);
            put(e, "Node_ID_Type",
                a == Addressing::By_Primary ? project::Node_ID_Kind_Primary : DataIn.Node_ID_Type);
            put(e, "Descrizione", meter.descManufacture);
            put_flag(e, "Send_SND_NKE", DataIn.SND_NKE == 1);
            put_flag(e, "Reset_App", DataIn.Reset_App == 1);
            put(e, "Cut_After", static_cast<std::int64_t>(DataIn.Cut_After) - 1);
            for (std::size_t v = 0; v < meter.List_Var.size(); ++v)
                append_variable(e, meter.List_Var[v], v, meter.List_Var[v].Enable, counter,
                                Check_BCD);
        });
}

Save_Result Save_XML_Conf_Wireless(const std::vector<TSlave_wMBus>& List_Slave_Wireless,
                                   const TSaveConfXML& DataIn, bool Check_BCD) {
    const auto plan = [&](const project::Node_List&) {
        Save_Plan out;
        for (const TSlave_wMBus& meter : List_Slave_Wireless) {
            out.saved.push_back(true);
            out.variables.push_back(static_cast<std::size_t>(
                std::count_if(meter.List_Var.begin(), meter.List_Var.end(),
                              [](const TVariable_MBus& r) { return r.Real_Wireless_Var; })));
        }
        return out;
    };
    return save(List_Slave_Wireless.size(), DataIn, plan,
                [&](pugi::xml_node root, std::size_t index, Register_Counter& counter) {
                    const TSlave_wMBus& meter = List_Slave_Wireless[index];
                    pugi::xml_node e = platform::append_element(root, "Nodo");
                    put_flag(e, "Enable_Node", meter.Enable);
                    put(e, "ID_Primary", 1);
                    put(e, "ID_Secondary", 1);
                    put(e, "Node_ID_Type", 0);
                    put(e, "Descrizione", meter.ALA_Manu_str);
                    put(e, "Send_SND_NKE", 0);
                    put(e, "Reset_App", 0);
                    put(e, "Cut_After", 2);
                    put(e, "MBus_Type", 0);
                    put(e, "wMBus_ManID", meter.ALA_Manufacturer);
                    put(e, "wMBus_Add", meter.ALA_Address);
                    put(e, "wMBus_Ver", meter.ALA_Version);
                    put(e, "wMBus_DevType", meter.ALA_DeviceType);
                    put_flag(e, "wMBus_En_Key", meter.Enable_Key);
                    for (std::size_t k = 0; k < meter.Key.size(); ++k)
                        put(e, key_attributes[k], meter.Key[k]);
                    for (std::size_t v = 0; v < meter.List_Var.size(); ++v) {
                        const TVariable_MBus& record = meter.List_Var[v];
                        if (record.Real_Wireless_Var)
                            append_variable(e, record, v, record.Enable, counter, Check_BCD);
                    }
                });
}

} // namespace scan
