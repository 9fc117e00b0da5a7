/*
 * Builds the text of a PROFIBUS GSD file in two separate steps. The first fills a GSD_Plan:
 * numbers come from ParGen.xml, then the input side is either cut into 64-byte blocks or collected
 * module by module from the enabled entries of M_Bus.xml. The second turns the plan into text
 * lines without checking it again, so it relies on a plan that was calculated without an error.
 * Failures travel as returned File_Error values; the exception thrown for a bad number is caught
 * in calc and turned into one. Lengths and module counts are printed in the keyword part and used
 * again in the module list, so the plan's fields have to agree with each other.
 */
#include "gsd_file.h"

#include "descfiles/desc_text.h"
#include "descfiles/maker_identity.h"
#include "platform/file_case.h"
#include "platform/int_parse.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "platform/xml_document.h"
#include "project/pargen_model.h"
#include "project/pargen_reader.h"
#include "shell/project_file_limits.h"

#include <initializer_list>

namespace descfiles {
namespace {

using platform::File_Error;
using platform::Message;
using project::ParGen_Element;

// Size of a full module in block mode. The identifier carries it less one, so a full module is
// written as 63.
constexpr int block_bytes = 64;
// Characters in a framed header line, counting the leading semicolon and the closing star.
constexpr int frame_width = 85;

// A missing attribute and one that is no number both give nullopt, so callers choose one default
// for the two with value_or. Where the cases need different messages, as for Dim, the caller looks
// the attribute up itself.
std::optional<std::int32_t> attribute_int(const pugi::xml_node& element, const char* name) {
    const pugi::xml_attribute a = element.attribute(name);
    return a ? platform::parse_int32(platform::from_utf8(a.value())) : std::nullopt;
}

// Compares text, not a number: "01" does not count as one here, and a missing attribute counts as
// not set.
bool attribute_is_one(const pugi::xml_node& element, const char* name) {
    return platform::attribute_text(element, name) == u'1';
}

// Bytes of a variable's value by its Dim, as the network counts them.
int dimension_bytes(std::int32_t dim, std::int32_t length) {
    // Indexed by Dim 0 to 6, so Dim 4 takes 3 bytes and Dim 5 takes 6.
    constexpr int sizes[] = {1, 2, 4, 8, 3, 6, 4};
    // Dim 7 has no fixed size and takes the low 8 bits of Length. The result may be 0 or as high
    // as 255; the 1 to 16 limit is applied later, in Network_Reader::add.
    if (dim == 7)
        return static_cast<std::uint8_t>(length);
    // The range test comes before the table access because Dim is read from the file and may be
    // negative or large. Such values count as 2 bytes.
    return dim >= 0 && dim < 7 ? sizes[dim] : 2;
}

// Gives the label used in error messages: the element's name and its position counted from 1, such
// as "Node 3" for a third element named Node.
QString place(const pugi::xml_node& node, int node_number) {
    return QStringLiteral("%1 %2").arg(platform::from_utf8(node.name())).arg(node_number);
}

// Walks the network in document order and appends to the caller's plan, so the order in the file
// becomes the module order in the GSD. The walk stops at the first error and leaves the plan
// partly filled; the caller must then discard it.
class Network_Reader {
public:
    // The path is kept only for error reports. The plan is held by reference and must outlive the
    // reader.
    Network_Reader(const QString& path, GSD_Plan& plan) : path_(path), plan_(plan) {}

    // Takes the element children of root as nodes. For an enabled node the modules come in a fixed
    // order: state, identification, then variables. A node with both extras and one 2-byte
    // variable gives sizes 1, 4, 2, which is 7 input bytes.
    std::optional<File_Error> read(const pugi::xml_node& root) {
        int node_number = 0;
        for (const pugi::xml_node& node : root.children()) {
            if (node.type() != pugi::node_element)
                continue;
            // Counted before the enable test, so the number in a message is the element's position
            // in the file even when disabled nodes precede it.
            ++node_number;
            // Only "1", a missing attribute or one that is no number enable a node.
            if (attribute_int(node, "Enable_Node").value_or(1) != 1)
                continue;
            const Message where = Message::verbatim(place(node, node_number));
            // A missing or unreadable Node_State counts as 0 and adds nothing.
            if (attribute_int(node, "Node_State").value_or(0) > 0)
                if (auto error = add(1, where))
                    return error;
            if (attribute_int(node, "Ident_Num").value_or(0) > 0)
                if (auto error = add(4, where))
                    return error;
            if (auto error = read_variables(node, where))
                return error;
        }
        return std::nullopt;
    }

    // Adds an input module of `size` bytes, refused when no identifier byte holds it or
    // the inputs grow beyond DP's.
    std::optional<File_Error> add(int size, const Message& where) {
        // Both limits are tested before the plan changes, so a refused module leaves the plan as
        // it was.
        if (size < 1 || size > Max_Module_Bytes)
            return error(where,
                         Message(u"a module of %1 bytes; a module per variable holds 1 to %2 bytes",
                                 size, Max_Module_Bytes));
        // The limit itself is allowed: with 240 bytes planned, a 4-byte module reaches 244 and
        // passes, while a 5-byte one is refused.
        if (plan_.GSD_Input_Len + size > DP_Max_Bytes)
            return error(
                where,
                Message(u"the modules reach %1 input bytes here; PROFIBUS DP carries at most %2",
                        plan_.GSD_Input_Len + size, DP_Max_Bytes));
        // These three fields change together. The count stays equal to the length of the size
        // list, and the input length stays its sum, which the keyword lines and the module list
        // both depend on.
        plan_.GSD_Module_Sizes.push_back(size);
        ++plan_.GSD_Input_Modules;
        plan_.GSD_Input_Len += size;
        return std::nullopt;
    }

private:
    // Appends one module for an enabled variable. Numbering restarts at 1 in each node, so the
    // label needs the node's place as well.
    std::optional<File_Error> read_variables(const pugi::xml_node& node,
                                             const Message& node_place) {
        int number = 0;
        for (const pugi::xml_node& variable : node.children()) {
            if (variable.type() != pugi::node_element)
                continue;
            ++number;
            if (attribute_int(variable, "Enable").value_or(1) != 1)
                continue;
            const Message where(u"%1 of %2", place(variable, number), node_place);
            // Read directly instead of through attribute_int, so that a missing Dim and an
            // unreadable one can be reported differently.
            const pugi::xml_attribute dim = variable.attribute("Dim");
            const std::optional<std::int32_t> dimension =
                dim ? platform::parse_int32(platform::from_utf8(dim.value())) : std::nullopt;
            // Dim is required even where variable_bytes would not use it, as for a time point or a
            // forced 32-bit integer.
            if (!dimension)
                return File_Error{.file = path_,
                                  .element = where,
                                  .attribute = QStringLiteral("Dim"),
                                  .message = dim ? Message(u"not a number")
                                                 : Message(u"the attribute is missing")};
            if (auto error = add(variable_bytes(variable, *dimension), where))
                return error;
        }
        return std::nullopt;
    }

    // The first matching rule decides: a time point beats ForceInteger32, which beats Dim. With
    // Dim 1 a plain variable takes 2 bytes, and with ForceInteger32 set it takes 4.
    static int variable_bytes(const pugi::xml_node& variable, std::int32_t dimension) {
        int size = 0;
        if (attribute_int(variable, "Type").value_or(0) == 20 &&
            attribute_int(variable, "TP_Mod_Regs").value_or(0) == 1)
            size = 6; // a time point
        else if (attribute_is_one(variable, "ForceInteger32"))
            size = 4;
        else
            size = dimension_bytes(dimension, attribute_int(variable, "Length").value_or(0));
        // Scale adds one byte on top of whichever rule applied, so a time point becomes 7 bytes. A
        // Dim 7 variable of Length 16 becomes 17 and is then refused by add.
        return size + (attribute_is_one(variable, "Scale") ? 1 : 0);
    }

    // Adds the consequence for the whole file to the message, since one bad module stops the
    // complete output.
    File_Error error(const Message& where, const Message& message) const {
        return File_Error{.file = path_,
                          .element = where,
                          .message = message + Message(u"; no GSD file is written")};
    }

    QString path_;
    // Belongs to the caller; changes show there at once, including those made before an error.
    GSD_Plan& plan_;
};

// Rounds up: 64 bytes need one block, 65 need (65 + 63) / 64 = 2, and 0 need none.
int blocks(int bytes) {
    return (bytes + block_bytes - 1) / block_bytes;
}

// Reports a length against the ParGen.xml element it was read from, so the user is led to the
// value to change.
File_Error length_error(const project::ParGen_Reader& pargen, ParGen_Element element,
                        const Message& message) {
    return pargen.error_at(element, message + Message(u"; no GSD file is written"));
}

// Block mode: the input bytes from ParGen.xml, in 64-byte modules.
std::optional<File_Error> plan_blocks(const project::ParGen_Reader& pargen, GSD_Plan& plan) {
    // A length of 0 has to stop here, because add_block_modules writes a last module in any case
    // and needs at least one byte to put in it.
    if (plan.GSD_Input_Len <= 0)
        return length_error(pargen, ParGen_Element::PROFI_NB_IN,
                            Message(u"%1 input bytes; a module block needs 1 to %2",
                                    plan.GSD_Input_Len, DP_Max_Bytes));
    if (plan.GSD_Input_Len > DP_Max_Bytes)
        return length_error(pargen, ParGen_Element::PROFI_NB_IN,
                            Message(u"%1 input bytes; PROFIBUS DP carries at most %2",
                                    plan.GSD_Input_Len, DP_Max_Bytes));
    // 100 bytes give 2 modules, 64 and 36 bytes long. The split is worked out again when the text
    // is written, so GSD_Module_Sizes stays empty in this mode.
    plan.GSD_Input_Modules = blocks(plan.GSD_Input_Len);
    return std::nullopt;
}

// Per-variable mode: a 2-byte first module with output, then the network's modules.
std::optional<File_Error> plan_per_variable(const QString& project_folder, GSD_Plan& plan) {
    // read_plan has already put the ParGen.xml length into GSD_Input_Len. It has to be cleared,
    // because add counts upwards from the present values.
    plan.GSD_Input_Modules = 0;
    plan.GSD_Input_Len = 0;
    plan.GSD_Module_Sizes.clear();
    const platform::Found_File file = platform::find_project_file(
        platform::join_path({project_folder, QStringLiteral("M_Bus.xml")}));
    if (file.error)
        return file.error;
    Network_Reader reader(file.path, plan);
    // Added before the network is read so that it becomes module 1, and before the existence test
    // so that a project without M_Bus.xml gets it too.
    if (plan.output_enabled())
        if (auto error = reader.add(2, Message(u"the output status module")))
            return error;
    // A missing network file is no error; the plan then holds the status module or no input module
    // at all.
    if (!file.exists)
        return std::nullopt;
    platform::Xml_Document network;
    // The document is read under the size limits set for this kind of file; a load failure is
    // passed on unchanged.
    if (auto error = network.load_file(file.path, shell::MBus_File_Limits))
        return error;
    return reader.read(network.root());
}

// The plan's values from ParGen.xml, each by the rule of its field, with the defaults of a
// missing element; throws platform::File_Failure for a number outside the rule.
void read_plan(const project::ParGen_Reader& pargen, GSD_Plan& plan) {
    // Read in per-variable mode as well, although plan_per_variable replaces it. A number outside
    // the rule therefore fails the calculation in both modes.
    plan.GSD_Input_Len = pargen.number_or(ParGen_Element::PROFI_NB_IN,
                                          project::missing_number(ParGen_Element::PROFI_NB_IN));
    plan.GSD_Enable_TX = static_cast<std::uint8_t>(pargen.number_or(ParGen_Element::Enable_TX, 0));
    plan.GSD_Working_Mode =
        static_cast<std::uint8_t>(pargen.number_or(ParGen_Element::Working_mode, 0));
    // output_enabled() looks at the two fields set just above, so they must be read first. With
    // outputs off the length stays 0 and PROFI_NB_OUT is not read, so a bad number there does no
    // harm.
    plan.GSD_Output_Len = 0;
    if (plan.output_enabled())
        plan.GSD_Output_Len =
            static_cast<std::uint8_t>(pargen.number_or(ParGen_Element::PROFI_NB_OUT, 0));
    plan.GSD_Per_Variable = pargen.number_or(ParGen_Element::PROFI_GSD, 0);
}

// Completes the plan in dependent steps: numbers first, then the output side, which is the same in
// both modes, and last the input side by the chosen mode.
std::optional<File_Error> calc(const QString& project_folder, const project::ParGen_Reader& pargen,
                               GSD_Plan& plan) {
    // Turns the exception of a number outside its rule into a returned error, so callers have one
    // kind of failure to handle.
    try {
        read_plan(pargen, plan);
    } catch (const platform::File_Failure& failure) {
        File_Error error = failure.error();
        error.message = error.message + Message(u"; no GSD file is written");
        return error;
    }
    // The field was read as 8 bits, so this catches 245 to 255.
    if (plan.GSD_Output_Len > DP_Max_Bytes)
        return length_error(pargen, ParGen_Element::PROFI_NB_OUT,
                            Message(u"%1 output bytes; PROFIBUS DP carries at most %2",
                                    plan.GSD_Output_Len, DP_Max_Bytes));
    // Outputs are cut into 64-byte blocks even in per-variable mode: 244 bytes give 4 modules, and
    // 0 bytes give none.
    plan.GSD_Output_Modules = plan.output_enabled() ? blocks(plan.GSD_Output_Len) : 0;
    return plan.per_variable() ? plan_per_variable(project_folder, plan)
                               : plan_blocks(pargen, plan);
}

// Text lines.

QString frame_line(const QString& text) {
    // Pads to 84 characters and closes with a star. That leaves 82 for the text, which the
    // header's rule (1 + 80 + 1) fills exactly. Longer text is not cut; it pushes the star to the
    // right.
    return (QStringLiteral(";*") + text).leftJustified(frame_width - 1, u' ') + u'*';
}

// The 11 blanks are as wide as the " Vendor:   " label, so the address lines stand under the
// company name.
QString maker_line(const QString& text) {
    return frame_line(QString(11, u' ') + text);
}

// Fills the title line up to the width of the rules. At width 79, "User-Prm-Data" uses 6 + 13 + 1
// = 20 characters and gets 59 equals signs. The lower bound of 0 lets a long title overrun instead
// of asking for a negative length.
void add_title_block(QStringList& lines, const char* title, int width) {
    const QString rule = u';' + QString(width - 1, u'=');
    QString middle = QStringLiteral(";==== ") + QString::fromLatin1(title) + u' ';
    middle += QString(std::max<qsizetype>(0, width - middle.size()), u'=');
    lines << rule << middle << rule;
}

// Appends fixed Latin-1 lines in the order given; an empty string makes a blank line.
void add(QStringList& lines, std::initializer_list<const char*> texts) {
    for (const char* text : texts)
        lines << QString::fromLatin1(text);
}

// What precedes #Profibus_DP is blank or starts with a semicolon, which GSD reads as a comment.
// The keywords have to come after that mark.
void add_header(QStringList& lines) {
    const QString empty = frame_line(QString());
    const QString rule = frame_line(u' ' + QString(80, u'=') + u' ');
    lines << QStringLiteral(";")
          << QStringLiteral(";*********************** Gateway M-BUS to PROFIBUS Slave "
                            "****************************")
          << rule << empty << frame_line(QStringLiteral(" Vendor:   ") + Maker_Company)
          << maker_line(Maker_Street) << maker_line(Maker_Town) << maker_line(Maker_Country)
          << maker_line(QStringLiteral("Tel. : ") + Maker_Telephone)
          << maker_line(QStringLiteral("FAX. : ") + Maker_Fax)
          << maker_line(QStringLiteral("eMail: ") + Maker_Mail) << empty << rule << empty
          << frame_line(QStringLiteral(" Function:       Gateway M-Bus to ProfiBus Slave")) << empty
          << empty << frame_line(QStringLiteral(" Order Number : VO58118")) << empty << empty
          << u';' + QString(84, u'*') << QString() << QString() << QStringLiteral("#Profibus_DP")
          << QString() << QString();
}

// The two blocks are tied by number: Prm_Text_Ref=3 in the second names PrmText 3 in the first.
// Renumbering a text means changing its references too.
void add_parameters(QStringList& lines) {
    add_title_block(lines, "Prm-Text-Def-List", 85);
    add(lines, {"",
                "PrmText=1",
                "Text(0)=\"disable\"",
                "Text(1)=\"enable\"",
                "EndPrmText",
                "",
                "PrmText  = 2",
                "Text(0)  = \"clock up\"",
                "Text(1)  = \"clock down\"",
                "EndPrmText",
                "",
                "PrmText  = 3",
                "Text(1)  = \"10\"",
                "Text(2)  = \"20\"",
                "Text(3)  = \"30\"",
                "Text(4)  = \"40\"",
                "Text(5)  = \"50\"",
                "EndPrmText",
                "",
                ""});
    add_title_block(lines, "Ext-User-Prm-Data-Def-List", 86);
    // A data line gives type, default and range. "Unsigned8 1 1-5" starts at 1 because PrmText 3
    // has texts for 1 to 5 and none for 0.
    add(lines, {"",
                "ExtUserPrmData=1 \"[SlotNumber]\"",
                "Unsigned8 0 0-32",
                "EndExtUserPrmData",
                "",
                "ExtUserPrmData=2 \"Diagnostic Alarm\"",
                "Bit(0) 0 0-1",
                "Prm_Text_Ref=1",
                "EndExtUserPrmData",
                "",
                "ExtUserPrmData=3 \"Process Alarm\"",
                "Bit(1) 0 0-1",
                "Prm_Text_Ref=1",
                "EndExtUserPrmData",
                "",
                "ExtUserPrmData=4 \"Counter mode\"",
                "Unsigned8 0 0-1",
                "Prm_Text_Ref=2",
                "EndExtUserPrmData",
                "",
                "ExtUserPrmData=5 \"Counter timebase (ms)\"",
                "Unsigned8 1 1-5",
                "Prm_Text_Ref=3",
                "EndExtUserPrmData",
                "",
                "ExtUserPrmData=6 \"Counter high-limit\"",
                "Unsigned16 65535 0-65535",
                "EndExtUserPrmData",
                "",
                "ExtUserPrmData=7 \"Counter low-limit\"",
                "Unsigned16 0 0-65535",
                "EndExtUserPrmData",
                "",
                ""});
}

// Writes the device keywords. Apart from the identity number and the lines with lengths and module
// count, they are fixed text.
void add_keywords(QStringList& lines, const GSD_Plan& plan) {
    add_title_block(lines, "General DP Keywords", 86);
    add(lines, {"", "GSD_Revision = 5", "Vendor_Name = \"Korvex\"", "Model_Name = \"VO58118\"",
                "Revision = \"1.00\""});
    lines << QStringLiteral("Ident_Number = 0x") + hex(PROFIBUS_Ident_Number, 4);
    add(lines, {"Protocol_Ident = 0", "Station_Type = 0", "FMS_supp = 0",
                "Hardware_Release = \"V1.00\"", "Software_Release = \"V1.00\"", "Redundancy = 0",
                "Repeater_Ctrl_Sig = 2", "24V_Pins = 0", "", ""});
    add_title_block(lines, "Supported baudrates", 79);
    // The two groups list the same ten rates; a rate added or removed in one has to change in the
    // other.
    add(lines, {"",
                "9.6_supp = 1",
                "19.2_supp = 1",
                "45.45_supp = 1",
                "93.75_supp = 1",
                "187.5_supp = 1",
                "500_supp = 1",
                "1.5M_supp = 1",
                "3M_supp = 1",
                "6M_supp = 1",
                "12M_supp = 1",
                "",
                "MaxTsdr_9.6=15",
                "MaxTsdr_19.2=15",
                "MaxTsdr_45.45=15",
                "MaxTsdr_93.75=15",
                "MaxTsdr_187.5=15",
                "MaxTsdr_500=15",
                "MaxTsdr_1.5M=20",
                "MaxTsdr_3M=35",
                "MaxTsdr_6M=50",
                "MaxTsdr_12M=95",
                "",
                ""});
    add_title_block(lines, "Slave specific values", 79);
    add(lines,
        {"", "OrderNumber=\"VO58118\"", "Slave_Family = 9@Korvex@VO58118",
         "Implementation_Type = \"VPC3+\"", "Info_Text=\"Korvex: Gateway M-Bus to PROFIBUS Slave\"",
         "Bitmap_Device = \"DPV0_1N\"", "Bitmap_SF=\"DPV0_1S\"", "", "Freeze_Mode_supp=1",
         "Sync_Mode_supp=1", "Fail_Safe=1", "Auto_Baud_supp=1", "Set_Slave_Add_supp=0", "",
         "Min_Slave_Intervall=6", "", "Modular_Station=1"});
    // These totals must match what add_modules writes. In block mode, 100 input and 10 output
    // bytes give 2 + 1 = 3 modules and a Max_Data_Len of 110.
    lines << QStringLiteral("Max_Module=%1").arg(plan.GSD_Input_Modules + plan.GSD_Output_Modules)
          << QStringLiteral("Modul_Offset=1")
          << QStringLiteral("Max_Input_Len=%1").arg(plan.GSD_Input_Len)
          << QStringLiteral("Max_Output_Len=%1").arg(plan.GSD_Output_Len)
          << QStringLiteral("Max_Data_Len=%1").arg(plan.GSD_Input_Len + plan.GSD_Output_Len);
    add(lines, {"Max_Diag_Data_Len=18", "", "WD_Base_1ms_supp = 1", "Publisher_supp = 1", ""});
    add_title_block(lines, "User-Prm-Data", 79);
    add(lines,
        {"", "Max_User_Prm_Data_Len = 12", "Ext_User_Prm_Data_Const(0)= 0x00,0x00,0x00", ""});
    add_title_block(lines, "Modulstatus", 79);
    // An area is two bits wide, so the values 1 to 3 fit, and 0 has no text.
    add(lines, {"", "Unit_Diag_Area = 24 - 25", "Value(1)= \"Slot 1: Module error\"",
                "Value(2)= \"Slot 1: Wrong module\"", "Value(3)= \"Slot 1: No module\"",
                "Unit_Diag_Area_End", "Unit_Diag_Area = 26 - 27",
                "Value(1)= \"Slot 2: Module error\"", "Value(2)= \"Slot 2: Wrong module\"",
                "Value(3)= \"Slot 2: No module\"", "Unit_Diag_Area_End", "", ""});
}

// Writes the three lines of one module. The number appears in the name and again as the module's
// reference, which the slot list uses, so it must be unique across inputs and outputs.
void add_module(QStringList& lines, const char* kind, int number,
                std::initializer_list<int> identifier) {
    QStringList bytes;
    for (const int b : identifier)
        bytes << QStringLiteral("0x") + hex(static_cast<unsigned>(b), 2);
    lines << QStringLiteral("Module=\"%1  (PORT%2)    \" %3")
                 .arg(QString::fromLatin1(kind))
                 .arg(number)
                 .arg(bytes.join(u','))
          << QString::number(number) << QStringLiteral("EndModule");
}

// Modules of 64 bytes in the special identifier format, the last one holding the rest.
void add_block_modules(QStringList& lines, const char* kind, int head, int first, int count,
                       int bytes) {
    // For 100 bytes in 2 modules starting at 1, module 1 carries 63 and leaves 36, and module 2
    // carries 35. Lengths are written less one.
    int rest = bytes;
    for (int n = first; n < first + count - 1; ++n, rest -= block_bytes)
        add_module(lines, kind, n, {head, block_bytes - 1, 0x00, n});
    // The last module is written outside the loop, so count must be at least 1 and must equal
    // blocks(bytes); otherwise the remaining length falls outside 1 to 64.
    add_module(lines, kind, first + count - 1, {head, rest - 1, 0x00, first + count - 1});
}

// Numbers run on without a gap from the inputs to the outputs, so that the slot loop at the end
// can count straight through.
void add_modules(QStringList& lines, const GSD_Plan& plan) {
    add_title_block(lines, "Module-Definition-List", 79);
    lines << QString();
    if (plan.per_variable()) {
        int number = 0;
        // One identifier byte holds both kind and length: 1 byte gives 16 (0x10) and 16 bytes give
        // 31 (0x1F). A larger size would spill into the upper bits, hence Max_Module_Bytes.
        for (const int size : plan.GSD_Module_Sizes)
            add_module(lines, "DI", ++number, {size + 15});
    } else {
        add_block_modules(lines, "DI", 0x42, 1, plan.GSD_Input_Modules, plan.GSD_Input_Len);
    }
    // Without outputs this must be skipped, since add_block_modules cannot write zero modules.
    if (plan.GSD_Output_Modules > 0)
        add_block_modules(lines, "DO", 0x82, plan.GSD_Input_Modules + 1, plan.GSD_Output_Modules,
                          plan.GSD_Output_Len);
    lines << QString() << QString() << QString() << QStringLiteral("SlotDefinition");
    // The one argument replaces all four marks: slot 3 becomes Slot(3) = "Slot 3" 3 3, so it
    // starts with module 3 and admits only that one.
    for (int k = 1; k <= plan.GSD_Input_Modules + plan.GSD_Output_Modules; ++k)
        lines << QStringLiteral("Slot(%1) = \"Slot %1\" %1 %1").arg(k);
    lines << QStringLiteral("EndSlotDefinition") << QString() << QString() << QString()
          << QString();
}

} // namespace

// An empty folder gives a result with neither an error nor pargen_found, so callers have to look
// at both fields.
GSD_Calc Calc_GSD_Modules(const QString& project_folder) {
    GSD_Calc result;
    if (project_folder.isEmpty())
        return result;
    project::ParGen_Source source;
    // The error is stored before the existence test, so a failed load is reported even when the
    // source says there is no file.
    result.error = source.load(platform::join_path({project_folder, QStringLiteral("ParGen.xml")}));
    if (!source.exists())
        return result;
    result.pargen_found = true;
    if (!result.error) // the PROFIBUS model's file
        result.error = calc(project_folder, source.reader(3), result.plan);
    return result;
}

// The order of the parts matters: the header holds the #Profibus_DP mark, and parameter
// definitions come before the device keywords. The plan is taken as it is.
QByteArray GSD_Text(const GSD_Plan& plan) {
    QStringList lines;
    add_header(lines);
    add_parameters(lines);
    add_keywords(lines, plan);
    add_modules(lines, plan);
    return platform::encode_cp1252(crlf_text(lines));
}

// Only a copy is lowered for the test, so "PLANT.GSD" keeps its letters, while "plant" becomes
// "plant.gsd".
QString GSD_File_Name(const QString& chosen) {
    if (chosen.toLower().endsWith(QStringLiteral(".gsd")))
        return chosen;
    return chosen + QStringLiteral(".gsd");
}

} // namespace descfiles
