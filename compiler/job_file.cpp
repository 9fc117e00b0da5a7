/*
 * Turns a converter type and an update option into the XML job for an update over Ethernet.
 * Write_Job_File builds the tree in memory: fixed header values, the identities from
 * Job_Protections, then one Operation element per entry of the list that job_operations returns.
 * That list decides which images are written, where and in what order; append_operation only
 * translates an entry into child elements. The functions share no state, and the disk is touched
 * only when the finished tree is saved.
 */
#include "job_file.h"

#include "platform/xml_document.h"

#include <QDir>
#include <vector>

namespace compiler {

namespace {

using platform::append_element;
using platform::append_text_element;

QString job_title(int converter_type) {
    switch (converter_type) {
    case 1:
        return QStringLiteral("Korvex - SW58138 Netload Update");
    case 2:
        return QStringLiteral("Korvex - SW58150 Netload Update");
    case 3:
        return QStringLiteral("Korvex - SW58118 Netload Update");
    case 4:
        return QStringLiteral("Korvex - SW58475 Netload Update");
    case 5:
        return QStringLiteral("Korvex - SW58207 Netload Update");
    case 6:
        return QStringLiteral("Korvex - SW58113 Netload Update");
    default:
        return QStringLiteral("Korvex - Netload Update");
    }
}

// Types 1 and 2 get an empty name here because job_operations names their two images itself; it
// calls this for types 3 to 6 only.
QString firmware_image(int converter_type) {
    switch (converter_type) {
    case 3:
        return QStringLiteral("Sim58118K.sim");
    case 4:
        return QStringLiteral("Sim58475.sim");
    case 5:
        return QStringLiteral("Sim58207.sim");
    case 6:
        return QStringLiteral("Sim58113.sim");
    default:
        return {};
    }
}

// One image to write and how.
struct Operation {
    // The braced lists in job_operations fill these members by position, so a member that is added
    // or moved must be matched in every list there.
    QString file;
    QString start_address;
    bool firmware = false;
    bool wid = false;            // carries the internal-data children
    QString write_internal_data; // with `wid`
    QString go_to_app_after;
    // One identity, or several joined by a comma and a space; empty for types 3 to 6.
    QString protection_enabled;
};

// The firmware flag alone selects the bank type, the CSS switch and the CSS address: 1, 1 and
// 0x78100 for firmware, 2, 0 and 0x50100 for a bank file.
void append_operation(pugi::xml_node operations, const Operation& op, bool read_back) {
    const QString zero = QStringLiteral("0");
    const QString port = QStringLiteral("2008");
    pugi::xml_node node = append_element(operations, "Operation");
    append_text_element(node, "Ope_Protection_Enabled", op.protection_enabled);
    append_text_element(node, "Ope_GoToBoot_Before", zero);
    append_text_element(node, "Ope_GoToApp_Before", zero);
    // Empty in each operation: the device address is written once, as IP_Address_Dev under the
    // root.
    append_text_element(node, "Ope_IP_Address", {});
    // The two ports repeat Boot_Port and Boot_Port_Sec of Write_Job_File as separate literals, so
    // a change has to be made in both places.
    append_text_element(node, "Ope_Port", port);
    append_text_element(node, "Ope_Port_Sec", QStringLiteral("2007"));
    append_text_element(node, "Ope_Erase_Memory", zero);
    append_text_element(node, "Ope_FileName", op.file);
    append_text_element(node, "Ope_Start_Address", op.start_address);
    append_text_element(node, "Ope_Memory_Type", zero);
    append_text_element(node, "Ope_Bank_Type",
                        op.firmware ? QStringLiteral("1") : QStringLiteral("2"));
    append_text_element(node, "Ope_Read_Back", read_back ? QStringLiteral("1") : zero);
    append_text_element(node, "Ope_Write_CSS", op.firmware ? QStringLiteral("1") : zero);
    append_text_element(node, "Ope_Address_CSS",
                        op.firmware ? QStringLiteral("0x78100") : QStringLiteral("0x50100"));
    append_text_element(node, "Ope_Command_CSS", QStringLiteral("0x0B"));
    // These four children are left out entirely without the flag. With it they appear even when
    // the write switch is 0, and a firmware image then has an empty data element.
    if (op.wid) {
        append_text_element(node, "Ope_Write_Internal_Data", op.write_internal_data);
        append_text_element(node, "Ope_WID_Address", QStringLiteral("0x78200"));
        append_text_element(node, "Ope_WID_Command", QStringLiteral("0x0B"));
        append_text_element(node, "Ope_WID_Data",
                            op.firmware ? QString() : QStringLiteral("0x00, 0x00, 0x00, 0x01"));
    }
    append_text_element(node, "Ope_GoToApp_After", op.go_to_app_after);
}

// Firmware entries come before bank entries, and the list order becomes the order in the job. An
// option outside 0 to 2, or a type outside 1 to 6, gives an empty list and so an Operations
// element without children.
std::vector<Operation> job_operations(const Job_Inputs& job) {
    const bool firmware = job.option == 0 || job.option == 1;
    const bool banks = job.option == 0 || job.option == 2;
    // Firmware asks for the jump to the application only when it is sent alone. With option 0 the
    // bank files still follow, so the jump is left to a bank entry.
    const QString app_after_firmware = job.option == 1 ? QStringLiteral("1") : QStringLiteral("0");
    const QString master = job.Path_Master + '/';
    // The file names are joined on by plain concatenation, hence the closing slash.
    const QString bin = QDir(job.Path_Project).filePath(QStringLiteral("bin")) + '/';
    const QStringList ids = Job_Protections(job.converter_type);
    std::vector<Operation> ops;
    if (job.converter_type >= 3 && job.converter_type <= 6) {
        if (firmware)
            ops.push_back({master + firmware_image(job.converter_type),
                           QStringLiteral("0x8000"),
                           true,
                           true,
                           QStringLiteral("0"),
                           app_after_firmware,
                           {}});
        if (banks) {
            // Both kinds of converter get the internal-data children with bank1.bin, but only
            // types 4 and 5 have the write switch set to 1.
            const bool wireless = job.converter_type == 4 || job.converter_type == 5;
            // bank2.bin goes first because the bank1.bin entry below carries the jump to the
            // application, which has to come after both files.
            ops.push_back({bin + QStringLiteral("bank2.bin"),
                           QStringLiteral("0x50800"),
                           false,
                           false,
                           {},
                           QStringLiteral("0"),
                           {}});
            ops.push_back({bin + QStringLiteral("bank1.bin"),
                           QStringLiteral("0x68000"),
                           false,
                           true,
                           wireless ? QStringLiteral("1") : QStringLiteral("0"),
                           QStringLiteral("1"),
                           {}});
        }
    } else if (job.converter_type == 1 || job.converter_type == 2) {
        // Types 1 and 2 address two groups of devices in one job, told apart by identity. For type
        // 1 the first group is "0x58138000, 0x58138001" and the second "0x58138209". Indexing up
        // to 2 relies on Job_Protections returning three entries for these types; types 3 to 6
        // have fewer.
        const QString first_two = ids[0] + QStringLiteral(", ") + ids[1];
        const QString third = ids[2];
        if (firmware) {
            // Both types name the same two images; what differs between their firmware entries is
            // the identities.
            ops.push_back({master + QStringLiteral("Sim58150.sim"), QStringLiteral("0x8000"), true,
                           true, QStringLiteral("0"), app_after_firmware, first_two});
            ops.push_back({master + QStringLiteral("Sim58150_B209.sim"), QStringLiteral("0x8000"),
                           true, true, QStringLiteral("0"), app_after_firmware, third});
        }
        if (banks) {
            // The first group takes its whole configuration from this one file, so its entry also
            // carries the jump.
            ops.push_back({bin + QStringLiteral("bank.bin"),
                           QStringLiteral("0x50000"),
                           false,
                           false,
                           {},
                           QStringLiteral("1"),
                           first_two});
            // The second group takes two files. Here bank1.bin comes first and bank2.bin carries
            // the jump, the reverse of types 3 to 6.
            ops.push_back({bin + QStringLiteral("bank1.bin"),
                           QStringLiteral("0x68000"),
                           false,
                           false,
                           {},
                           QStringLiteral("0"),
                           third});
            ops.push_back({bin + QStringLiteral("bank2.bin"),
                           QStringLiteral("0x50800"),
                           false,
                           false,
                           {},
                           QStringLiteral("1"),
                           third});
        }
    }
    return ops;
}

} // namespace

// The first two entries and the third have separate uses for types 1 and 2, so their order
// matters. An unknown type still yields three entries, all "0x0".
QStringList Job_Protections(int converter_type) {
    switch (converter_type) {
    case 1:
        return {QStringLiteral("0x58138000"), QStringLiteral("0x58138001"),
                QStringLiteral("0x58138209")};
    case 2:
        return {QStringLiteral("0x58150000"), QStringLiteral("0x58150001"),
                QStringLiteral("0x58150209")};
    case 3:
        return {QStringLiteral("0x58118000")};
    case 4:
        return {QStringLiteral("0x58475000"), QStringLiteral("0x58475001")};
    case 5:
        return {QStringLiteral("0x58207000"), QStringLiteral("0x58207001")};
    case 6:
        return {QStringLiteral("0x58113000")};
    default:
        return {QStringLiteral("0x0"), QStringLiteral("0x0"), QStringLiteral("0x0")};
    }
}

// An unknown converter type is not refused: the job is written with the general title, the "0x0"
// identities and no operations. The result is whatever the save reports.
std::optional<platform::File_Error> Write_Job_File(const Job_Inputs& job, const QString& path) {
    platform::Xml_Document doc;
    pugi::xml_node root = append_element(doc.doc(), "Netload_Update");
    append_text_element(root, "Version", QStringLiteral("1000"));
    append_text_element(root, "Title", job_title(job.converter_type));
    append_text_element(root, "IP_Address_Dev", job.ip_address);
    append_text_element(root, "Application_Port", QStringLiteral("10000"));
    append_text_element(root, "Boot_Port", QStringLiteral("2008"));
    append_text_element(root, "Boot_Port_Sec", QStringLiteral("2007"));
    append_text_element(root, "Address_Protection", QStringLiteral("0x78000"));
    pugi::xml_node protections = append_element(root, "Protections");
    for (const QString& id : Job_Protections(job.converter_type))
        append_text_element(protections, "Protection", id);
    pugi::xml_node operations = append_element(root, "Operations");
    for (const Operation& op : job_operations(job))
        append_operation(operations, op, job.read_back);
    return doc.save_private_file(path);
}

} // namespace compiler
