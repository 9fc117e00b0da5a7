#pragma once

#include "platform/message_boxes.h"
#include "platform/url_opener.h"
#include "shell/lang_window.h"
#include "shell/program_state.h"
#include "shell/version_check.h"

#include <QString>
#include <memory>
#include <vector>

namespace shell {

class TFKombraeFirmWare;
class TFNew_Project;
class TFOpenConf;
class TFAbout;
class TFSoftOptions;

// The services the windows reach the outside through.
struct Window_Services {
    platform::Message_Boxes& boxes;
    platform::Url_Opener& urls;
    Version_Checker& version_checker;
    QString maker_url; // the maker's web address: scheme and host
};

// The configurator's windows, each made once, in a fixed order with the main window
// first, and reached through here until the program ends. Steps whose windows are not
// part of this build say so in a box when they are asked for.
class Window_Registry {
public:
    Window_Registry(Program_State& state, Window_Services services);
    virtual ~Window_Registry();
    Window_Registry(const Window_Registry&) = delete;
    Window_Registry& operator=(const Window_Registry&) = delete;

    // Makes every window; the main window's creation step reads its settings, folders
    // and language from `program_folder`.
    void Create_Windows(const QString& program_folder);

    TFKombraeFirmWare* FKombraeFirmWare = nullptr;
    TFNew_Project* FNew_Project = nullptr;
    TFOpenConf* FOpenConf = nullptr;
    TFAbout* FAbout = nullptr;
    TFSoftOptions* FSoftOptions = nullptr;

    // The windows whose texts come from the language table, in the order in which
    // Change_Language refreshes them.
    std::vector<Lang_Window*> Lang_Windows() const;

    // The steps that open other windows or run other parts of the program. Those whose
    // window or writer is not built in yet show "not available in this build".
    virtual void Show_About();
    virtual void Show_SoftOptions(); // OK: FKombraeFirmWare->Options_Accepted()
    virtual void Show_ParGen();
    virtual void Show_Meter_Bus();
    virtual void Build_GSD_File();
    virtual void PROFINET_XML();
    virtual void Show_SDO_Server_Access();
    virtual void Show_SDO_Client_Access();
    virtual void Show_PDO_Access();
    virtual void Build_EDS_File();
    // Compiles the project and writes its bank files; false when the update must stop.
    virtual bool Compile_Bin();
    virtual void Show_Boot(int Form_Type);
    // Sets the scan window's XML_Code_Dev, FileName_MBus and Form_Type and shows it.
    virtual void Show_ScanDecode(int XML_Code_Dev, const QString& FileName_MBus, int Form_Type);

protected:
    void Not_Available(const QString& step);
    Program_State& state_;
    Window_Services services_;

private:
    std::unique_ptr<TFKombraeFirmWare> main_window_;
};

} // namespace shell
