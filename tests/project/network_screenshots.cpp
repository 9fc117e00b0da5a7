// Renders the M-Bus network editor offscreen into PNG files, to look at it at the fonts of
// this machine: a wired node and a wireless node of a type 5 converter, a variable of each
// list type, and the new node ID dialog.
//   QT_QPA_PLATFORM=offscreen network_screenshots <output folder>

#include "project/network_window.h"
#include "project/new_node_id_dialog.h"
#include "shell/program_state.h"
#include "shell/start_up.h"
#include "support/files.h"
#include "support/screenshots.h"
#include "support/scripted_window_services.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>

namespace {

// The pictures are taken by index, so the order matters: child 0 is the wired node with two
// variables, child 1 the wireless one (MBus_Type 0), whose Var_List_Type 1 goes with a variable
// that has a Position.
const char network_file[] =
    "<M-Bus_Network>"
    "<Nodo Enable_Node=\"1\" Descrizione=\"Heat meter boiler room\" Node_ID_Type=\"0\" "
    "ID_Primary=\"12\" ID_Secondary=\"1\" Node_State=\"1\" Ident_Num=\"1\" MBus_Type=\"1\" "
    "Cut_After=\"2\">"
    "<Variabile Enable=\"1\" Desc=\"Energy\" Type=\"0\" Fun_Field=\"0\" Dim=\"2\" Scale=\"1\"/>"
    "<Variabile Enable=\"1\" Desc=\"Volume\" Type=\"1\" Fun_Field=\"0\" Dim=\"2\"/></Nodo>"
    "<Nodo Enable_Node=\"1\" Descrizione=\"Water meter flat 3\" MBus_Type=\"0\" "
    "wMBus_ManID=\"0x2C2D\" wMBus_Add=\"0x12345678\" wMBus_Ver=\"0x1B\" wMBus_DevType=\"7\" "
    "wMBus_En_Key=\"1\" wMBus_RSSI=\"1\" "
    "wMBus_Key_1=\"1\" wMBus_Key_2=\"2\" wMBus_Key_3=\"3\" wMBus_Key_4=\"4\" "
    "wMBus_Key_5=\"5\" wMBus_Key_6=\"6\" wMBus_Key_7=\"7\" wMBus_Key_8=\"8\" "
    "wMBus_Key_9=\"9\" wMBus_Key_10=\"10\" wMBus_Key_11=\"11\" wMBus_Key_12=\"12\" "
    "wMBus_Key_13=\"13\" wMBus_Key_14=\"14\" wMBus_Key_15=\"15\" wMBus_Key_16=\"16\" "
    "Var_List_Type=\"1\">"
    "<Variabile Enable=\"1\" Desc=\"Volume\" Type=\"1\" Fun_Field=\"0\" Dim=\"2\" "
    "Position=\"2\"/></Nodo>"
    "</M-Bus_Network>";

} // namespace

int main(int argc, char** argv) {
    // This must come before the QApplication is made, because its constructor loads the platform
    // plugin. A platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: network_screenshots <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    // The project lives in a temporary folder that is removed at exit; the pictures go to the
    // folder given on the command line.
    QTemporaryDir project;
    shell::Program_State state(5);
    shell::Set_Default_Lang(state.Lang);
    shell::Set_Type_Texts(state);
    // The project path is set before Set_Files runs, and the file paths of the state are used
    // after it.
    state.Path_Project = project.path();
    shell::Set_Files(state);
    bool ok = test_support::write_file(state.File_MBus, network_file);
    test_support::Scripted_Window_Services io;

    project::TFNewIDNode dialog(state, io.boxes);
    project::TFMeter_Bus editor(state, io.services, dialog);
    editor.Show_Meter_Bus(state.File_ParGen, state.File_MBus, state.Path_Project);
    // The picture is taken before the earlier result is looked at. With the operands swapped, one
    // failure would skip the remaining pictures.
    ok = test_support::save_screenshot(editor, folder, QStringLiteral("network_empty_selection")) &&
         ok;
    // Boxes are printed here as well as at the end, so their texts are seen even when the next
    // check stops the program. The list is not cleared, so a box shown now still makes the exit
    // code 1.
    for (const auto& box : io.boxes.shown())
        std::fprintf(stderr, "box: %s\n", qPrintable(box.text));
    // Without both nodes, child(0) or child(1) below would be a null pointer.
    if (editor.NODE_ORIG->childCount() != 2)
        return 1;
    QTreeWidgetItem* root = editor.NODE_ORIG;
    editor.TW->setCurrentItem(root->child(0));
    ok = test_support::save_screenshot(editor, folder, QStringLiteral("network_wired_node")) && ok;
    editor.TW->setCurrentItem(root->child(0)->child(0));
    ok =
        test_support::save_screenshot(editor, folder, QStringLiteral("network_variable_by_type")) &&
        ok;
    editor.TW->setCurrentItem(root->child(1));
    ok = test_support::save_screenshot(editor, folder, QStringLiteral("network_wireless_node")) &&
         ok;
    editor.TW->setCurrentItem(root->child(1)->child(0));
    ok = test_support::save_screenshot(editor, folder,
                                       QStringLiteral("network_variable_by_position")) &&
         ok;
    editor.reject();

    // Form type 1 shows the wired address edits; type 2 would show the wireless one.
    dialog.set_form({1, false, QStringLiteral("13"), QStringLiteral("1"), QStringLiteral("1")});
    dialog.show();
    ok = test_support::save_screenshot(dialog, folder, QStringLiteral("network_new_node_id")) && ok;
    dialog.hide();
    for (const auto& box : io.boxes.shown())
        std::fprintf(stderr, "box: %s\n", qPrintable(box.text));
    // Success needs a written network file, six saved pictures and no box at all: an unexpected
    // message means that the pictures may not show what they should.
    return ok && io.boxes.shown().empty() ? 0 : 1;
}
