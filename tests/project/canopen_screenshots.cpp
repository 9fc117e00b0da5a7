// Renders the three CANopen access-table editors offscreen into PNG files, to look at
// them at the fonts of this machine:
//   QT_QPA_PLATFORM=offscreen canopen_screenshots <output folder>
// The project folder is a temporary one holding a few rows of each file.

#include "platform/data_grid.h"
#include "project/canopen_windows.h"
#include "shell/program_state.h"
#include "shell/start_up.h"

#include "support/files.h"
#include "support/printed_message_boxes.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

// A few rows of each file; the receive PDO's second row has a bad Dimension.
const char pdo_file[] =
    "<DeviceNet_Master_to_PDO><Receive_PDO>"
    "<row COB-ID=\"0x181\" Dimension=\"4\" Address_B1=\"0\" Address_B2=\"1\" Address_B3=\"2\""
    " Address_B4=\"3\" Address_B5=\"\" Address_B6=\"\" Address_B7=\"\" Address_B8=\"\""
    " TimeOut=\"1000\" Mnemonic=\"Set points\"/>"
    "<row COB-ID=\"0x182\" Dimension=\"9\" Address_B1=\"4\" Address_B2=\"\" Address_B3=\"\""
    " Address_B4=\"\" Address_B5=\"\" Address_B6=\"\" Address_B7=\"\" Address_B8=\"\""
    " TimeOut=\"0\" Mnemonic=\"Valve\"/>"
    "</Receive_PDO><Transmit_PDO>"
    "<row COB-ID=\"0x201\" Dimension=\"8\" Address_B1=\"100\" Address_B2=\"101\""
    " Address_B3=\"102\" Address_B4=\"103\" Address_B5=\"104\" Address_B6=\"105\""
    " Address_B7=\"106\" Address_B8=\"107\" Send_Time=\"500\" On_Change=\"Y\""
    " Mnemonic=\"Heat meter 1 energy\"/>"
    "<row COB-ID=\"$202\" Dimension=\"4\" Address_B1=\"200\" Address_B2=\"201\""
    " Address_B3=\"202\" Address_B4=\"203\" Address_B5=\"\" Address_B6=\"\" Address_B7=\"\""
    " Address_B8=\"\" Send_Time=\"0\" On_Change=\"N\" Mnemonic=\"Water meter 2\"/>"
    "<row COB-ID=\"515\" Dimension=\"2\" Address_B1=\"300\" Address_B2=\"301\" Address_B3=\"\""
    " Address_B4=\"\" Address_B5=\"\" Address_B6=\"\" Address_B7=\"\" Address_B8=\"\""
    " Send_Time=\"1000\" On_Change=\"\" Mnemonic=\"\"/>"
    "</Transmit_PDO></DeviceNet_Master_to_PDO>";
// The rows stand in SDO_Write, the table the client editor shows; SDO_Read is present but empty,
// so the hidden page has no row to fail on. NByte matches the filled address cells: 2 leaves
// Address_B3 and Address_B4 empty, 4 fills all four.
const char client_file[] =
    "<DeviceNet_Master_to_SDO_CANopen><SDO_Read/><SDO_Write>"
    "<row Device_ID=\"5\" Index=\"0x6000\" SubIndex=\"1\" NByte=\"2\" Poll_Time=\"100\""
    " On_Change=\"Y\" Address_B1=\"10\" Address_B2=\"11\" Address_B3=\"\" Address_B4=\"\""
    " Mnemonic=\"Pump speed\"/>"
    "<row Device_ID=\"12\" Index=\"0x2001\" SubIndex=\"0\" NByte=\"4\" Poll_Time=\"0\""
    " On_Change=\"N\" Address_B1=\"20\" Address_B2=\"21\" Address_B3=\"22\" Address_B4=\"23\""
    " Mnemonic=\"Totaliser\"/>"
    "</SDO_Write></DeviceNet_Master_to_SDO_CANopen>";
// Here the rows stand in SDO_Read, since the server editor shows its first table and hides the
// second. Both rows share Index 0x2000 and differ in SubIndex.
const char server_file[] =
    "<DeviceNet_Master_to_SDO_CANopen><SDO_Read>"
    "<row Index=\"0x2000\" SubIndex=\"0\" NByte=\"4\" Address_B1=\"0\" Address_B2=\"1\""
    " Address_B3=\"2\" Address_B4=\"3\" Mnemonic=\"Meter 1 energy\"/>"
    "<row Index=\"0x2000\" SubIndex=\"1\" NByte=\"2\" Address_B1=\"4\" Address_B2=\"5\""
    " Address_B3=\"\" Address_B4=\"\" Mnemonic=\"Meter 1 flow\"/>"
    "</SDO_Read><SDO_Write/></DeviceNet_Master_to_SDO_CANopen>";

} // namespace

// Exit codes: 2 without an output folder, 1 if writing a project file or saving a picture failed,
// 0 otherwise.
int main(int argc, char** argv) {
    // QApplication picks its platform plugin while it is constructed, so the variable has to be
    // set before that. A value from the caller wins, which allows a run on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Tested after QApplication is made, because it takes Qt's own options out of argc and argv:
    // with "-platform offscreen pictures" argv[1] is then "pictures".
    if (argc < 2) {
        std::fprintf(stderr, "usage: canopen_screenshots <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    // Declared before the state and the editors so that it is destroyed after them; its folder is
    // deleted with it.
    QTemporaryDir project;
    shell::Program_State state(6);
    shell::Set_Default_Lang(state.Lang);
    shell::Set_Type_Texts(state);
    state.Path_Project = project.path();
    // Needs Path_Project in place, and the file paths used below are read after this call.
    shell::Set_Files(state);
    // A failed write does not end the run: the pictures are still tried and the failure shows in
    // the exit code.
    bool ok = test_support::write_file(state.File_PDO, pdo_file) &&
              test_support::write_file(state.File_SDO_Client, client_file) &&
              test_support::write_file(state.File_SDO_Server, server_file);
    test_support::Printed_Message_Boxes boxes;

    project::TFSet_PDO_Access pdo(state, boxes);
    pdo.Edit_File(state.File_PDO);
    // Column first, then row: this is Address_B1 of the second transmit row, the cell holding 200.
    pdo.sgb->set_current_cell(3, 2);
    // The call stands left of && so that the picture is taken even when ok is already false.
    ok = test_support::save_screenshot(pdo, folder, QStringLiteral("canopen_pdo")) && ok;
    // OK stops at the bad receive row and shows its page.
    pdo.Btn_OKClick();
    ok =
        test_support::save_screenshot(pdo, folder, QStringLiteral("canopen_pdo_bad_receive_row")) &&
        ok;
    pdo.reject();

    project::TFSet_SDO_Client_Access client(state, boxes);
    client.Edit_File(state.File_SDO_Client);
    ok = test_support::save_screenshot(client, folder, QStringLiteral("canopen_sdo_client")) && ok;
    client.reject();

    project::TFSet_SDO_Server_Access server(state, boxes);
    server.Edit_File(state.File_SDO_Server);
    ok = test_support::save_screenshot(server, folder, QStringLiteral("canopen_sdo_server")) && ok;
    server.reject();
    return ok ? 0 : 1;
}
