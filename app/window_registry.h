#pragma once

#include "app/main_steps.h"
#include "platform/serial_ports.h"
#include "shell/lang_window.h"
#include "shell/maker_links.h"
#include "shell/program_state.h"
#include "shell/window_services.h"

#include <QDateTime>

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace shell {
class TFNew_Project;
class TFOpenConf;
class TFAbout;
class TFSoftOptions;
} // namespace shell

namespace compiler {
class TFBoot;
class Update_Hold;
} // namespace compiler
namespace descfiles {
class TFProfinetFileName;
} // namespace descfiles

namespace project {
class TFParGen;
class TFMeter_Bus;
class TFNewIDNode;
class TFSet_PDO_Access;
class TFSet_SDO_Client_Access;
class TFSet_SDO_Server_Access;
} // namespace project

namespace scan {
class TFScanDecode;
class TFInsertKeyWireless;
class TFModbusStartAdd_SD;
class TFScanModbusStart;
} // namespace scan

namespace app {

class TFKombraeFirmWare;

// The configurator's windows, each made once, in a fixed order with the main window
// first, and kept until the program ends. This is the one place that sees every window:
// it makes them, connects their signals and carries out the main window's steps. Steps
// whose windows are not part of this build say so in a box.
//
// Adding a window:
//  1. its pointer below, at its place in the creation order;
//  2. in Create_Windows, at the same place, made with the state, `services_` (or the
//     pieces it needs) and the main window as its parent, so that it ends with it;
//  3. its signals connected in Connect_Windows: an OK the main window acts on calls a
//     main-window operation with the window's result as its argument;
//  4. the step that shows it, a Main_Steps function taking as arguments the values the
//     window needs, implemented here;
//  5. when it takes its texts from the language table, into Lang_Windows at its place.
class Window_Registry final : public Main_Steps {
public:
    Window_Registry(shell::Program_State& state, const shell::Window_Services& services,
                    shell::Maker_Site maker);
    ~Window_Registry() override;
    Window_Registry(const Window_Registry&) = delete;
    Window_Registry& operator=(const Window_Registry&) = delete;

    // Makes every window; the main window's creation step reads its settings, folders
    // and language from `program_folder`.
    void Create_Windows(const QString& program_folder);

    // For the program block, which shows the main window, and for tests. Windows never
    // reach each other through these.
    TFKombraeFirmWare* FKombraeFirmWare = nullptr;
    compiler::TFBoot* FBoot = nullptr;
    shell::TFNew_Project* FNew_Project = nullptr;
    shell::TFOpenConf* FOpenConf = nullptr;
    shell::TFAbout* FAbout = nullptr;
    shell::TFSoftOptions* FSoftOptions = nullptr;
    project::TFParGen* FParGen = nullptr;
    project::TFMeter_Bus* FMeter_Bus = nullptr;
    project::TFNewIDNode* FNewIDNode = nullptr;
    scan::TFInsertKeyWireless* FInsertKeyWireless = nullptr;
    scan::TFModbusStartAdd_SD* FModbusStartAdd_SD = nullptr;
    scan::TFScanModbusStart* FScanModbusStart = nullptr;
    scan::TFScanDecode* FScanDecode = nullptr;
    descfiles::TFProfinetFileName* FProfinetFileName = nullptr;
    project::TFSet_PDO_Access* FSet_PDO_Access = nullptr;
    project::TFSet_SDO_Client_Access* FSet_SDO_Client_Access = nullptr;
    project::TFSet_SDO_Server_Access* FSet_SDO_Server_Access = nullptr;

    void Show_New_Project() override;
    void Show_OpenConf() override;
    void Show_About() override;
    void Show_SoftOptions() override;
    void Show_ParGen(const QString& File_ParGen, const QString& File_MBus) override;
    void Show_Meter_Bus(const QString& File_ParGen, const QString& File_MBus,
                        const QString& Path_Project) override;
    void Build_GSD_File() override;
    void PROFINET_XML() override;
    void Show_SDO_Server_Access(const QString& File_SDO_Server) override;
    void Show_SDO_Client_Access(const QString& File_SDO_Client) override;
    void Show_PDO_Access(const QString& File_PDO) override;
    void Build_EDS_File() override;
    bool Compile_Bin(bool serial_update) override;
    void Show_Boot(int Form_Type) override;
    void Show_ScanDecode(int XML_Code_Dev, const QString& FileName_MBus, int Form_Type) override;

    std::vector<shell::Lang_Window*> Lang_Windows() const override;

    // The clock of the dated file names and files (the GSDML name's start date, the
    // EDS creation time): the real one, unless a test sets its own before
    // Create_Windows.
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };

private:
    void Connect_Windows();

    shell::Program_State& state_;
    const shell::Window_Services services_;
    const shell::Maker_Site maker_;
    platform::Qt_Serial_Port_Lister scan_ports_; // the scan window's COM-port list
    std::unique_ptr<TFKombraeFirmWare> main_window_;
    platform::Qt_Serial_Port_Lister serial_ports_; // the update dialog's port list
    // What the update step's compile took, handed to the update dialog it opens.
    std::unique_ptr<compiler::Update_Hold> update_hold_;
};

} // namespace app
