#include "scan_results_file.h"

#include "platform/xml_document.h"
#include "shell/project_file_limits.h"

#include <algorithm>
#include <functional>

namespace scan {
namespace {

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

using Node_Writer = std::function<void(pugi::xml_node root, std::size_t index, Register_Counter&)>;

// The frame that both writers share: the document (new, or the file to append to), the
// counter, one node per meter, and the whole file rewritten.
Save_Result save(std::size_t meters, const TSaveConfXML& in, const Node_Writer& write_node) {
    if (meters == 0)
        return {};
    platform::Xml_Document doc;
    pugi::xml_node root;
    if (in.Append == 1) {
        if (auto error = doc.load_file(in.File_Name, shell::MBus_File_Limits))
            return {.written = false, .error = std::move(error)};
        root = doc.root();
        if (!root)
            return {.written = false,
                    .error = platform::File_Error{
                        .file = in.File_Name,
                        .message = QStringLiteral("the file holds no network element")}};
    } else {
        root = platform::append_element(doc.doc(), "M-Bus_Network");
    }
    Register_Counter counter(in);
    for (std::size_t i = 0; i < meters; ++i) {
        counter.start_node(i);
        write_node(root, i, counter);
    }
    // The file may hold the meters' keys.
    if (auto error = doc.save_private_file(in.File_Name, shell::MBus_File_Limits))
        return {.written = false, .error = std::move(error)};
    return {.written = true, .error = std::nullopt};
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
    return save(List_Slave.size(), DataIn,
                [&](pugi::xml_node root, std::size_t index, Register_Counter& counter) {
                    const TSlave_MBus& meter = List_Slave[index];
                    pugi::xml_node e = platform::append_element(root, "Nodo");
                    put_flag(e, "Enable_Node", meter.Enable);
                    if (DataIn.XML_Code_Dev == 10 && DataIn.Node_ID_Type == 0)
                        put(e, "ID", meter.Primary_Addresss);
                    put(e, "ID_Primary", meter.Primary_Addresss);
                    put(e, "ID_Secondary", meter.Secondary_Addresss);
                    put(e, "Node_ID_Type", DataIn.Node_ID_Type);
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
    return save(List_Slave_Wireless.size(), DataIn,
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
