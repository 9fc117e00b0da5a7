#pragma once

#include "platform/file_error.h"
#include "scan/scanned_meters.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace scan {

// What a save of scanned meters into the network file M_Bus.xml is asked to do.
struct TSaveConfXML {
    std::int32_t Append = 0;        // 1: add to the existing file; otherwise a new file
    std::int32_t XML_Code_Dev = 10; // the scan window's device code
    std::int32_t Mod_Start = 1;     // first register of the running register counter
    std::int32_t Index_Baud = 0;
    std::int32_t Index_Par = 0;
    std::int32_t Node_ID_Type = 0; // 0 scan by primary address, 1 by secondary address
    std::int32_t SND_NKE = 0;
    std::int32_t Reset_App = 0;
    std::int32_t Cut_After = 3;    // frames per meter
    std::int32_t StartModnode = 0; // 1: the counter restarts at each node from SMN_Array
    std::vector<std::int32_t> SMN_Array;
    bool En_NodeState = false;
    bool En_IdeNum = false;
    QString File_Name;
};

// How a save went: `written` when the file was written; `error` (naming the file) when
// it could not be written, and then the file on disk is as it was. An empty list writes
// nothing and has neither. `notes` names each meter saved otherwise than it was scanned,
// or left out, and why; a save that leaves out every meter writes nothing.
struct Save_Result {
    // Where a save with an `error` stopped: at the file it appends to, at the limits of a
    // network, or at the writing of the file.
    enum class Step { Reading, Limits, Writing };

    bool written = false;
    std::optional<platform::File_Error> error;
    QList<platform::Message> notes;
    Step failed_at = Step::Writing;
};

// Every save writes only a network that the network editor and the compile read: in
// append mode the file must read as a network (its reading error otherwise), and the
// network saved must stay within project::max_network_nodes and max_network_variables
// (refused, with nothing written, with the counts and the nodes or variables the network
// still has room for; meters and records that are not ticked are saved too, disabled).

// The meters of the wired scan as nodes of the network file, every record a variable.
// The meters' and records' Enable flags say which are checked. A meter whose
// identification number is not decimal has no secondary address: a scan by primary
// address saves it without one; a scan by secondary address saves it by its primary
// address when that is an address of one meter (0 to 250) that no other primary-addressed
// node of the network holds, and leaves it out otherwise. Call with the lists' lock held
// (the caller passes the locked list).
Save_Result Save_XML_Conf_Wired(const std::vector<TSlave_MBus>& List_Slave,
                                const TSaveConfXML& DataIn, bool Check_BCD);

// The meters heard by the wireless scan as wireless nodes, every real record a
// variable (idle fillers are skipped but keep their places).
Save_Result Save_XML_Conf_Wireless(const std::vector<TSlave_wMBus>& List_Slave_Wireless,
                                   const TSaveConfXML& DataIn, bool Check_BCD);

// The registers that a value of this scan dimension takes, and its Dim list index.
struct Register_Use {
    std::int32_t Dim = 255;
    std::int32_t registers = 0;
};
Register_Use register_use(std::uint8_t dimension, std::int32_t nbyte);

} // namespace scan
