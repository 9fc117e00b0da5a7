/*
 * Produces the PROFINET GSDML device description as XML text, together with the name and path it
 * is saved under. Read_PROFINET_Par takes input length and station name from ParGen.xml, puts a
 * default in place of a blank name and checks the values if the file was there; PROFINET_XML_Text
 * passes accepted values on to GSDML_Text. That function sends one Xml_Lines object through the
 * section writers, which share its indentation depth, so opened and closed elements must balance
 * across functions. The sections refer to each other by ID and text ID, and no code checks that
 * these match.
 */
#include "gsdml_file.h"

#include "descfiles/maker_identity.h"
#include "platform/file_case.h"
#include "platform/file_names.h"
#include "platform/int_parse.h"
#include "platform/paths.h"
#include "platform/xml_document.h"
#include "project/pargen_check.h"
#include "project/pargen_model.h"
#include "project/pargen_reader.h"
#include "shell/project_file_limits.h"

#include <QFileInfo>
#include <initializer_list>
#include <iterator>
#include <utility>

namespace descfiles {
namespace {

using platform::File_Error;
using platform::Message;
using project::ParGen_Element;

// Stands in for a station name that is missing or blank, with or without a ParGen.xml.
const QString default_station_name = QStringLiteral("devicename9");

// The values from ParGen.xml, each number by the rule of its field; throws
// platform::File_Failure for a number outside the rule.
void read(const project::ParGen_Reader& pargen, PROFINET_Par& par) {
    // The length described as the module's input is taken from PROFINET_NB_OUT, and refusal
    // reports a bad length against that same element. The output length is not read and keeps the
    // value the structure starts with.
    par.GSDML_Input_Len = pargen.number_or(
        ParGen_Element::PROFINET_NB_OUT, project::missing_number(ParGen_Element::PROFINET_NB_OUT));
    // A missing name becomes an empty one here; the default is filled in later by
    // Read_PROFINET_Par.
    par.GSDML_Station_Name = pargen.text(ParGen_Element::PROFINET_NAME_STA).value_or(QString());
}

// Gives nullopt for values that may be written. The length is checked before the name, so with
// both wrong only the length is reported.
std::optional<File_Error> refusal(const project::ParGen_Reader& pargen, const PROFINET_Par& par) {
    // Both bounds are allowed values.
    if (par.GSDML_Input_Len < GSDML_Min_Input_Len || par.GSDML_Input_Len > GSDML_Max_Input_Len)
        return pargen.error_at(
            ParGen_Element::PROFINET_NB_OUT,
            Message(u"%1 input bytes; the module carries %2 to %3; no GSDML file is written",
                    par.GSDML_Input_Len, GSDML_Min_Input_Len, GSDML_Max_Input_Len));
    // The name goes into DNS_CompatibleName, and the converter is known by it.
    if (const auto refusal = project::station_name_refusal(par.GSDML_Station_Name))
        return pargen.error_at(ParGen_Element::PROFINET_NAME_STA,
                               Message(u"%1 No GSDML file is written.", *refusal));
    return std::nullopt;
}

// An attribute value or element text as XML writes it.
QString escaped(const QString& text) {
    QString out;
    // Only a starting size; the text grows past it when characters are replaced.
    out.reserve(text.size());
    for (const QChar c : text) {
        // Working character by character keeps the ampersand of a replacement from being escaped
        // again: "a&b" becomes "a&amp;b" and is finished.
        switch (c.unicode()) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        case u'"':
            out += QStringLiteral("&quot;");
            break;
        case u'\'':
            out += QStringLiteral("&apos;");
            break;
        // Written raw in an attribute, tab and line breaks would be turned into blanks by an XML
        // parser. As character references they survive.
        case u'\t':
            out += QStringLiteral("&#9;");
            break;
        case u'\n':
            out += QStringLiteral("&#10;");
            break;
        case u'\r':
            out += QStringLiteral("&#13;");
            break;
        // The document ends as Latin-1 bytes, where a higher character would be lost. The euro
        // sign, for example, is written as &#8364; and needs only ASCII.
        default:
            // A character beyond ISO-8859-1 still names itself; the reader refuses those.
            out += c.unicode() > 0xFF ? QStringLiteral("&#%1;").arg(c.unicode()) : QString(c);
        }
    }
    return out;
}

using Attributes = std::initializer_list<std::pair<const char*, QString>>;

// Writes the attributes in the order given and escapes their values but not the names. Name and
// value go into one arg call, so a percent sign in a value is not taken for a place mark.
QString start_tag(const char* name, Attributes attributes, bool empty) {
    QString tag = u'<' + QString::fromLatin1(name);
    for (const auto& [attribute, value] : attributes)
        tag += QStringLiteral(" %1=\"%2\"").arg(QString::fromLatin1(attribute), escaped(value));
    return tag + (empty ? QStringLiteral("/>") : QStringLiteral(">"));
}

// The document as lines, two blanks of indentation per level.
class Xml_Lines {
public:
    // The line is written before the depth grows, and close lowers the depth before writing, so
    // both tags stand in the same column. A close is not compared with its open; the calls have to
    // be paired by hand.
    void open(const char* name, Attributes attributes = {}) {
        line(start_tag(name, attributes, false));
        ++depth_;
    }
    void close(const char* name) {
        --depth_;
        line(QStringLiteral("</%1>").arg(QString::fromLatin1(name)));
    }
    void empty(const char* name, Attributes attributes) { line(start_tag(name, attributes, true)); }
    // The content is escaped here, so callers pass plain text.
    void text(const char* name, const QString& text) {
        line(start_tag(name, {}, false) + escaped(text) +
             QStringLiteral("</%1>").arg(QString::fromLatin1(name)));
    }
    // An element holding one empty element, on one line.
    void wrapped(const char* outer, const char* inner, Attributes attributes) {
        // Stays on one line and leaves the depth alone, so no close call belongs to it.
        line(start_tag(outer, {}, false) + start_tag(inner, attributes, true) +
             QStringLiteral("</%1>").arg(QString::fromLatin1(outer)));
    }
    // The text goes in unescaped, which lets a comment hold markup. It must not contain two
    // hyphens in a row, which XML forbids inside comments.
    void comment(const QString& text) { line(QStringLiteral("<!--%1-->").arg(text)); }
    // Adds the indentation and nothing else: at depth 2 the text starts after 4 blanks. Text
    // handed in directly must already be valid XML.
    void line(const QString& text) { lines_ << QString(2 * depth_, u' ') + text; }
    const QStringList& lines() const { return lines_; }

private:
    QStringList lines_;
    // Number of elements now open; it is back at 0 when a document is complete.
    int depth_ = 0;
};

// Short form for turning the many Latin-1 literals below into QString.
QString s(const char* text) {
    return QString::fromLatin1(text);
}

// Opens ISO15745Profile and leaves it open for the rest of the document; GSDML_Text closes it at
// the end.
void add_header(Xml_Lines& x) {
    // XML requires the declaration to be the very first thing in the file. The encoding named here
    // must match the conversion at the end of GSDML_Text.
    x.line(QStringLiteral("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>"));
    x.comment(QStringLiteral(" A fieldbus integration example. "));
    const QString profile = QStringLiteral("http://www.profibus.com/GSDML/2003/11/DeviceProfile");
    x.open("ISO15745Profile",
           {{"xmlns", profile},
            {"xmlns:xsi", s("http://www.w3.org/2001/XMLSchema-instance")},
            {"xsi:schemaLocation", profile + s(" ..\\xsd\\GSDML-DeviceProfile-v2.31.xsd")}});
    // Fixed identification of the profile; nothing in it depends on the project.
    x.open("ProfileHeader");
    x.text("ProfileIdentification", s("PROFINET Device Profile"));
    x.text("ProfileRevision", s("1.00"));
    x.text("ProfileName", s("Device Profile for PROFINET Devices"));
    x.text("ProfileSource", s("PROFIBUS Nutzerorganisation e. V. (PNO)"));
    x.text("ProfileClassID", s("Device"));
    x.open("ISO15745Reference");
    x.text("ISO15745Part", s("4"));
    x.text("ISO15745Edition", s("1"));
    x.text("ProfileTechnology", s("GSDML"));
    x.close("ISO15745Reference");
    x.close("ProfileHeader");
}

// Describes the head of the device. Only the station name comes from the project, and it is used
// twice: as ImplementationType and as DNS_CompatibleName.
void add_device_access_point(Xml_Lines& x, const PROFINET_Par& par) {
    x.open("DeviceAccessPointList");
    x.open("DeviceAccessPointItem", {{"PNIO_Version", s("V2.3")},
                                     {"RequiredSchemaVersion", s("V2.25")},
                                     {"ID", s("IDD_1")},
                                     {"PhysicalSlots", s("0..4")},
                                     {"ModuleIdentNumber", s("0x00000001")},
                                     {"MinDeviceInterval", s("64")},
                                     {"ImplementationType", par.GSDML_Station_Name},
                                     {"DNS_CompatibleName", par.GSDML_Station_Name},
                                     {"FixedInSlots", s("0")},
                                     {"ObjectUUID_LocalIndex", s("1")},
                                     {"MultipleWriteSupported", s("true")},
                                     {"MaxSupportedRecordSize", s("8192")},
                                     {"ParameterizationSpeedupSupported", s("true")},
                                     {"PowerOnToCommReady", s("350")},
                                     {"DeviceAccessSupported", s("true")},
                                     {"SharedDeviceSupported", s("true")},
                                     {"CheckDeviceID_Allowed", s("false")},
                                     {"NameOfStationNotTransferable", s("true")}});
    x.open("ModuleInfo");
    // A TextId carries no text itself. It names an entry of external_texts, so a new one needs an
    // entry in that table too.
    x.empty("Name", {{"TextId", s("IDT_NAME_DAP1")}});
    x.empty("InfoText", {{"TextId", s("IDT_INFO_DAP1")}});
    x.empty("VendorName", {{"Value", s(Maker_Company)}});
    x.empty("OrderNumber", {{"Value", s("VA58207-B2")}});
    x.close("ModuleInfo");
    x.open("SubslotList");
    // The numbers from 32768 to 32770 appear again below, on the interface submodule and the two
    // ports, and have to stay the same in both places.
    x.empty("SubslotItem", {{"SubslotNumber", s("1")}, {"TextId", s("IDT_SUBSLOT_1")}});
    x.empty("SubslotItem", {{"SubslotNumber", s("32768")}, {"TextId", s("IDT_SUBSLOT_Interface")}});
    x.empty("SubslotItem", {{"SubslotNumber", s("32769")}, {"TextId", s("IDT_SUBSLOT_Port1")}});
    x.empty("SubslotItem", {{"SubslotNumber", s("32770")}, {"TextId", s("IDT_SUBSLOT_Port2")}});
    x.close("SubslotList");
    // The data limit is the sum of the other two: 1440 + 1440 = 2880.
    x.empty("IOConfigData", {{"MaxInputLength", s("1440")},
                             {"MaxOutputLength", s("1440")},
                             {"MaxDataLength", s("2880")}});
    x.open("UseableModules");
    // Refers to the ModuleItem that add_module writes under the ID IDM_1, and fixes it in slot 1;
    // slot 0 is taken by the access point itself.
    x.empty("ModuleItemRef", {{"ModuleItemTarget", s("IDM_1")}, {"FixedInSlots", s("1")}});
    x.close("UseableModules");
    x.open("VirtualSubmoduleList");
    x.open("VirtualSubmoduleItem",
           {{"ID", s("IDS_V1")}, {"SubmoduleIdentNumber", s("0x00000000")}});
    x.empty("IOData", {{"IOPS_Length", s("1")}, {"IOCS_Length", s("1")}});
    x.open("ModuleInfo");
    x.empty("Name", {{"TextId", s("IDT_NAME_VS1")}});
    x.empty("InfoText", {{"TextId", s("IDT_INFO_VS1")}});
    x.close("ModuleInfo");
    x.close("VirtualSubmoduleItem");
    x.close("VirtualSubmoduleList");
    x.open("SystemDefinedSubmoduleList");
    x.open("InterfaceSubmoduleItem", {{"ID", s("IDS_I")},
                                      {"SubmoduleIdentNumber", s("0x00000001")},
                                      {"SubslotNumber", s("32768")},
                                      {"TextId", s("IDT_NAME_IS")},
                                      {"SupportedRT_Classes", s("RT_CLASS_1")},
                                      {"SupportedProtocols", s("SNMP;LLDP")},
                                      {"SupportedMibs", s("MIB2")}});
    x.open("ApplicationRelations", {{"NumberOfAR", s("2")}});
    x.empty("TimingProperties",
            {{"SendClock", s("32")}, {"ReductionRatio", s("1 2 4 8 16 32 64 128 256 512")}});
    x.close("ApplicationRelations");
    x.close("InterfaceSubmoduleItem");
    // Builds both ports from one pattern: port 1 gets subslot 32769, ID IDS_P1 and text
    // IDT_NAME_PS1, and port 2 gets 32770 and the matching names. A further port would also need a
    // SubslotItem and a text.
    for (const int port : {1, 2})
        x.empty("PortSubmoduleItem", {{"ID", QStringLiteral("IDS_P%1").arg(port)},
                                      {"SubmoduleIdentNumber", s("0x00000002")},
                                      {"SubslotNumber", QString::number(32768 + port)},
                                      {"TextId", QStringLiteral("IDT_NAME_PS%1").arg(port)},
                                      {"MaxPortRxDelay", s("350")},
                                      {"MaxPortTxDelay", s("160")}});
    x.close("SystemDefinedSubmoduleList");
    x.comment(QStringLiteral(" This element tells the engineering tool that the DAP supports "
                             "fieldbus integration (slot clusters). "));
    // Written as a comment, so a tool reading the file sees no such element.
    x.comment(
        QStringLiteral("<FieldbusIntegrationSlots MaxSupported=\"127\" Range=\"100..9999\"/>"));
    x.close("DeviceAccessPointItem");
    x.close("DeviceAccessPointList");
}

// Describes the one pluggable module. The two data lengths come from the parameters; the rest is
// fixed.
void add_module(Xml_Lines& x, const PROFINET_Par& par) {
    x.open("ModuleList");
    x.comment(QStringLiteral(" The normal module that carries the FAP. "));
    x.open("ModuleItem", {{"ID", s("IDM_1")}, {"ModuleIdentNumber", s("0x00000002")}});
    x.open("ModuleInfo");
    x.empty("Name", {{"TextId", s("IDT_NAME_M1")}});
    x.empty("InfoText", {{"TextId", s("IDT_INFO_M1")}});
    x.empty("OrderNumber", {{"Value", s("12345-0040-M")}});
    x.close("ModuleInfo");
    x.open("VirtualSubmoduleList");
    x.open("VirtualSubmoduleItem", {{"ID", s("IDM_1")}, {"SubmoduleIdentNumber", s("0x00000001")}});
    x.open("IOData", {{"IOPS_Length", s("1")}, {"IOCS_Length", s("1")}});
    // Input and output are each one octet string, so the length is a byte count and no inner
    // structure of the data is described.
    x.wrapped("Input", "DataItem",
              {{"DataType", s("OctetString")},
               {"Length", QString::number(par.GSDML_Input_Len)},
               {"TextId", s("IDT_Input_1")}});
    x.wrapped("Output", "DataItem",
              {{"DataType", s("OctetString")},
               {"Length", QString::number(par.GSDML_Output_Len)},
               {"TextId", s("IDT_Output_1")}});
    x.close("IOData");
    x.open("RecordDataList");
    // The record is 2 bytes long. Const sets both to 0, and Ref then lays its field over the
    // lowest two bits of byte 0.
    x.open("ParameterRecordDataItem", {{"Index", s("128")}, {"Length", s("2")}});
    x.empty("Name", {{"TextId", s("IDT_NAME_M1_IDT_REF_channel")}});
    x.empty("Const", {{"ByteOffset", s("0")}, {"Data", s("0x00,0x00")}});
    // Two bits could hold 0 to 3; AllowedValues stops at 2 because the value list in add_lists has
    // texts for 0, 1 and 2 only. The default of 2 selects the continue setting.
    x.empty("Ref", {{"TextId", s("IDT_REF_reaction_to_cpu_stop")},
                    {"Visible", s("true")},
                    {"DataType", s("BitArea")},
                    {"ByteOffset", s("0")},
                    {"BitOffset", s("0")},
                    {"BitLength", s("2")},
                    {"DefaultValue", s("2")},
                    {"AllowedValues", s("0..2")},
                    {"ValueItemTarget", s("IDV_reaction_to_cpu_stop")},
                    {"ID", s("IDT_REF_reaction_to_cpu_stop")}});
    // The menu has two levels: the first item leads to the second by MenuTarget, and the second
    // leads to the parameter by the ID given to Ref above. A changed ID breaks this chain.
    x.open("MenuList");
    x.open("MenuItem", {{"ID", s("IDT_NAME_M1_IDT_REF_channel")}});
    x.empty("Name", {{"TextId", s("IDT_NAME_M1_IDT_REF_channel")}});
    x.empty("MenuRef", {{"MenuTarget", s("IDT_NAME_M1_Base_Parameters")}});
    x.close("MenuItem");
    x.open("MenuItem", {{"ID", s("IDT_NAME_M1_Base_Parameters")}});
    x.empty("Name", {{"TextId", s("IDT_NAME_M1_Base_Parameters")}});
    x.empty("ParameterRef", {{"ParameterTarget", s("IDT_REF_reaction_to_cpu_stop")}});
    x.close("MenuItem");
    x.close("MenuList");
    x.close("ParameterRecordDataItem");
    x.close("RecordDataList");
    x.open("ModuleInfo");
    x.empty("Name", {{"TextId", s("IDT_NAME_M1")}});
    x.empty("InfoText", {{"TextId", s("IDT_INFO_M1")}});
    x.close("ModuleInfo");
    x.close("VirtualSubmoduleItem");
    x.close("VirtualSubmoduleList");
    x.close("ModuleItem");
    x.close("ModuleList");
}

// Pairs a text ID with its wording. Both pointers refer to string literals, so the table can be a
// compile-time constant and owns nothing.
struct External_Text {
    const char* id;
    const char* value;
};

// clang-format off
constexpr External_Text external_texts[] = {
    {"IDT_INFO_Device",                     "Korvex Gateways"},
    {"IDT_NAME_DAP1",                       "DEziraru"},
    {"IDT_INFO_DAP1",                       "Profinet MBUS master Adapter"},
    {"IDT_SUBSLOT_1",                       "Subslot 1"},
    {"IDT_SUBSLOT_Interface",               "Interface"},
    {"IDT_SUBSLOT_Port1",                   "Port 1"},
    {"IDT_SUBSLOT_Port2",                   "Port 2"},
    {"IDT_RECORD_NAME_Head",                "Parameters of head module"},
    {"IDT_REF_Power",                       "Percent power"},
    {"IDT_NAME_VS1",                        "Submodule V1"},
    {"IDT_INFO_VS1",                        "Description of submodule V1"},
    {"IDT_NAME_IS",                         "I"},
    {"IDT_NAME_PS1",                        "P1"},
    {"IDT_NAME_PS2",                        "P2"},
    {"IDT_NAME_M1",                         "Module"},
    {"IDT_INFO_M1",                         "dispositivo MBUS"},
    {"IDT_NAME_FAP",                        "FAP for MBUS"},
    {"IDT_INFO_FAP",                        "Description of FAP for MBUS"},
    {"IDT_RECORD_NAME_SlotCluster",         "Parameters of the FAP"},
    {"IDT_REF_SlotClusterBegin",            "Beginning of slot cluster"},
    {"IDT_NAME_M_PB1",                      "MBUS master "},
    {"IDT_INFO_M_PB1",                      "Description of MBUS master"},
    {"IDT_NAME_S_PB1",                      "Module of a MBUS master"},
    {"IDT_INFO_S_PB1",                      "Description of module of a MBUS master"},
    {"IDT_PB_Input",                        "Digital input MBUS master"},
    {"IDT_PB_InputBit0",                    "Digital input bit MBUS master"},
    {"IDT_NAME_S1",                         "Submodule 1"},
    {"IDT_INFO_S1",                         "Description of submodule 1"},
    {"IDT_Input_1",                         "Input byte"},
    {"IDT_Output_1",                        "Output word"},
    {"IDT_CATEGORY_DI",                     "Digital Input"},
    {"IDT_INFO_DI",                         "Description of digital input"},
    {"IDT_CATEGORY_DO",                     "Digital output"},
    {"IDT_INFO_DO",                         "Description of digital output"},
    {"IDT_NAME_M1_IDT_REF_channel",         "Canale x"},
    {"IDT_REF_reaction_to_cpu_stop",        "Reaction to CPU STOP"},
    {"IDT_NAME_M1_Base_Parameters",         "Base Parameters"},
    {"IDT_ASSIGN_do_set_substitude_values", "Output substitute value"},
    {"IDT_ASSIGN_do_values_will_hold",      "Keep last value"},
    {"IDT_ASSIGN_do_continue_counting",     "Continue operation"},
};
// clang-format on

// The last three texts are written with their value first.
constexpr std::size_t value_first_texts = 3;

// Writes what the earlier sections point to: the values of the CPU stop parameter, the categories
// and the texts behind the text IDs.
void add_lists(Xml_Lines& x) {
    x.open("ValueList");
    x.open("ValueItem", {{"ID", s("IDV_reaction_to_cpu_stop")}});
    x.open("Assignments");
    // The Content numbers are what the parameter field stores and must cover its AllowedValues, 0
    // to 2.
    x.empty("Assign", {{"TextId", s("IDT_ASSIGN_do_set_substitude_values")}, {"Content", s("0")}});
    x.empty("Assign", {{"TextId", s("IDT_ASSIGN_do_values_will_hold")}, {"Content", s("1")}});
    x.empty("Assign", {{"TextId", s("IDT_ASSIGN_do_continue_counting")}, {"Content", s("2")}});
    x.close("Assignments");
    x.close("ValueItem");
    x.close("ValueList");
    x.open("CategoryList");
    // The kind completes three names: DI gives IDC_DI, IDT_CATEGORY_DI and IDT_INFO_DI. The last
    // two must exist in external_texts.
    for (const char* kind : {"DI", "DO"}) {
        x.open("CategoryItem", {{"ID", QStringLiteral("IDC_%1").arg(s(kind))},
                                {"TextId", QStringLiteral("IDT_CATEGORY_%1").arg(s(kind))}});
        x.empty("InfoText", {{"TextId", QStringLiteral("IDT_INFO_%1").arg(s(kind))}});
        x.close("CategoryItem");
    }
    x.close("CategoryList");
    x.open("ExternalTextList");
    x.open("PrimaryLanguage");
    const std::size_t count = std::size(external_texts);
    for (std::size_t i = 0; i < count; ++i) {
        const External_Text& t = external_texts[i];
        // With the 40 entries of the table, indexes 0 to 36 put TextId first and 37 to 39 put
        // Value first. The split counts from the end, so an entry appended to the table moves it.
        // Adding to i instead of subtracting from count keeps the unsigned arithmetic from
        // wrapping.
        if (i + value_first_texts < count)
            x.empty("Text", {{"TextId", s(t.id)}, {"Value", s(t.value)}});
        else
            x.empty("Text", {{"Value", s(t.value)}, {"TextId", s(t.id)}});
    }
    x.close("PrimaryLanguage");
    x.close("ExternalTextList");
}

} // namespace

// For an empty folder nothing is loaded, and the result holds the starting values with the default
// station name, no error, and pargen_found false.
PROFINET_Par_Read Read_PROFINET_Par(const QString& project_folder) {
    PROFINET_Par_Read result;
    project::ParGen_Source source;
    if (!project_folder.isEmpty()) {
        // Assigns and tests in one step. On a failed load the function returns before pargen_found
        // is set, so callers must look at the error first.
        if ((result.error =
                 source.load(platform::join_path({project_folder, QStringLiteral("ParGen.xml")}))))
            return result;
    }
    // The PROFINET model's file.
    const project::ParGen_Reader pargen = source.reader(5);
    // Without a file the parameters keep their starting values.
    if (source.exists()) {
        try {
            read(pargen, result.par);
        } catch (const platform::File_Failure& failure) {
            // The failure becomes a returned error with the consequence added, so nothing about a
            // bad number reaches the caller as an exception.
            result.error = failure.error();
            result.error->message = result.error->message + Message(u"; no GSDML file is written");
            return result;
        }
    }
    // Has to come before the check: a blank name is replaced by the default and not refused. It
    // also runs when there is no file.
    if (platform::trim_blanks(result.par.GSDML_Station_Name).isEmpty())
        result.par.GSDML_Station_Name = default_station_name;

    // Only a file that was read leaves values to check.
    result.pargen_found = source.exists();
    // Starting values are not checked, as there would be no element in a file to report them
    // against.
    if (result.pargen_found)
        result.error = refusal(pargen, result.par);
    return result;
}

// Writes the document from parameters it does not check; PROFINET_XML_Text hands over only
// accepted ones. The opens and closes here enclose what the section writers add.
QByteArray GSDML_Text(const PROFINET_Par& par) {
    Xml_Lines x;
    add_header(x);
    x.open("ProfileBody");
    // Vendor and device numbers are written as 0x and four hexadecimal digits.
    x.open("DeviceIdentity", {{"VendorID", QStringLiteral("0x") + hex(PROFINET_Vendor_ID, 4)},
                              {"DeviceID", QStringLiteral("0x") + hex(PROFINET_Device_ID, 4)}});
    x.empty("InfoText", {{"TextId", s("IDT_INFO_Device")}});
    x.empty("VendorName", {{"Value", s(Maker_Company)}});
    x.close("DeviceIdentity");
    x.open("DeviceFunction");
    x.empty("Family", {{"MainFamily", s("Gateway")}, {"ProductFamily", s("VA58207")}});
    x.close("DeviceFunction");
    x.open("ApplicationProcess");
    // These three belong together: the access point names the module by ID, the module names the
    // value list, and all of them use texts from the last section.
    add_device_access_point(x, par);
    add_module(x, par);
    add_lists(x);
    x.close("ApplicationProcess");
    x.close("ProfileBody");
    // Ends the element opened in add_header and brings the depth back to 0.
    x.close("ISO15745Profile");
    // Latin-1 is the encoding the declaration names. Project text has passed through escaped, so
    // it holds nothing this conversion would lose.
    return crlf_text(x.lines()).toLatin1();
}

// Gives either the bytes or an error, never both.
Desc_Text PROFINET_XML_Text(const QString& project_folder) {
    const PROFINET_Par_Read read = Read_PROFINET_Par(project_folder);
    // Tested before pargen_found, because a failed load leaves that false too and would otherwise
    // be reported as missing parameters.
    if (read.error)
        return Desc_Text{.error = read.error};
    // Read_PROFINET_Par accepts a missing file and supplies defaults; here that becomes an error,
    // so no description is made from defaults alone.
    if (!read.pargen_found)
        return Desc_Text{
            .error = File_Error{
                .file = platform::join_path({project_folder, QStringLiteral("ParGen.xml")}),
                .message = Message(
                    u"the communication parameters are not set; no GSDML file is written")}};
    return Desc_Text{.bytes = GSDML_Text(read.par)};
}

// Month and day are padded to two digits, so month 3 and day 7 give 0307 after the year, and names
// with four-digit years sort by date.
QString GSDML_Name_Suffix(const QDate& date) {
    return QStringLiteral("-%1%2%3.xml")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

// Puts the name together from its parts; nullopt means the result is not a valid file name.
std::optional<QString> GSDML_File_Name(const QString& prefix, const QString& user_part,
                                       const QString& suffix) {
    // A blank user part adds no underscore. This way out comes before the name test, so prefix and
    // suffix must form a valid name by themselves.
    if (platform::trim_blanks(user_part).isEmpty())
        return prefix + suffix;
    // A leading underscore typed by the user serves as the separator, so "a" and "_a" lead to the
    // same name.
    const QString joint = user_part.startsWith(u'_') ? QString() : QStringLiteral("_");
    const QString name = prefix + joint + user_part + suffix;
    if (!platform::is_valid_file_name(name))
        return std::nullopt;
    return name;
}

platform::File_Dialog_Request GSDML_Save_Request(const QString& project_folder,
                                                 const QString& name) {
    // A filter pattern ends at a blank or a parenthesis; such a name falls back to *.xml.
    const bool name_is_pattern = !name.contains(u' ') && !name.contains(u'(') &&
                                 !name.contains(u')') && !name.contains(u';');
    // The dialog then lists just the file of that name, or all XML files if the name cannot serve
    // as a pattern. The suggested file name stays the full name in both cases.
    return platform::File_Dialog_Request{
        .folder = project_folder,
        .file_name = name,
        .filter = QStringLiteral("PROFINET XML (%1)").arg(name_is_pattern ? name : s("*.xml")),
    };
}

// Takes only the folder from the user's choice and puts the given name in it: choosing
// "out/other.xml" with the name "plant.xml" gives "out/plant.xml". A file name changed in the
// dialog therefore has no effect.
QString GSDML_Target_Path(const QString& chosen, const QString& name) {
    return platform::join_path({QFileInfo(chosen).path(), name});
}

} // namespace descfiles
