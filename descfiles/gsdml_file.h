#pragma once

#include "descfiles/desc_text.h"
#include "platform/file_dialogs.h"
#include "platform/file_error.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>

namespace descfiles {

// The values the GSDML file takes from ParGen.xml.
struct PROFINET_Par {
    int GSDML_Input_Len = 0;
    int GSDML_Output_Len = 4;
    QString GSDML_Station_Name;

    bool operator==(const PROFINET_Par&) const = default;
};

struct PROFINET_Par_Read {
    PROFINET_Par par;
    // The project has its communication parameters; without them `par` describes no
    // converter (input length 0, which no GSDML file may carry). Look at `error` first: a
    // file that cannot be read leaves this false.
    bool pargen_found = false;
    // ParGen.xml cannot be read, or holds values no GSDML file can carry: a name of
    // station outside the name-of-station rule (project::station_name_fault), or an input
    // length outside 1 to 1439.
    std::optional<platform::File_Error> error;
};

// The input lengths the PROFINET model's one module can carry.
inline constexpr int GSDML_Min_Input_Len = 1;
inline constexpr int GSDML_Max_Input_Len = 1439;

// Reads the station name and input length from the project folder's ParGen.xml through
// a document of its own. A station name that is empty or only blanks becomes
// "devicename9". Without ParGen.xml: pargen_found false, length 0 and "devicename9".
PROFINET_Par_Read Read_PROFINET_Par(const QString& project_folder);

// The whole GSDML file: ISO-8859-1 bytes, as its declaration names them, lines ended by
// CR LF, every value escaped. Expects values that Read_PROFINET_Par accepted.
QByteArray GSDML_Text(const PROFINET_Par& par);

// Read_PROFINET_Par and GSDML_Text in one; a project without ParGen.xml is an error.
Desc_Text PROFINET_XML_Text(const QString& project_folder);

// File name: the fixed prefix, "_" and the user part, the date suffix.
inline constexpr char GSDML_Name_Prefix[] = "GSDML-V2.31-Korvex-VA58207";
// "-", the date as YYYYMMDD, ".xml".
QString GSDML_Name_Suffix(const QDate& date);

// The file name from the dialog's three parts as typed; nullopt when the whole name is
// not a valid file name (platform::is_valid_file_name). A user part of blanks only is left out with
// its "_"; one that begins with "_" gets no second one.
std::optional<QString> GSDML_File_Name(const QString& prefix, const QString& user_part,
                                       const QString& suffix);

// The save dialog of a GSDML file named `name`: in the project folder, the name proposed
// and, where it can serve as a pattern, the only one of the filter.
platform::File_Dialog_Request GSDML_Save_Request(const QString& project_folder,
                                                 const QString& name);
// Where the file goes: the folder the user picked, the name unchanged.
QString GSDML_Target_Path(const QString& chosen, const QString& name);

} // namespace descfiles
