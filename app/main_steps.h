#pragma once

#include "shell/lang_window.h"

#include <QString>
#include <vector>

namespace app {

// What the main window asks of the rest of the program: the steps that show another
// window or run another part, and the windows whose texts follow the language table.
// The window registry implements it; a test may drive the main window with its own.
// Values a window needs travel as arguments of the step that shows it.
class Main_Steps {
public:
    virtual ~Main_Steps() = default;

    // OK in the dialog ends in the main window's New_Project_Accepted.
    virtual void Show_New_Project() = 0;
    // OK in the dialog ends in the main window's Open_Project_Accepted with its choice.
    virtual void Show_OpenConf() = 0;
    virtual void Show_About() = 0;
    // OK in the options window ends in the main window's Options_Accepted.
    virtual void Show_SoftOptions() = 0;

    // The communication parameters of the open project; its automatic byte count reads
    // the project's network.
    virtual void Show_ParGen(const QString& File_ParGen, const QString& File_MBus) = 0;
    // The M-Bus network editor of the open project: its network, the budget its
    // parameters give, and the project folder for import and export.
    virtual void Show_Meter_Bus(const QString& File_ParGen, const QString& File_MBus,
                                const QString& Path_Project) = 0;
    virtual void Build_GSD_File() = 0;
    virtual void PROFINET_XML() = 0;
    // The CANopen access-table editors, each with the path of its file.
    virtual void Show_SDO_Server_Access(const QString& File_SDO_Server) = 0;
    virtual void Show_SDO_Client_Access(const QString& File_SDO_Client) = 0;
    virtual void Show_PDO_Access(const QString& File_PDO) = 0;
    virtual void Build_EDS_File() = 0;
    // Compiles the project and writes its bank files, checking bank.bin against the
    // project range when the update goes through a serial or USB updater; false (after
    // showing why) when the update must stop.
    virtual bool Compile_Bin(bool serial_update) = 0;
    virtual void Show_Boot(int Form_Type) = 0;
    virtual void Show_ScanDecode(int XML_Code_Dev, const QString& FileName_MBus, int Form_Type) = 0;

    // The windows whose texts come from the language table, in the order in which the
    // main window's Change_Language refreshes them.
    virtual std::vector<shell::Lang_Window*> Lang_Windows() const = 0;
};

} // namespace app
