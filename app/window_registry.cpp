/*
 * Creates the program's windows, connects their OK signals and carries out the steps the main
 * window asks for through Main_Steps. The main window is owned by main_window_, and the other
 * windows are its Qt children, reached through plain pointers. Simple dialogs are opened without
 * waiting, and their answers return through Connect_Windows. An update takes two calls that share
 * update_hold_: Compile_Bin takes the hold and keeps it on success, then Show_Boot passes it to
 * the update dialog.
 */
#include "window_registry.h"

#include "app/main_window.h"
#include "compiler/bank_files.h"
#include "compiler/update_dialog.h"
#include "compiler/update_hold.h"
#include "descfiles/gsdml_name_dialog.h"
#include "descfiles/save_flows.h"
#include "project/canopen_windows.h"
#include "project/network_window.h"
#include "project/new_node_id_dialog.h"
#include "project/pargen_window.h"
#include "scan/scan_dialogs.h"
#include "scan/scan_window.h"
#include "shell/about_window.h"
#include "shell/new_project_dialog.h"
#include "shell/open_dialog.h"
#include "shell/soft_options_window.h"
#include "shell/text_room.h"

namespace app {

using namespace shell;

namespace {

// The description-file steps save into the open project through the main window's boxes
// and dialogs.
descfiles::Save_Services description_file_services(const Program_State& state,
                                                   const Window_Services& services) {
    // Put together anew for each save, so it names the project folder that is open at that moment.
    return {.project_folder = state.Path_Project,
            .texts = state.Lang,
            .boxes = services.boxes,
            .dialogs = services.file_dialogs};
}

} // namespace

// Creates no window: the window pointers may be used only after Create_Windows.
Window_Registry::Window_Registry(Program_State& state, const Window_Services& services,
                                 Maker_Site maker)
    : state_(state), services_(services), maker_(std::move(maker)) {}

// Defined here, where the included headers make the owned types complete, as unique_ptr needs in
// order to delete them.
Window_Registry::~Window_Registry() = default;

void Window_Registry::Create_Windows(const QString& program_folder) {
    // The main window first: its creation step fills the state every other window
    // reads. The others are its children and end with it.
    main_window_ =
        std::make_unique<TFKombraeFirmWare>(state_, *this, services_, maker_, program_folder);
    // Set only once the constructor has returned, so the main window's creation step must not call
    // back into a method here that uses it.
    FKombraeFirmWare = main_window_.get();
    FNew_Project = new TFNew_Project(state_, services_.boxes, FKombraeFirmWare);
    FOpenConf = new TFOpenConf(state_, FKombraeFirmWare);
    FAbout = new TFAbout(state_, services_.urls, maker_.url, FKombraeFirmWare);
    // The callback reads FKombraeFirmWare when it is called, not now. It lets the options window
    // refresh every window's texts without knowing the main window.
    FSoftOptions = new TFSoftOptions(
        state_, services_.boxes, services_.urls, maker_.version_checker,
        [this] { FKombraeFirmWare->Change_Language(); }, maker_.url, FKombraeFirmWare);
    FParGen = new project::TFParGen(state_, services_.boxes, FKombraeFirmWare);
    // The network editor takes its new-node-ID dialog when it is made, so the dialog
    // comes first.
    FNewIDNode = new project::TFNewIDNode(state_, services_.boxes, FKombraeFirmWare);
    FMeter_Bus = new project::TFMeter_Bus(state_, services_, *FNewIDNode, FKombraeFirmWare);
    FBoot = new compiler::TFBoot(state_, services_, serial_ports_, FKombraeFirmWare);
    FInsertKeyWireless = new scan::TFInsertKeyWireless(state_, services_.boxes, FKombraeFirmWare);
    FModbusStartAdd_SD = new scan::TFModbusStartAdd_SD(state_, FKombraeFirmWare);
    // Takes references to the wireless-key and start-address dialogs, so both have to be made
    // before it.
    FScanDecode = new scan::TFScanDecode(state_, services_, scan_ports_, *FInsertKeyWireless,
                                         *FModbusStartAdd_SD, {}, FKombraeFirmWare);
    FScanModbusStart = new scan::TFScanModbusStart(state_, FKombraeFirmWare);
    // The date is read once, when the windows are made, whereas Build_EDS_File passes Clock itself
    // on.
    FProfinetFileName = new descfiles::TFProfinetFileName(state_, services_.boxes, Clock().date(),
                                                          FKombraeFirmWare);
    FSet_PDO_Access = new project::TFSet_PDO_Access(state_, services_.boxes, FKombraeFirmWare);
    FSet_SDO_Client_Access =
        new project::TFSet_SDO_Client_Access(state_, services_.boxes, FKombraeFirmWare);
    FSet_SDO_Server_Access =
        new project::TFSet_SDO_Server_Access(state_, services_.boxes, FKombraeFirmWare);
    // Comes after the last window, since connecting uses the pointers.
    Connect_Windows();
    // The list type is spelled out because the pointers have different classes, from which a
    // braced list cannot deduce a common one.
    for (QWidget* window : std::initializer_list<QWidget*>{
             FKombraeFirmWare, FNew_Project, FOpenConf, FAbout, FSoftOptions, FParGen, FNewIDNode,
             FMeter_Bus, FBoot, FInsertKeyWireless, FModbusStartAdd_SD, FScanDecode,
             FScanModbusStart, FProfinetFileName, FSet_PDO_Access, FSet_SDO_Client_Access,
             FSet_SDO_Server_Access})
        keep_texts_in_room(window);
}

// QDialog emits accepted only for OK, so a cancelled dialog leads to none of these calls. With
// `main` as the context object, Qt drops the connections when the main window is destroyed.
void Window_Registry::Connect_Windows() {
    TFKombraeFirmWare* main = FKombraeFirmWare;
    QObject::connect(FNew_Project, &QDialog::accepted, main,
                     [main] { main->New_Project_Accepted(); });
    // Name_Conf is read from the dialog when OK is pressed, so it is the choice made in that
    // showing.
    QObject::connect(FOpenConf, &QDialog::accepted, main,
                     [main, open = FOpenConf] { main->Open_Project_Accepted(open->Name_Conf); });
    QObject::connect(FSoftOptions, &QDialog::accepted, main, [main] { main->Options_Accepted(); });
    QObject::connect(FProfinetFileName, &QDialog::accepted, main, [this] {
        descfiles::Save_PROFINET_XML(description_file_services(state_, services_),
                                     FProfinetFileName->Name_File_XML);
    });
}

std::vector<Lang_Window*> Window_Registry::Lang_Windows() const {
    // Main window, update dialog, new project, open, options, parameters, M-Bus
    // network, new node ID, scan, wireless key, start address, start register, PDO,
    // SDO client, SDO server, PROFINET file name: those that exist.
    std::vector<Lang_Window*> windows;
    // The order here is the order of refresh. FAbout is created but not listed, so Change_Language
    // does not reach it.
    for (Lang_Window* window : std::initializer_list<Lang_Window*>{
             FKombraeFirmWare, FBoot, FNew_Project, FOpenConf, FSoftOptions, FParGen, FMeter_Bus,
             FNewIDNode, FScanDecode, FInsertKeyWireless, FModbusStartAdd_SD, FScanModbusStart,
             FSet_PDO_Access, FSet_SDO_Client_Access, FSet_SDO_Server_Access, FProfinetFileName}) {
        if (window)
            windows.push_back(window);
    }
    return windows;
}

// open() shows the dialog and returns at once; the result arrives through the accepted signal.
void Window_Registry::Show_New_Project() {
    FNew_Project->open();
}
void Window_Registry::Show_OpenConf() {
    FOpenConf->open();
}
void Window_Registry::Show_About() {
    FAbout->open();
}
void Window_Registry::Show_SoftOptions() {
    FSoftOptions->open();
}
void Window_Registry::Show_ParGen(const QString& File_ParGen, const QString& File_MBus) {
    FParGen->Show_ParGen(File_ParGen, File_MBus);
}
void Window_Registry::Show_Meter_Bus(const QString& File_ParGen, const QString& File_MBus,
                                     const QString& Path_Project) {
    FMeter_Bus->Show_Meter_Bus(File_ParGen, File_MBus, Path_Project);
}
void Window_Registry::Build_GSD_File() {
    descfiles::Build_GSD_File(description_file_services(state_, services_));
}
void Window_Registry::PROFINET_XML() {
    // OK ends in Save_PROFINET_XML with the dialog's name (Connect_Windows).
    FProfinetFileName->open();
}
// The path comes with each call, so the same window serves whichever project is open. The client
// and PDO editors work alike.
void Window_Registry::Show_SDO_Server_Access(const QString& File_SDO_Server) {
    FSet_SDO_Server_Access->Edit_File(File_SDO_Server);
}
void Window_Registry::Show_SDO_Client_Access(const QString& File_SDO_Client) {
    FSet_SDO_Client_Access->Edit_File(File_SDO_Client);
}
void Window_Registry::Show_PDO_Access(const QString& File_PDO) {
    FSet_PDO_Access->Edit_File(File_PDO);
}
void Window_Registry::Build_EDS_File() {
    descfiles::Build_EDS_File(description_file_services(state_, services_), Clock);
}

// Takes the hold before compiling, because the compiler is given the bank lock that belongs to it.
// Each failure shows its own box and returns false, which tells Update_Device to stop quietly.
bool Window_Registry::Compile_Bin(bool serial_update) {
    // Held from here until the dialog closes or the updater it starts has ended, whichever
    // is later: another update of the project may change bin/ only then.
    update_hold_.reset();
    // Kept in a local until the compile has succeeded, so each early return releases it and leaves
    // update_hold_ empty.
    auto hold = std::make_unique<compiler::Update_Hold>();
    if (auto error = hold->take(state_.Path_Project, state_.Path_Exe, !serial_update)) {
        services_.boxes.error(state_.text(*error));
        return false;
    }
    if (auto error = compiler::Compile_Bin(state_.Converter_Type, state_.Path_Project,
                                           serial_update, hold->bank_lock())) {
        services_.boxes.error(state_.text(platform::failure_box(
            *error, platform::Message(u"No update was started, and the bank files in bin "
                                      u"are as they were. Correct what is named above, in "
                                      u"the project's windows or in the rights of the file "
                                      u"named, then start the update again."))));
        return false;
    }
    // From here the member keeps the hold alive between this call and Show_Boot.
    update_hold_ = std::move(hold);
    return true;
}

// Expects a Compile_Bin that returned true just before. The hold is moved out, so update_hold_ no
// longer keeps it and the dialog decides when it ends. Form_Type and the hold are both in place
// before the dialog opens.
void Window_Registry::Show_Boot(int Form_Type) {
    FBoot->Form_Type = Form_Type;
    FBoot->Take_Hold(std::move(update_hold_));
    FBoot->open();
}

// The three values are set before open(), so the dialog never appears with those of an earlier
// scan.
void Window_Registry::Show_ScanDecode(int XML_Code_Dev, const QString& FileName_MBus,
                                      int Form_Type) {
    FScanDecode->XML_Code_Dev = XML_Code_Dev;
    FScanDecode->FileName_MBus = FileName_MBus;
    FScanDecode->Form_Type = Form_Type;
    FScanDecode->open();
}

} // namespace app
