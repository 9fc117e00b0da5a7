/*
 * Drives the network editor as a user does, by filling edits and clicking buttons, then checks the
 * tree, the node list, the boxes shown and the files left in a temporary project folder. The
 * fixture builds the program state, the new node ID dialog and the editor in that order, since the
 * editor takes the other two. Boxes and file dialogs are scripted: a test queues the answers,
 * clicks, then takes the texts shown. Files stay in the folder within one test, so a later showing
 * reads what an earlier one saved.
 */
#include "project/network_window.h"

#include "network_printers.h"
#include "project/new_node_id_dialog.h"
#include "shell/prepared_state.h"
#include "support/files.h"
#include "support/malformed_xml.h"
#include "support/prefixed_language.h"
#include "support/qt_printers.h"
#include "support/scripted_window_services.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using platform::Box_Answer;
using project::TFMeter_Bus;
using test_support::Box_Kind;
using test_support::read_file;
using test_support::write_file;

// A wired node at primary address 5 with node state, identification number and one
// enabled 32-bit variable "E" with a scale byte.
// What the box of a save at OK that failed says after the error.
const QString nothing_saved_at_ok = QStringLiteral(
    "Nothing was saved: the file is as it was, and the window keeps what it shows. Make the file "
    "and its folder writable for you, or free room on the disk, then press OK again; Cancel "
    "leaves without saving.");

// Many byte counts below start from this network: node state 1, identification number 4, the
// 32-bit variable 4 and its scale byte 1, which makes 10 bytes. Its caption is "ID 5 - A", from
// the primary address, not the secondary 9.
const QByteArray one_node =
    "<M-Bus_Network><Nodo Descrizione=\"A\" ID_Primary=\"5\" ID_Secondary=\"9\" "
    "Node_State=\"1\" Ident_Num=\"1\"><Variabile Enable=\"1\" Desc=\"E\" Type=\"0\" "
    "Fun_Field=\"0\" Dim=\"2\" Scale=\"1\"/></Nodo></M-Bus_Network>";

class Network_Editor : public ::testing::Test {
protected:
    // A fatal assertion here keeps the test body from running without a folder to work in.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // The editor is destroyed first because it was made with a reference to the dialog. An answer
    // still queued after that means that a box or file dialog the test counted on did not appear,
    // so the test fails even if its other checks passed.
    void TearDown() override {
        editor.reset();
        dialog.reset();
        EXPECT_TRUE(services.all_answers_used());
    }

    // Makes the editor for the converter type and shows it on the project's files.
    TFMeter_Bus& show(int type, const QByteArray& network = {}, const QByteArray& pargen = {}) {
        // The state is made anew for each showing. A test that wants a second editor normally
        // resets the first one beforehand, because the editor and the dialog were built on the old
        // state.
        state =
            std::make_unique<shell::Program_State>(shell_test::prepared_state(type, dir.path()));
        // An empty argument writes nothing and leaves a file that is already there. Tests use this
        // to read back what was saved, or to put a file under another name in place first.
        if (!network.isEmpty()) {
            EXPECT_TRUE(write_file(mbus(), network));
        }
        if (!pargen.isEmpty()) {
            EXPECT_TRUE(write_file(path("ParGen.xml"), pargen));
        }
        dialog = std::make_unique<project::TFNewIDNode>(*state, services.boxes);
        editor = std::make_unique<TFMeter_Bus>(*state, services.services, *dialog);
        editor->Show_Meter_Bus(path("ParGen.xml"), mbus(), dir.path());
        // The window has to open even when the network or the parameters were refused; the tests
        // of unreadable files rely on this.
        EXPECT_TRUE(editor->isVisible());
        return *editor;
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QString mbus() const { return path(QStringLiteral("M_Bus.xml")); }

    // The index counts nodes in tree order, which the tests take to be the order of Nodi_List. The
    // pointer is good until the tree is filled again or the node is deleted.
    QTreeWidgetItem* node(int i) const { return editor->NODE_ORIG->child(i); }
    void select(QTreeWidgetItem* item) const { editor->TW->setCurrentItem(item); }
    // Flattens the tree into one list, with two spaces before a variable, so that a single
    // comparison checks texts, order and which node a variable belongs to.
    QStringList captions() const {
        QStringList out;
        for (int i = 0; i < editor->NODE_ORIG->childCount(); ++i) {
            out << node(i)->text(0);
            for (int j = 0; j < node(i)->childCount(); ++j)
                out << "  " + node(i)->child(j)->text(0);
        }
        return out;
    }
    // The texts of the boxes shown since the last call.
    QStringList take_boxes() {
        QStringList out;
        for (const auto& box : services.boxes.shown())
            out << box.text;
        // Clearing here lets the next call report just the boxes of the next step, so a test can
        // check for no box after an earlier refusal.
        services.boxes.clear();
        return out;
    }
    // Answers the new node ID dialog, once it runs, with each address in turn, pressing
    // OK after each while the dialog stays open, and Cancel when none is left.
    void answer_new_id(QStringList addresses) {
        // This has to be called before the paste, which does not return while the dialog is open:
        // the timer fires from the dialog's own event loop. The addresses are captured by value
        // because the caller's list is gone by then. The dialog is the timer's context object, so
        // the call is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, dialog.get(), [this, addresses] {
            for (const QString& address : addresses) {
                // Form type 2 asks for a wireless address. Otherwise the chosen radio button
                // decides which edit gets the text, and the other edit keeps what it holds.
                QLineEdit* edit = dialog->Form_Type == 2 ? dialog->E_wMBus_Add
                                  : dialog->RB_ID_Secondary->isChecked()
                                      ? dialog->E_New_Node_ID_Sec
                                      : dialog->E_New_Node_ID_Pri;
                edit->setText(address);
                dialog->Btn_OK->click();
                // An accepted address closes the dialog, and the addresses after it are not tried.
                // A refused one leaves it open for the next.
                if (!dialog->isVisible())
                    return;
            }
            dialog->Btn_Cancel->click();
        });
    }

    // The order of these members matters: they are destroyed from last to first, so the editor
    // goes before the dialog, the state and the services it was built on, and the folder is
    // removed last.
    QTemporaryDir dir;
    test_support::Scripted_Window_Services services;
    std::unique_ptr<shell::Program_State> state;
    std::unique_ptr<project::TFNewIDNode> dialog;
    std::unique_ptr<TFMeter_Bus> editor;
};

TEST_F(Network_Editor, AddsModifiesAndDeletesNodesAndVariables) {
    TFMeter_Bus& e = show(6);
    EXPECT_EQ(captions(), QStringList{});
    EXPECT_EQ(e.btn_Add_Node->text(), QStringLiteral("ADD NODE"));
    // An empty network counts as 1 byte, yet this 1 is not added to later sums: the two nodes
    // below give 4 + 4 = 8, not 9.
    EXPECT_EQ(e.L_MBus_NumByte->text(), QStringLiteral("Bytes Used : 1"));

    e.E_New_Node_Desc->setText("Boiler");
    e.E_New_Node_ID_Pri->setText("5");
    e.CB_Ident_Num->setChecked(true);
    e.btn_Add_Node->click();
    // The same primary address is refused; a secondary address 5 does not clash.
    e.E_New_Node_Desc->setText("Pump");
    // The primary edit still holds 5 from the first node, and that alone causes the refusal; the
    // new description makes no difference.
    e.btn_Add_Node->click();
    EXPECT_EQ(take_boxes(), QStringList{"Error!! ID Node is already used"});
    e.RB_ID_Secondary->setChecked(true);
    // A secondary address is shown in hexadecimal and a primary one in decimal, so the captions
    // tell the two kinds of 5 apart.
    e.E_New_Node_ID_Sec->setText("0x5");
    e.btn_Add_Node->click();
    EXPECT_EQ(take_boxes(), QStringList{});
    EXPECT_EQ(captions(), (QStringList{"ID 5 - Boiler", "ID 0x5 - Pump"}));
    // The form kept its boxes: both nodes have an identification number.
    EXPECT_EQ(e.L_MBus_NumByte->text(), QStringLiteral("Bytes Used : 8"));
    EXPECT_TRUE(e.Is_Change);

    // A node selected: the node button modifies it and keeps its own address.
    select(node(0));
    EXPECT_EQ(e.btn_Add_Node->text(), QStringLiteral("MODIFY NODE"));
    EXPECT_EQ(e.PageControl1->currentWidget(), e.TS_Nodes);
    EXPECT_EQ(e.E_New_Node_ID_Pri->text(), QStringLiteral("5"));
    EXPECT_FALSE(e.RB_ID_Secondary->isChecked());
    e.E_New_Node_Desc->setText("Boiler room");
    e.btn_Add_Node->click();
    EXPECT_EQ(take_boxes(), QStringList{});

    // Variables: the checks, then add to the selected node.
    e.E_New_Var_Desc->setText("Energy");
    e.CB_Var_Dim->setCurrentIndex(2); // 32 bits
    // 4294967296 is 2 to the power of 32, one more than the largest storage number. The next try,
    // 0xFFFFFFFF, is that largest number and also shows that the edit takes hexadecimal.
    e.E_Sto_Num->setText("4294967296");
    e.btn_Add_Var->click();
    EXPECT_EQ(take_boxes(),
              QStringList{"Error!! Storage Number must be between 0x00000000 and 0xFFFFFFFF "});
    e.E_Sto_Num->setText("0xFFFFFFFF");
    e.btn_Add_Var->click();
    EXPECT_EQ(take_boxes(), QStringList{});
    EXPECT_EQ(captions(), (QStringList{"ID 5 - Boiler room", "  VAR - Energy", "ID 0x5 - Pump"}));
    // The 32-bit variable adds 4 bytes to the 8 of the two identification numbers. Neither the
    // storage number nor the descriptions add to the count.
    EXPECT_EQ(e.L_MBus_NumByte->text(), QStringLiteral("Bytes Used : 12"));
    EXPECT_EQ(e.Nodi_List[0].Var_List[0].Storage_Number, 0xFFFFFFFFu);

    // A variable selected: its node's address is taken for "ADD NODE".
    select(node(0)->child(0));
    EXPECT_EQ(e.btn_Add_Var->text(), QStringLiteral("MODIFY VARIABLE"));
    EXPECT_EQ(e.btn_Add_Node->text(), QStringLiteral("ADD NODE"));
    EXPECT_EQ(e.PageControl1->currentWidget(), e.TS_Variables);
    // The number was typed in hexadecimal and comes back in decimal: the form is filled from the
    // stored value, not from the text typed.
    EXPECT_EQ(e.E_Sto_Num->text(), QStringLiteral("4294967295"));
    // With a variable selected, the node button adds. The node form holds the address of the
    // variable's own node, so pressing it unchanged is refused as a duplicate of 5.
    e.btn_Add_Node->click();
    EXPECT_EQ(take_boxes(), QStringList{"Error!! ID Node is already used"});
    e.E_New_Var_Desc->setText("Volume");
    e.btn_Add_Var->click();
    EXPECT_EQ(captions(), (QStringList{"ID 5 - Boiler room", "  VAR - Volume", "ID 0x5 - Pump"}));

    // Delete: No keeps the variable, Yes removes it, then the node.
    services.boxes.answer(Box_Answer::No);
    e.btn_Delete_ItemClick();
    EXPECT_EQ(take_boxes(), QStringList{"Are you sure to want to cancel this Variable?"});
    EXPECT_EQ(e.Nodi_List[0].Var_List.size(), 1u);
    services.boxes.answer(Box_Answer::Yes);
    e.btn_Delete_ItemClick();
    services.boxes.answer(Box_Answer::Yes);
    select(node(1));
    e.btn_Delete_ItemClick();
    EXPECT_EQ(take_boxes(), (QStringList{"Are you sure to want to cancel this Variable?",
                                         "Are you sure to want to cancel this Node?"}));
    EXPECT_EQ(captions(), QStringList{"ID 5 - Boiler room"});
    EXPECT_EQ(e.Nodi_List.size(), 1u);
    // What is left is the first node's identification number: 4 bytes.
    EXPECT_EQ(e.L_MBus_NumByte->text(), QStringLiteral("Bytes Used : 4"));
}

// One row of a table test. The fill function changes a form that is otherwise valid, so the row's
// result comes from that one change; the message is the whole text of the single box expected.
struct Node_Case {
    const char* name;
    std::function<void(TFMeter_Bus&)> fill;
    const char* message; // nullptr: the node is added
};

// clang-format off
const Node_Case wireless_cases[] = {
    {"good",            [](TFMeter_Bus&) {},                                      nullptr},
    {"manufacturer",    [](TFMeter_Bus& e) { e.E_wMBus_ManID->setText("0x10000"); }, "Error!! Manufacturer Id must be between 0x0000 and 0xFFFF"},
    {"address 33 bits", [](TFMeter_Bus& e) { e.E_wMBus_Add->setText("0x100000000"); }, "Error!! Address must be between 0x00000000 and 0xFFFFFFFF"},
    {"address no number", [](TFMeter_Bus& e) { e.E_wMBus_Add->setText("x1y"); },    "Error!! Address must be between 0x00000000 and 0xFFFFFFFF"},
    {"address 32 bits", [](TFMeter_Bus& e) { e.E_wMBus_Add->setText("FFFFFFFF"); }, nullptr},
    {"address decimal", [](TFMeter_Bus& e) { e.E_wMBus_Add->setText("4294967295"); }, "Error!! Address must be between 0x00000000 and 0xFFFFFFFF"},
    {"version",         [](TFMeter_Bus& e) { e.E_wMBus_Ver->setText("256"); },      "Error!! Version must be between 0x00 and 0xFF"},
    {"key unchecked",   [](TFMeter_Bus& e) { e.E_wMBus_K[7]->setText("256"); },     nullptr},
    {"key byte 8",      [](TFMeter_Bus& e) { e.CB_wMBus_EnKey->setChecked(true); e.E_wMBus_K[7]->setText("256"); }, "Error!! Key (Byte 8) must be between 0x00 and 0xFF"},
    {"key byte 2",      [](TFMeter_Bus& e) { e.CB_wMBus_EnKey->setChecked(true); e.E_wMBus_K[1]->setText("-1"); },  "Error!! Key (Byte 2) must be between 0x00 and 0xFF"},
    // The wired address edits are hidden and not checked for a wireless node.
    {"hidden address",  [](TFMeter_Bus& e) { e.E_New_Node_ID_Pri->setText("999"); }, nullptr},
};
// clang-format on

TEST_F(Network_Editor, WirelessNodeChecks) {
    // Every row gets a fresh editor. No row presses OK, so no network file is left behind and the
    // list starts empty each time.
    for (const Node_Case& c : wireless_cases) {
        SCOPED_TRACE(c.name);
        TFMeter_Bus& e = show(4);
        e.CB_MBus_Type->setCurrentIndex(0); // wM-Bus
        EXPECT_TRUE(e.P_wMBus_Node->isVisible());
        EXPECT_FALSE(e.RB_ID_Primary->isVisible());
        e.E_New_Node_Desc->setText("Radio");
        e.E_wMBus_ManID->setText("0x2C2D");
        // The wireless address is read as hexadecimal even without a prefix. That is why the rows
        // accept FFFFFFFF, which is 32 bits, but refuse 4294967295: its ten digits, read as
        // hexadecimal, need more than 32 bits.
        e.E_wMBus_Add->setText("12345678");
        e.E_wMBus_Ver->setText("1");
        e.E_wMBus_DevType->setText("7");
        for (QLineEdit* key : e.E_wMBus_K)
            key->setText("0");
        // The row's change comes last so that it overrides the valid values filled in above.
        c.fill(e);
        e.btn_Add_Node->click();
        if (c.message) {
            // Exactly one box is expected and nothing may be stored: a refused form leaves the
            // list as it was.
            EXPECT_EQ(take_boxes(), QStringList{c.message});
            EXPECT_TRUE(e.Nodi_List.empty());
        } else {
            EXPECT_EQ(take_boxes(), QStringList{});
            ASSERT_EQ(e.Nodi_List.size(), 1u);
            EXPECT_EQ(e.Nodi_List[0].MBus_Type, 0);
            // The caption shows the address as eight hexadecimal digits. The accepted rows use
            // eight digits without a prefix, so the edit's own text can serve as the expected
            // value.
            EXPECT_EQ(captions(),
                      QStringList{"wM-Bus Node - Address " + e.E_wMBus_Add->text() + " - Radio"});
        }
        // The old editor has to go before the next showing replaces the state and the dialog that
        // it refers to.
        editor.reset();
    }
}

TEST_F(Network_Editor, LabelsHaveRoomForTheirTexts) {
    TFMeter_Bus& e = show(5);
    // The wired and the wireless node show different labels, so the check is repeated for both,
    // then for the variables page and for the dialog.
    for (const int mbus_type : {1, 0}) {
        e.CB_MBus_Type->setCurrentIndex(mbus_type);
        shell_test::expect_labels_fit(e);
    }
    e.PageControl1->setCurrentWidget(e.TS_Variables);
    shell_test::expect_labels_fit(e);
    dialog->show();
    shell_test::expect_labels_fit(*dialog);
    dialog->hide();
}

TEST_F(Network_Editor, KeyEditsAreMaskedUntilShown) {
    TFMeter_Bus& e = show(5);
    // The first key edit is checked before the box is ticked and the last one after it, so a loop
    // over the sixteen edits that stops short would be noticed.
    EXPECT_EQ(e.E_wMBus_K[0]->echoMode(), QLineEdit::Password);
    e.CB_wMBus_ShowKey->setChecked(true);
    EXPECT_EQ(e.E_wMBus_K[15]->echoMode(), QLineEdit::Normal);
}

TEST_F(Network_Editor, CancelAsksOnlyAfterAChange) {
    TFMeter_Bus& e = show(3, one_node);
    // Nothing was changed, so no answer is queued and a question here would show up in the boxes
    // taken next.
    e.Btn_Cancel->click();
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(take_boxes(), QStringList{});

    // Cancel hides the window without destroying it, so the same editor, and the reference to it,
    // serve for a second showing.
    editor->Show_Meter_Bus(path("ParGen.xml"), mbus(), dir.path());
    e.E_New_Node_Desc->setText("B");
    e.E_New_Node_ID_Pri->setText("6");
    e.btn_Add_Node->click();
    services.boxes.answer(Box_Answer::No);
    e.Btn_Cancel->click();
    EXPECT_TRUE(e.isVisible());
    services.boxes.answer(Box_Answer::Yes);
    e.Btn_Cancel->click();
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(take_boxes(), (QStringList{"Do you want to exit without saving changes?",
                                         "Do you want to exit without saving changes?"}));
    // The node added in the window was given up with Yes; the file is compared byte for byte, so
    // even writing the same network in another layout would fail.
    EXPECT_EQ(read_file(mbus()), one_node);
}

TEST_F(Network_Editor, OkOverTheBudgetWritesNothing) {
    // Type 2's budget is Eth_NumByte_OUT; the network takes 1 + 4 + 4 + 1 = 10 bytes.
    TFMeter_Bus& e = show(2, one_node, "<Par_Gen><Eth_NumByte_OUT>9</Eth_NumByte_OUT></Par_Gen>");
    EXPECT_EQ(e.L_MBus_NumByte->text(), QStringLiteral("Bytes Used : 10"));
    // 10 bytes are more than the budget of 9, so OK warns, and the window stays open for the user
    // to reduce the network.
    e.Btn_OK->click();
    EXPECT_EQ(take_boxes(),
              QStringList{"Warning!! Bytes Used for the configuration are major of the Bytes set "
                          "in the Set Communication Section (9)"});
    EXPECT_EQ(services.boxes.shown().size(), 0u);
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(read_file(mbus()), one_node);

    // Without the scale byte the count equals the budget and OK writes the file.
    select(node(0)->child(0));
    // Modifying the selected variable drops its scale byte: 10 - 1 = 9. A count equal to the
    // budget passes, so the limit is inclusive.
    e.CB_Scale->setChecked(false);
    e.btn_Add_Var->click();
    e.Btn_OK->click();
    EXPECT_EQ(take_boxes(), QStringList{});
    EXPECT_FALSE(e.isVisible());
    EXPECT_TRUE(read_file(mbus()).contains("Scale=\"0\""));
}

TEST_F(Network_Editor, CopiesAndPastesVariables) {
    TFMeter_Bus& e = show(6, one_node);
    // Three wrong uses in a row, each with its own message: a copy with nothing selected, a copy
    // with a node selected, and a paste with nothing copied.
    e.CopyVariable1Click();
    select(node(0));
    e.CopyVariable1Click();
    e.PasteVariable1Click();
    EXPECT_EQ(take_boxes(),
              (QStringList{"Error! Select a Variable from a Node", "Error! Select a Variable",
                           "Error! Copy a Variable before"}));
    // The menu entry is disabled, yet the handler was called directly above and refused by itself:
    // the check does not rest on the menu alone.
    EXPECT_FALSE(e.PasteVariable1->isEnabled());
    EXPECT_FALSE(e.Is_Change);

    select(node(0)->child(0));
    e.CopyVariable1Click();
    EXPECT_TRUE(e.PasteVariable1->isEnabled());
    // A later change does not reach the clipboard; the paste goes to the variable's node.
    e.E_New_Var_Desc->setText("F");
    e.btn_Add_Var->click();
    e.PasteVariable1Click();
    e.PasteVariable1Click();
    EXPECT_EQ(take_boxes(), QStringList{});
    EXPECT_EQ(captions(), (QStringList{"ID 5 - A", "  VAR - F", "  VAR - E", "  VAR - E"}));
    // Both pastes come from the same copy, so they must be equal in every compared field, and the
    // second paste shows that the first did not use the copy up.
    EXPECT_EQ(e.Nodi_List[0].Var_List[1], e.Nodi_List[0].Var_List[2]);
    EXPECT_TRUE(e.Nodi_List[0].Var_List[1].Scale);
    // The node's own 5 bytes plus three variables of 4 + 1 bytes each: 5 + 3 * 5 = 20.
    EXPECT_EQ(e.L_MBus_NumByte->text(), QStringLiteral("Bytes Used : 20"));
    EXPECT_TRUE(e.Is_Change);

    // The root belongs to no node, so there is nowhere to put the variable, although a copy is at
    // hand.
    select(e.NODE_ORIG);
    e.PasteVariable1Click();
    EXPECT_EQ(take_boxes(), QStringList{"Error! Select a Node where copy the Variable"});
}

TEST_F(Network_Editor, PastedNodeNeedsAFreeAddress) {
    TFMeter_Bus& e = show(6, one_node);
    e.CopyNode1Click();
    EXPECT_EQ(take_boxes(), QStringList{"Error! Select a Node"});
    EXPECT_FALSE(e.PasteNode1->isEnabled());
    select(node(0)->child(0)); // a variable copies its whole node
    e.CopyNode1Click();
    EXPECT_TRUE(e.PasteNode1->isEnabled());

    // The offered address is the copy's own: refused; out of range: refused; 6 is free.
    answer_new_id({"5", "256", "6"});
    e.PasteNode1Click();
    // The dialog's message for a used address ends with a space while the node form's does not, so
    // this comparison also shows which of the two checks refused it.
    EXPECT_EQ(take_boxes(),
              (QStringList{"Error!! ID Node is already used ",
                           "Error!! Primary ID Node M-Bus must be between 0 and 255"}));
    EXPECT_EQ(captions(), (QStringList{"ID 5 - A", "  VAR - E", "ID 6 - A", "  VAR - E"}));
    ASSERT_EQ(e.Nodi_List.size(), 2u);
    // The expected node is the original with a single field changed, so the comparison covers the
    // flags and the variables that must be copied along with it.
    project::TNodo expected = e.Nodi_List[0];
    expected.Node_ID_Primary = 6;
    EXPECT_EQ(e.Nodi_List[1], expected);
    EXPECT_TRUE(e.Is_Change);

    // Cancel pastes nothing.
    answer_new_id({});
    // An empty list of addresses makes the helper press Cancel at once.
    e.PasteNode1Click();
    EXPECT_EQ(e.Nodi_List.size(), 2u);
}

TEST_F(Network_Editor, PastedWirelessNodeTakesTheDialogsAddress) {
    TFMeter_Bus& e = show(5);
    e.CB_MBus_Type->setCurrentIndex(0);
    e.E_New_Node_Desc->setText("Radio");
    e.E_wMBus_ManID->setText("1");
    e.E_wMBus_Add->setText("0x10");
    e.E_wMBus_Ver->setText("1");
    e.E_wMBus_DevType->setText("1");
    e.btn_Add_Node->click();
    select(node(0));
    e.CopyNode1Click();
    // A wireless address may be shared, but not wider than 32 bits.
    answer_new_id({"0x100000000", "0x10"});
    e.PasteNode1Click();
    EXPECT_EQ(take_boxes(),
              QStringList{"Error!! wM-Bus Address must be between 0x00000000 and 0xFFFFFFFF"});
    EXPECT_EQ(captions(), (QStringList{"wM-Bus Node - Address 00000010 - Radio",
                                       "wM-Bus Node - Address 00000010 - Radio"}));
}

TEST_F(Network_Editor, DeleteAllEmptiesTheNetwork) {
    TFMeter_Bus& e = show(1);
    services.boxes.answer(Box_Answer::Yes);
    // With nothing selected, delete asks about the whole network. The question comes even when the
    // network is empty, so an answer is needed, but the change flag stays off.
    e.btn_Delete_ItemClick(); // an empty network stays unchanged
    EXPECT_FALSE(e.Is_Change);
    editor.reset();

    TFMeter_Bus& full = show(1, one_node);
    // Selecting the root also means the whole network, and this time there is a node to remove.
    select(full.NODE_ORIG);
    services.boxes.answer(Box_Answer::Yes);
    full.btn_Delete_ItemClick();
    EXPECT_EQ(take_boxes(), (QStringList{"Are you sure to want to cancel all Nodes?",
                                         "Are you sure to want to cancel all Nodes?"}));
    EXPECT_TRUE(full.Nodi_List.empty());
    EXPECT_EQ(captions(), QStringList{});
    // The root item has to survive, because nodes added later hang below it.
    EXPECT_EQ(full.TW->topLevelItem(0)->text(0), QStringLiteral("M-Bus Network"));
    EXPECT_TRUE(full.Is_Change);
}

TEST_F(Network_Editor, ImportsOnlyAFileThatReads) {
    const QByteArray other =
        "<M-Bus_Network><Nodo Descrizione=\"B\" ID_Primary=\"8\"/></M-Bus_Network>";
    ASSERT_TRUE(write_file(path("good.xml"), other));
    // The root element is not closed, so the reader must refuse the file after the user has
    // already agreed to the import.
    ASSERT_TRUE(write_file(path("bad.xml"), "<M-Bus_Network><Nodo ID_Primary=\"8\"/>"));
    TFMeter_Bus& e = show(6, one_node);

    services.file_dialogs.answer(path("bad.xml"));
    services.boxes.answer(Box_Answer::Yes);
    e.Btn_ImportNet->click();
    // Two boxes in this order: first the question about overwriting, then the error naming the
    // imported file. A refusal after Yes must leave both the project's file and the tree
    // untouched.
    QStringList boxes = take_boxes();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0],
              QStringLiteral("Do you really want to overwrite the existing M-Bus Network?"));
    EXPECT_TRUE(boxes[1].contains(path("bad.xml"))) << boxes[1].toStdString();
    EXPECT_EQ(read_file(mbus()), one_node);
    EXPECT_EQ(captions(), (QStringList{"ID 5 - A", "  VAR - E"}));

    // No keeps the network; Yes takes the good file.
    services.file_dialogs.answer(path("good.xml"));
    services.boxes.answer(Box_Answer::No);
    e.Btn_ImportNet->click();
    EXPECT_EQ(read_file(mbus()), one_node);
    // A node is added first so that the change flag is on when the import starts. Otherwise the
    // flag checked below would be off whether the import cleared it or not.
    e.E_New_Node_ID_Pri->setText("9");
    e.btn_Add_Node->click();
    services.file_dialogs.answer(path("good.xml"));
    services.boxes.answer(Box_Answer::Yes);
    e.Btn_ImportNet->click();
    EXPECT_EQ(captions(), QStringList{"ID 8 - B"});
    // An import writes the project's network file at once, without OK, so nothing remains unsaved
    // and the flag is off.
    EXPECT_FALSE(e.Is_Change);
    EXPECT_TRUE(read_file(mbus()).contains("Descrizione=\"B\""));
}

// The pointer's override cursor now, if any.
std::optional<Qt::CursorShape> override_cursor() {
    // Qt gives a null pointer when no override cursor is set; that becomes an empty optional,
    // which the tests compare with as idle.
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? std::optional(cursor->shape()) : std::nullopt;
}

// Reading a network and filling the tree show the wait cursor; it is gone when the window
// shows the network, and before a box says why a file was refused.
TEST_F(Network_Editor, ShowsTheWaitCursorWhileItReadsTheNetwork) {
    TFMeter_Bus& e = show(6);
    // The first showing is closed before the recording starts, so just the fillings made below are
    // recorded.
    e.Btn_Cancel->click();
    ASSERT_FALSE(e.isVisible());
    std::vector<std::optional<Qt::CursorShape>> while_filled;
    // The cursor is sampled at the moment rows enter the tree, as this is over before the showing
    // returns. The expected list has one entry, so a filling must insert its rows below the root
    // in one go.
    QObject::connect(e.TW->model(), &QAbstractItemModel::rowsInserted,
                     [&] { while_filled.push_back(override_cursor()); });
    std::vector<std::optional<Qt::CursorShape>> at_boxes;
    // This runs when a box is shown, the moment at which a wait cursor left on would be seen by
    // the user.
    services.boxes.on_shown = [&](const test_support::Shown_Box&) {
        at_boxes.push_back(override_cursor());
    };
    const std::vector<std::optional<Qt::CursorShape>> busy{Qt::WaitCursor};
    const std::vector<std::optional<Qt::CursorShape>> idle{std::nullopt};

    ASSERT_TRUE(write_file(mbus(), one_node));
    e.Show_Meter_Bus(path("ParGen.xml"), mbus(), dir.path());
    EXPECT_EQ(captions(), (QStringList{"ID 5 - A", "  VAR - E"}));
    EXPECT_EQ(while_filled, busy);
    EXPECT_EQ(override_cursor(), std::nullopt);
    e.Btn_Cancel->click();

    // One file is cut off in the middle of an element; the other is well formed, but its node has
    // no Descrizione. Both are refused with a single box.
    for (const QByteArray& refused :
         {QByteArray("<M-Bus_Network><Nodo"), QByteArray("<M-Bus_Network><Nodo ID_Primary=\"5\"/>"
                                                         "</M-Bus_Network>")}) {
        SCOPED_TRACE(refused.toStdString());
        // The records are cleared for each file, because the comparisons expect exactly one entry.
        while_filled.clear();
        at_boxes.clear();
        ASSERT_TRUE(write_file(mbus(), refused));
        e.Show_Meter_Bus(path("ParGen.xml"), mbus(), dir.path());
        EXPECT_EQ(take_boxes().size(), 1);
        // A refused file still fills the tree once, and that too happens under the wait cursor.
        EXPECT_EQ(while_filled, busy);
        EXPECT_EQ(at_boxes, idle);
        EXPECT_EQ(override_cursor(), std::nullopt);
        e.Btn_Cancel->click();
    }

    // An import refused: the question before it and the error after it come without it.
    ASSERT_TRUE(write_file(mbus(), one_node));
    e.Show_Meter_Bus(path("ParGen.xml"), mbus(), dir.path());
    ASSERT_TRUE(write_file(path("bad.xml"), "<M-Bus_Network><Nodo ID_Primary=\"8\"/>"));
    at_boxes.clear();
    services.file_dialogs.answer(path("bad.xml"));
    services.boxes.answer(Box_Answer::Yes);
    e.Btn_ImportNet->click();
    EXPECT_EQ(take_boxes().size(), 2);
    // Two samples, one for the question and one for the error, both without an override cursor.
    EXPECT_EQ(at_boxes, (std::vector<std::optional<Qt::CursorShape>>{std::nullopt, std::nullopt}));
    EXPECT_EQ(override_cursor(), std::nullopt);
    EXPECT_EQ(captions(), (QStringList{"ID 5 - A", "  VAR - E"}));
}

TEST_F(Network_Editor, ExportsTheAddressMap) {
    TFMeter_Bus& e = show(6, one_node);
    // The name is given without an extension, and the file appears as map.csv: the export adds the
    // ending.
    services.file_dialogs.answer(path("map"));
    e.Btn_Export_Map->click();
    EXPECT_EQ(take_boxes(), QStringList{});
    // Each position is the previous position plus the previous length: 0 + 1 = 1, 1 + 4 = 5, 5 + 4
    // = 9. The last row ends at 9 + 1 = 10, the bytes used by this network. A scale byte has its
    // own row after its variable, and lines end with a carriage return and a line feed.
    EXPECT_EQ(read_file(path("map.csv")),
              "ID Node; Node Description; Variable Description; Position; Length;\r\n"
              "5; A; Node State; 0; 1;\r\n"
              "5; A; Identification Number; 1; 4;\r\n"
              "5; A; E; 5; 4;\r\n"
              "5; A; Scale - E; 9; 1;\r\n");
    services.file_dialogs.cancel();
    e.Btn_Export_Map->click();
    // A cancelled dialog gives no name, and the ending must not be added to nothing.
    EXPECT_FALSE(QFileInfo::exists(path(".csv")));
}

TEST_F(Network_Editor, UnreadableNetworkIsKeptAsideBeforeItIsReplaced) {
    TFMeter_Bus& e = show(6, "<M-Bus_Network><Nodo");
    QStringList boxes = take_boxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(mbus()));
    EXPECT_EQ(captions(), QStringList{});
    // After a file that could not be read, OK would replace content the user has not seen, so it
    // asks first. No leaves the file and the window as they are.
    services.boxes.answer(Box_Answer::No);
    e.Btn_OK->click();
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(read_file(mbus()), "<M-Bus_Network><Nodo");
    services.boxes.answer(Box_Answer::Yes);
    e.Btn_OK->click();
    EXPECT_FALSE(e.isVisible());
    // After Yes the unread bytes are found unchanged under the added ending .bad, so they can
    // still be repaired by hand.
    EXPECT_EQ(read_file(path("M_Bus.xml.bad")), "<M-Bus_Network><Nodo");
}

TEST_F(Network_Editor, AfterARefusedNetworkTheFormsShowNothingOfThePreviousOne) {
    TFMeter_Bus& e = show(6, one_node);
    // Selecting the variable fills both forms, its node's and its own, so there is old content in
    // each that could be left over.
    select(node(0)->child(0));
    ASSERT_EQ(e.E_New_Node_Desc->text(), QStringLiteral("A"));
    ASSERT_EQ(e.E_New_Var_Desc->text(), QStringLiteral("E"));
    e.Btn_Cancel->click();
    ASSERT_FALSE(e.isVisible());

    // A question mark is no number, so the whole network is refused, although its description
    // could be read.
    ASSERT_TRUE(write_file(mbus(), "<M-Bus_Network><Nodo Descrizione=\"B\" ID_Primary=\"?\"/>"
                                   "</M-Bus_Network>"));
    e.Show_Meter_Bus(path("ParGen.xml"), mbus(), dir.path());
    EXPECT_EQ(take_boxes().size(), 1);
    EXPECT_EQ(captions(), QStringList{});
    // A new window's node and variable.
    EXPECT_EQ(e.E_New_Node_Desc->text(), QString());
    // Both addresses go back to 1, the value of a new window, and not to an empty text, which
    // would be refused as no number when a node is added.
    EXPECT_EQ(e.E_New_Node_ID_Pri->text(), QStringLiteral("1"));
    EXPECT_EQ(e.E_New_Node_ID_Sec->text(), QStringLiteral("1"));
    EXPECT_FALSE(e.CB_Node_State->isChecked());
    EXPECT_FALSE(e.CB_Ident_Num->isChecked());
    EXPECT_EQ(e.E_New_Var_Desc->text(), QString());
    EXPECT_FALSE(e.CB_Scale->isChecked());
    EXPECT_EQ(e.CB_Var_Dim->currentIndex(), 0);
    // The selection is gone as well: the button adds instead of modifying a node that is no longer
    // there.
    EXPECT_EQ(e.btn_Add_Node->text(), QStringLiteral("ADD NODE"));
}

TEST_F(Network_Editor, AVifTextTheCompileRefusesIsNotTaken) {
    TFMeter_Bus& e = show(6, one_node);
    select(node(0));
    e.E_New_Var_Desc->setText("Unit");
    e.CB_Var_ToD->setCurrentIndex(21);
    // The euro sign is U+20AC, above the U+00FF that still fits in one byte.
    e.E_VIF_ASCII->setText(QString::fromUtf16(u"\u20AC/kWh"));
    e.btn_Add_Var->click();
    EXPECT_EQ(take_boxes(),
              QStringList{"Error!! VIF ASCII String holds U+20AC, a character the converter cannot "
                          "keep: it keeps one byte per character, U+0000 to U+00FF"});
    EXPECT_EQ(captions(), (QStringList{"ID 5 - A", "  VAR - E"}));
    // A refused variable is no change, so Cancel would not ask.
    EXPECT_FALSE(e.Is_Change);
    // The escape takes exactly four digits, so this is the degree sign U+00B0 followed by the
    // letter C. U+00B0 lies outside ASCII but fits in one byte, so it is accepted.
    e.E_VIF_ASCII->setText(QString::fromUtf16(u"\u00B0C"));
    e.btn_Add_Var->click();
    EXPECT_EQ(take_boxes(), QStringList{});
    EXPECT_EQ(captions(), (QStringList{"ID 5 - A", "  VAR - E", "  VAR - Unit"}));
}

// The system's own texts are in the language table from 2000 on, and a language file
// translates them as every other text: a refusal names the field by the label the window
// shows, in the file's words, and words the file does not set stay built-in English; the
// system's cause of a failed save is translated too.
TEST_F(Network_Editor, OwnMessagesAreShownInTheWordsOfTheLanguageFile) {
    // The budget of 496 leaves ample room, so the failed save below can have no other cause than
    // the file's permissions.
    TFMeter_Bus& e = show(2, one_node, "<Par_Gen><Eth_NumByte_OUT>496</Eth_NumByte_OUT></Par_Gen>");
    const QString language = path("Deutsch.lng");
    ASSERT_TRUE(write_file(language,
                           "STR526 = VIF-ASCII-Text\r\n"
                           "STR2748 = hat %1 Zeichen; der Umsetzer nimmt hoechstens %2\r\n"
                           "STR2000 = Datei %1\r\n"
                           "STR2306 = Zugriff verweigert\r\n"));
    // The result is false when the file was read, hence ASSERT_FALSE.
    ASSERT_FALSE(shell::Read_Lang_File(state->Lang, language));
    // The window was already open, so its texts have to be set again from the changed table.
    e.Set_Lang();
    EXPECT_EQ(e.L_Var[2]->text(), QStringLiteral("VIF-ASCII-Text"));

    select(node(0));
    e.E_New_Var_Desc->setText("Unit");
    e.CB_Var_ToD->setCurrentIndex(21);
    // 300 characters are over the limit of 255. The two numbers take the places of %1 and %2 in
    // the translated text.
    e.E_VIF_ASCII->setText(QString(300, u'a'));
    e.btn_Add_Var->click();
    EXPECT_EQ(take_boxes(), QStringList{"Error!! VIF-ASCII-Text hat 300 Zeichen; der Umsetzer "
                                        "nimmt hoechstens 255"});
    e.E_VIF_ASCII->setText(QString::fromUtf16(u"\u20AC"));
    e.btn_Add_Var->click();
    // The file holds no text for this refusal, so the sentence stays English, while the field's
    // name inside it is the translated label.
    EXPECT_EQ(take_boxes(),
              QStringList{"Error!! VIF-ASCII-Text holds U+20AC, a character the converter cannot "
                          "keep: it keeps one byte per character, U+0000 to U+00FF"});

    e.E_VIF_ASCII->setText(QStringLiteral("kWh"));
    e.btn_Add_Var->click();
    // The project's file is made read-only while the folder stays as it was, so saving must
    // respect the file's own permission.
    ASSERT_TRUE(QFile::setPermissions(mbus(), QFile::ReadOwner | QFile::ReadGroup));
    e.Btn_OK->click();
    // Three sources meet in one box: the place and the cause come from the language file, the
    // closing advice is built-in English, because the file does not set it.
    EXPECT_EQ(take_boxes(),
              QStringList{"Datei " + mbus() + ": Zugriff verweigert\n\n" + nothing_saved_at_ok});
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(read_file(mbus()), one_node);
}

// A project copied from a file system that ignores letter case.
TEST_F(Network_Editor, ReadsANetworkUnderAnotherCaseAndSavesItUnderItsOwnName) {
    // The file is written under the other name before the showing, which is given no network and
    // so adds no second file.
    ASSERT_TRUE(write_file(path("M_BUS.XML"), one_node));
    TFMeter_Bus& e = show(6);
    EXPECT_EQ(take_boxes(), QStringList{});
    EXPECT_EQ(captions(), (QStringList{"ID 5 - A", "  VAR - E"}));
    e.Btn_OK->click();
    EXPECT_EQ(take_boxes(), QStringList{});
    EXPECT_FALSE(e.isVisible());
    // Hidden files are listed too: neither the old name nor a temporary file from saving may be
    // left beside the one network file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"M_Bus.xml"});
    // A new showing finds the saved file under its own name, which proves that the content went
    // along with the rename.
    show(6);
    EXPECT_EQ(captions(), (QStringList{"ID 5 - A", "  VAR - E"}));
}

TEST_F(Network_Editor, TwoNetworksUnderOtherCasesAreRefusedNamingBoth) {
    ASSERT_TRUE(write_file(path("M_BUS.XML"), one_node));
    ASSERT_TRUE(write_file(path("m_bus.xml"), "<M-Bus_Network/>"));
    // Neither of the two files has the exact name the project uses, so there is no ground to
    // prefer one; the message names both.
    const QString refusal = "File " + mbus() +
                            ": the project holds M_BUS.XML and m_bus.xml, whose names differ from "
                            "it only in letter case; keep one of them";
    TFMeter_Bus& e = show(6);
    const QStringList shown = take_boxes();
    ASSERT_EQ(shown.size(), 1);
    // The comparison stops after a line break because more text follows the refusal in this box;
    // the box at OK is compared in full below.
    EXPECT_TRUE(shown[0].startsWith(refusal + "\n")) << shown[0].toStdString();
    EXPECT_EQ(captions(), QStringList{});
    // Saving would drop one of them: refused too, and the window stays open. The editor
    // asks first, as for any file it could not read.
    services.boxes.answer(Box_Answer::Yes);
    e.Btn_OK->click();
    const QStringList boxes = take_boxes();
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_EQ(boxes.back(), refusal + "\n\n" + nothing_saved_at_ok);
    EXPECT_TRUE(e.isVisible());
    // Both files must still be there with their old bytes and no new one beside them: the refusal
    // comes before anything is written or renamed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"M_BUS.XML", "m_bus.xml"}));
    EXPECT_EQ(read_file(path("M_BUS.XML")), one_node);
    EXPECT_EQ(read_file(path("m_bus.xml")), "<M-Bus_Network/>");
}

TEST_F(Network_Editor, ReadOnlyNetworkIsNotReplaced) {
    TFMeter_Bus& e = show(6, one_node);
    ASSERT_TRUE(QFile::setPermissions(mbus(), QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                  QFileDevice::ReadOther));
    // A new node gives the window something unsaved. Its description is left empty, which the
    // editor accepts.
    e.E_New_Node_ID_Pri->setText("9");
    e.btn_Add_Node->click();
    e.Btn_OK->click();
    EXPECT_EQ(take_boxes(),
              QStringList{"File " + mbus() + ": Permission denied\n\n" + nothing_saved_at_ok});
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(read_file(mbus()), one_node);
    // Node A, variable E and the new node: the window still holds the unsaved work after the
    // failure, so the user can mend the cause and press OK again.
    EXPECT_EQ(captions().size(), 3);
}

// Every word of the box comes from the language table: the file's place, the system's
// cause, what did not happen and what the user can do. Under a language that puts a prefix
// before each text, each of these pieces shows it.
TEST_F(Network_Editor, ASaveThatFailsSaysInTheTablesWordsWhatWasNotDoneAndWhatToDo) {
    TFMeter_Bus& e = show(6, one_node);
    const QString language = path("Prefixed.lng");
    // The language file lies in the project folder, but as it is not an XML file the editor reads,
    // it does not disturb the network.
    ASSERT_TRUE(write_file(language, test_support::prefixed_language()));
    ASSERT_FALSE(shell::Read_Lang_File(state->Lang, language));
    e.Set_Lang();
    ASSERT_TRUE(QFile::setPermissions(mbus(), QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                  QFileDevice::ReadOther));
    e.E_New_Node_ID_Pri->setText("9");
    e.btn_Add_Node->click();
    e.Btn_OK->click();
    using test_support::prefixed;
    // The path stays outside the prefixes, since it is data and not a text of the table. A piece
    // written directly into the code would lack its prefix and fail here.
    EXPECT_EQ(take_boxes(),
              QStringList{prefixed("File ") + mbus() + ": " + prefixed("Permission denied") +
                          "\n\n" + prefixed(nothing_saved_at_ok)});
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(read_file(mbus()), one_node);
}

// Communication parameters that cannot be read: the box says what the bytes used are
// compared with instead, and how to have the file's number again.
TEST_F(Network_Editor, UnreadableParametersSayWhatTheBytesUsedAreComparedWith) {
    // The parameter file breaks off inside the element that holds the budget, so the 4 in it must
    // not be used.
    show(2, one_node, "<Par_Gen><Eth_NumByte_OUT>4");
    const QStringList boxes = take_boxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("File " + path("ParGen.xml"))) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].endsWith(
        "\n\nThe bytes used are compared with the default number of bytes of the converter "
        "type, not the file's. Make the file readable for you, or correct it in Set "
        "Communication, and open this window again."))
        << boxes[0].toStdString();
    // The network is in another file and still loads: one node and one variable.
    EXPECT_EQ(captions().size(), 2);
}

TEST_F(Network_Editor, NumberAttributeThatIsNoNumberIsRefusedAndTheFileKept) {
    // The first node's x1F is a number, while the second node's 1F has no prefix and is none. The
    // message must therefore name Nodo 2, counted from 1.
    const QByteArray file = "<M-Bus_Network><Nodo Descrizione=\"A\" ID_Primary=\"x1F\"/>"
                            "<Nodo Descrizione=\"B\" ID_Primary=\"1F\"/></M-Bus_Network>";
    TFMeter_Bus& e = show(3, file);
    QStringList boxes = take_boxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(mbus())) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains("element Nodo 2, attribute ID_Primary"))
        << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains("\"1F\" is not a number")) << boxes[0].toStdString();
    // The first node was readable but is not shown either: a network is taken whole or not at all.
    EXPECT_EQ(captions(), QStringList{});
    services.boxes.answer(Box_Answer::No);
    e.Btn_OK->click();
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(read_file(mbus()), file);
    // Setting the file aside belongs to the replacement, so after No there is no .bad file.
    EXPECT_FALSE(QFileInfo::exists(path("M_Bus.xml.bad")));
}

TEST_F(Network_Editor, AddressAfterAnXPrefixIsReadAsHexadecimal) {
    show(3, "<M-Bus_Network><Nodo Descrizione=\"A\" ID_Primary=\"x1F\"/></M-Bus_Network>");
    EXPECT_EQ(take_boxes(), QStringList{});
    // x1F is 1 * 16 + 15 = 31, and the caption shows a primary address in decimal.
    EXPECT_EQ(captions(), QStringList{"ID 31 - A"});
}

// One row of the variable checks. The dimension is an index into the list of sizes; length, tariff
// and position are texts, as a user would type them.
struct Var_Case {
    const char* name;
    int dimension;
    const char* length;
    const char* tariff;
    const char* position;
    const char* message; // nullptr: the variable is added
};

// clang-format off
const Var_Case var_cases[] = {
    {"good",               0, "0",   "0",        "1",   nullptr},
    {"tariff 20 bits",     0, "0",   "0xFFFFF",  "1",   nullptr},
    {"tariff 21 bits",     0, "0",   "0x100000", "1",   "Error!! Tariff must be between 0x00000 and 0xFFFFF "},
    {"length unchecked",   2, "192", "0",        "1",   nullptr},
    {"length too long",    7, "192", "0",        "1",   "Error!! Length (Variable Len) must be between 0 and 191 "},
    {"length 191",         7, "191", "0",        "1",   nullptr},
    {"position 0",         0, "0",   "0",        "0",   "Error!! Variable position must be between 1 and 100 "},
    {"position 101",       0, "0",   "0",        "101", "Error!! Variable position must be between 1 and 100 "},
    {"position 100",       0, "0",   "0",        "100", nullptr},
};
// clang-format on

TEST_F(Network_Editor, VariableChecks) {
    TFMeter_Bus& e = show(1, one_node);
    select(node(0));
    // One editor serves all rows. The node stays selected after an addition, so each press adds
    // again, and accepted variables pile up; that is why the size is taken anew for each row.
    for (const Var_Case& c : var_cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = e.Nodi_List[0].Var_List.size();
        e.E_New_Var_Desc->setText(c.name);
        e.CB_Var_Dim->setCurrentIndex(c.dimension);
        // The length can be edited just at index 7, the variable length. So 192 passes at index 2
        // and is refused at index 7, where 191 is the largest.
        EXPECT_EQ(e.E_Length->isEnabled(), c.dimension == 7);
        e.E_Length->setText(c.length);
        // The largest tariff is 0xFFFFF, which is 20 bits; 0x100000 is the next number and needs
        // 21.
        e.E_Tariff->setText(c.tariff);
        e.E_Position->setText(c.position);
        e.btn_Add_Var->click();
        if (c.message) {
            EXPECT_EQ(take_boxes(), QStringList{c.message});
            EXPECT_EQ(e.Nodi_List[0].Var_List.size(), before);
        } else {
            EXPECT_EQ(take_boxes(), QStringList{});
            ASSERT_EQ(e.Nodi_List[0].Var_List.size(), before + 1);
            // The new variable goes to the end, so its index is the old size.
            EXPECT_EQ(node(0)->child(static_cast<int>(before))->text(0),
                      QStringLiteral("VAR - ") + c.name);
        }
    }
}

TEST_F(Network_Editor, RightClickKeepsTheSelection) {
    TFMeter_Bus& e = show(6, one_node);
    select(node(0));
    QWidget* viewport = e.TW->viewport();
    const QPoint variable = e.TW->visualItemRect(node(0)->child(0)).center();
    // Press and release are sent separately, because a tree would by default select an item at the
    // press. The right click lands on the variable while its node is selected.
    QTest::mousePress(viewport, Qt::RightButton, {}, variable);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, variable);
    EXPECT_EQ(e.TW->currentItem(), node(0));
    EXPECT_EQ(e.Selection.IND_NODO, 0);
    // An index of -1 means that no variable is selected, just the node at index 0.
    EXPECT_EQ(e.Selection.IND_VAR, -1);
}

TEST_F(Network_Editor, NewNodeIdDialogShowsTheAddressItAsks) {
    // The showing is needed because it makes the dialog; the editor itself plays no part here.
    show(5);
    for (const int form_type : {1, 2}) {
        SCOPED_TRACE(form_type);
        project::New_Node_ID_Form form;
        form.Form_Type = form_type;
        dialog->set_form(form);
        dialog->show();
        // Form type 1 shows the wired controls and type 2 the wireless ones. Both groups are
        // checked for both types, so a control left over from the previous form is noticed.
        EXPECT_EQ(dialog->RB_ID_Primary->isVisible(), form_type == 1);
        EXPECT_EQ(dialog->E_New_Node_ID_Sec->isVisible(), form_type == 1);
        EXPECT_EQ(dialog->E_wMBus_Add->isVisible(), form_type == 2);
        EXPECT_EQ(dialog->L_wMBus_Add->isVisible(), form_type == 2);
        dialog->hide();
    }
}

TEST_F(Network_Editor, WideListsOpenAlignedToTheirCombosRightEdge) {
    TFMeter_Bus& e = show(6);
    // The combos are on this page, and a popup can be placed against them just while the page is
    // shown.
    e.PageControl1->setCurrentWidget(e.TS_Variables);
    for (QComboBox* combo : {e.CB_Var_ToD, e.CB_VIFE}) {
        SCOPED_TRACE(combo->objectName().toStdString());
        combo->showPopup();
        // The list is a top-level window of its own, reached through the view inside it, so its
        // geometry is in screen coordinates and the combo's edge has to be mapped to them.
        QWidget* list = combo->view()->window();
        ASSERT_TRUE(list->isVisible());
        // The VIFE texts need more than the combo, so its list is moved left to line up.
        if (combo == e.CB_VIFE) {
            EXPECT_GT(list->width(), combo->width());
        }
        // QRect::right() is the last pixel inside, x + width - 1, hence the - 1 on the combo's
        // side. A combo at x 100 with width 80 ends at 179.
        EXPECT_EQ(list->geometry().right(), combo->mapToGlobal(QPoint(combo->width() - 1, 0)).x());
        combo->hidePopup();
    }
}

// A wired node of a wireless type carrying the fields its hidden wireless panel holds.
const QByteArray wired_node_with_key =
    R"(<M-Bus_Network><Nodo Descrizione="Wired" ID_Primary="5" ID_Secondary="1" MBus_Type="1" )"
    R"(wMBus_ManID="0x2C2D" wMBus_Add="305419896" wMBus_Ver="7" wMBus_DevType="4" )"
    R"(wMBus_En_Key="1" wMBus_Key_1="0x10" wMBus_Key_2="$20" wMBus_Key_3="255" wMBus_Key_4="0" )"
    R"(wMBus_Key_5="5" wMBus_Key_6="6" wMBus_Key_7="7" wMBus_Key_8="8" wMBus_Key_9="9" )"
    R"(wMBus_Key_10="10" wMBus_Key_11="11" wMBus_Key_12="12" wMBus_Key_13="13" )"
    R"(wMBus_Key_14="14" wMBus_Key_15="15" wMBus_Key_16="16" wMBus_RSSI="1"/></M-Bus_Network>)";
// The same fields as the saved file must hold them, in written order.
const QByteArray kept_wireless_fields =
    R"(MBus_Type="1" wMBus_ManID="0x2C2D" wMBus_Add="305419896" wMBus_Ver="7" )"
    R"(wMBus_DevType="4" wMBus_En_Key="1" wMBus_Key_1="0x10" wMBus_Key_2="$20" )"
    R"(wMBus_Key_3="255" wMBus_Key_4="0" wMBus_Key_5="5" wMBus_Key_6="6" wMBus_Key_7="7" )"
    R"(wMBus_Key_8="8" wMBus_Key_9="9" wMBus_Key_10="10" wMBus_Key_11="11" wMBus_Key_12="12" )"
    R"(wMBus_Key_13="13" wMBus_Key_14="14" wMBus_Key_15="15" wMBus_Key_16="16" wMBus_RSSI="1"/>)";

// The key bytes are written in several notations, such as 0x10, $20 and 255, and the address in
// decimal. They must return letter for letter, so they have to be kept as texts and not turned
// into numbers and back.
TEST_F(Network_Editor, WiredNodeKeepsItsHiddenWirelessFieldsThroughShowModifyAndOk) {
    for (const int type : {4, 5}) {
        SCOPED_TRACE("type " + std::to_string(type));
        // Shown, selected and saved as it is.
        TFMeter_Bus& e = show(type, wired_node_with_key);
        // Selecting loads the node into the form, hidden panel included, which could already alter
        // it before saving.
        select(node(0));
        EXPECT_FALSE(e.P_wMBus_Node->isVisible());
        e.Btn_OK->click();
        ASSERT_FALSE(e.isVisible());
        EXPECT_TRUE(read_file(mbus()).contains(kept_wireless_fields))
            << read_file(mbus()).toStdString();

        // Modified: the description changes, the hidden fields stay.
        e.Show_Meter_Bus(path("ParGen.xml"), mbus(), dir.path());
        select(node(0));
        e.E_New_Node_Desc->setText("Wired meter");
        // Modifying takes the node from the form again. The hidden wireless edits must therefore
        // hold this node's values, or the button would overwrite them.
        e.btn_Add_Node->click();
        EXPECT_EQ(take_boxes(), QStringList{});
        e.Btn_OK->click();
        ASSERT_FALSE(e.isVisible());
        const QByteArray saved = read_file(mbus());
        EXPECT_TRUE(saved.contains(R"(Descrizione="Wired meter")"));
        EXPECT_TRUE(saved.contains(kept_wireless_fields)) << saved.toStdString();
        editor.reset();
    }
}

TEST_F(Network_Editor, AnAddressEditHoldingNoNumberChangesNothing) {
    TFMeter_Bus& e = show(3, one_node);
    // A full copy of the list, so that the comparisons below also notice a changed field and not
    // just a changed number of nodes.
    const project::Node_List before = e.Nodi_List;
    // Adding with the primary address chosen and no number in the secondary edit.
    e.E_New_Node_Desc->setText("B");
    e.E_New_Node_ID_Pri->setText("6");
    // A node keeps both of its addresses, so the edit that is not chosen must hold a number too.
    // The refusal quotes what was typed.
    e.E_New_Node_ID_Sec->setText("abc");
    e.btn_Add_Node->click();
    EXPECT_EQ(take_boxes(), QStringList{"Error!! Secondary ID Node \"abc\" is not a number"});
    EXPECT_EQ(e.Nodi_List, before);
    EXPECT_FALSE(e.Is_Change);

    // Modifying with the secondary address chosen and an empty primary edit.
    select(node(0));
    e.RB_ID_Secondary->setChecked(true);
    e.E_New_Node_ID_Sec->setText("12345678");
    // An empty edit counts as no number; it is not taken as 0.
    e.E_New_Node_ID_Pri->setText("");
    e.btn_Add_Node->click();
    EXPECT_EQ(take_boxes(), QStringList{"Error!! Primary ID Node \"\" is not a number"});
    EXPECT_EQ(e.Nodi_List, before);
    EXPECT_EQ(captions(), (QStringList{"ID 5 - A", "  VAR - E"}));
    EXPECT_FALSE(e.Is_Change);
    editor.reset();

    // A wireless node keeps the hidden wired addresses too.
    TFMeter_Bus& w = show(5);
    ASSERT_EQ(w.Nodi_List.size(), 1u); // the file of the type 3 project, read as type 5
    w.CB_MBus_Type->setCurrentIndex(0);
    w.E_wMBus_ManID->setText("1");
    w.E_wMBus_Add->setText("2");
    w.E_wMBus_Ver->setText("3");
    w.E_wMBus_DevType->setText("4");
    // The primary edit is hidden for a wireless node, but its value is stored with the node. A
    // number out of range such as 999 passes there, while a text that is no number does not.
    w.E_New_Node_ID_Pri->setText("x");
    w.btn_Add_Node->click();
    EXPECT_EQ(take_boxes(), QStringList{"Error!! Primary ID Node \"x\" is not a number"});
    EXPECT_EQ(w.Nodi_List.size(), 1u);
    EXPECT_FALSE(w.Is_Change);
}

TEST_F(Network_Editor, PasteWithNoNumberInTheAddressNotChosenPastesNothing) {
    TFMeter_Bus& e = show(6, one_node);
    select(node(0));
    e.CopyNode1Click();
    // The shared helper fills just the chosen edit, so this test sets both by itself.
    QTimer::singleShot(0, dialog.get(), [this] {
        dialog->E_New_Node_ID_Pri->setText("6");
        dialog->E_New_Node_ID_Sec->setText("zz");
        dialog->Btn_OK->click(); // the chosen primary address is free: the dialog closes
    });
    e.PasteNode1Click();
    // The dialog checks the address that is chosen and closes; the editor finds the other one
    // wrong afterwards and gives up the paste, so the box comes after the dialog is gone.
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(take_boxes(), QStringList{"Error!! Secondary ID Node \"zz\" is not a number"});
    EXPECT_EQ(captions(), (QStringList{"ID 5 - A", "  VAR - E"}));
    EXPECT_EQ(e.Nodi_List.size(), 1u);
    EXPECT_FALSE(e.Is_Change);
}

TEST_F(Network_Editor, PastedWiredNodeMayNotTakeTheWiredAddressAWirelessNodeCarries) {
    // A wireless node carrying the hidden primary address 7, and a wired node at 5.
    const QByteArray network =
        R"(<M-Bus_Network><Nodo Descrizione="Radio" ID_Primary="7" MBus_Type="0" wMBus_Add="9"/>)"
        R"(<Nodo Descrizione="Wire" ID_Primary="5" MBus_Type="1"/></M-Bus_Network>)";
    // Node 0 is the wireless one and node 1 the wired one; the node added next becomes node 2.
    TFMeter_Bus& e = show(5, network);
    // Adding may take it: the wireless node's wired address is hidden.
    e.CB_MBus_Type->setCurrentIndex(1); // M-Bus on wires
    e.E_New_Node_Desc->setText("Added");
    e.E_New_Node_ID_Pri->setText("7");
    e.btn_Add_Node->click();
    EXPECT_EQ(take_boxes(), QStringList{});
    select(node(1));
    e.CopyNode1Click();
    // 7 is refused and the dialog stays open, then 8 is free and closes it.
    answer_new_id({"7", "8"});
    e.PasteNode1Click();
    // 7 is taken twice over now; pasting compares every node.
    EXPECT_EQ(take_boxes(), QStringList{"Error!! ID Node is already used "});
    EXPECT_EQ(captions(), (QStringList{"wM-Bus Node - Address 00000009 - Radio", "ID 5 - Wire",
                                       "ID 7 - Added", "ID 8 - Wire"}));

    // With only the wireless node left at 7, the paste is refused all the same.
    services.boxes.answer(Box_Answer::Yes);
    select(node(2));
    e.btn_Delete_ItemClick();
    // Throws away the delete question, so that the next comparison sees the paste's box alone.
    take_boxes();
    // After the refusal no address is left and the helper cancels. The copied node is still held
    // from before, so it need not be copied again.
    answer_new_id({"7"});
    e.PasteNode1Click();
    EXPECT_EQ(take_boxes(), QStringList{"Error!! ID Node is already used "});
    // Radio at 7, Wire at 5 and its copy at 8; the refused paste added nothing.
    EXPECT_EQ(e.Nodi_List.size(), 3u);
}

TEST_F(Network_Editor, TextsXmlCannotCarryAreRefusedWithTheFieldNamed) {
    TFMeter_Bus& e = show(6, one_node);
    // XML 1.0 allows no U+0001, not even as a character reference. If it were written, the file
    // could not be read at the next showing.
    e.E_New_Node_Desc->setText(QStringLiteral("Pump\u0001"));
    e.E_New_Node_ID_Pri->setText("6");
    e.btn_Add_Node->click();
    EXPECT_EQ(take_boxes(), QStringList{"Error!! Description holds U+0001, a character that an "
                                        "XML file cannot carry"});
    EXPECT_EQ(e.Nodi_List.size(), 1u);

    select(node(0));
    e.E_New_Var_Desc->setText("Volume");
    // U+FFFF is excluded from XML as well. It is also above U+00FF, but the message expected here
    // is the one about XML.
    e.E_VIF_ASCII->setText(QStringLiteral("m3\uFFFF"));
    e.btn_Add_Var->click();
    EXPECT_EQ(take_boxes(), QStringList{"Error!! VIF ASCII String holds U+FFFF, a character that "
                                        "an XML file cannot carry"});
    EXPECT_EQ(e.Nodi_List[0].Var_List.size(), 1u);
    EXPECT_FALSE(e.Is_Change);
}

// A network file of `nodes` wired nodes at primary addresses 0, 1, ..., with
// `variables` variables in all, spread from the first node on.
QByteArray network_file(int nodes, int variables) {
    QByteArray out = "<M-Bus_Network>";
    for (int n = 0; n < nodes; ++n) {
        // Primary addresses repeat after 255, so from node 256 on the type is 1 and the unique
        // secondary address counts. Node 300, for example, has primary 44 and secondary 300.
        out += "<Nodo Descrizione=\"n\" ID_Primary=\"" + QByteArray::number(n % 256) +
               "\" ID_Secondary=\"" + QByteArray::number(n) + "\" Node_ID_Type=\"" +
               (n < 256 ? "0" : "1") + "\">";
        // The remainder goes to the first nodes, one each. With 19999 variables on 20 nodes, 19
        // nodes get 1000 and the last gets 999.
        const int here = variables / nodes + (n < variables % nodes ? 1 : 0);
        for (int v = 0; v < here; ++v)
            out += "<Variabile Desc=\"v\" Type=\"0\" Fun_Field=\"0\" Dim=\"0\"/>";
        out += "</Nodo>";
    }
    return out + "</M-Bus_Network>";
}

// Fails the test, instead of hanging it, when the new node ID dialog opens.
void refuse_the_dialog(project::TFNewIDNode& dialog) {
    // Must be called before the paste that should be refused. If the dialog opened, nobody would
    // answer it and the paste would not return; the timer then closes it from the dialog's own
    // event loop.
    QTimer::singleShot(0, &dialog, [&dialog] {
        if (dialog.isVisible()) {
            ADD_FAILURE() << "the new node ID dialog opened";
            dialog.reject();
        }
    });
}

TEST_F(Network_Editor, NodesStopAtTheLimitTheFileIsReadWith) {
    const QString full = QStringLiteral("Error!! A network holds at most 1000 nodes, and this one "
                                        "has 1000");
    // One node below the limit, so that the next addition reaches it exactly.
    TFMeter_Bus& e = show(3, network_file(999, 0));
    EXPECT_EQ(take_boxes(), QStringList{});
    ASSERT_EQ(e.Nodi_List.size(), 999u);
    // The 1000th node is added.
    e.RB_ID_Secondary->setChecked(true);
    // The file's secondary addresses run from 0 to 998, so 5000 and 5001 are free and the limit
    // alone can refuse them.
    e.E_New_Node_ID_Sec->setText("5000");
    e.btn_Add_Node->click();
    EXPECT_EQ(take_boxes(), QStringList{});
    ASSERT_EQ(e.Nodi_List.size(), 1000u);
    // The 1001st is refused, added or pasted; the dialog is not even shown.
    e.E_New_Node_ID_Sec->setText("5001");
    e.btn_Add_Node->click();
    select(node(0));
    e.CopyNode1Click();
    refuse_the_dialog(*dialog);
    e.PasteNode1Click();
    // The same text twice, once from the button and once from the paste.
    EXPECT_EQ(take_boxes(), (QStringList{full, full}));
    EXPECT_EQ(e.Nodi_List.size(), 1000u);
    EXPECT_EQ(e.NODE_ORIG->childCount(), 1000);
    // Modifying a node of a full network is no adding.
    e.E_New_Node_Desc->setText("first");
    e.btn_Add_Node->click();
    EXPECT_EQ(take_boxes(), QStringList{});
    EXPECT_EQ(e.Nodi_List[0].Description, QStringLiteral("first"));

    // What OK saves, the next showing reads.
    e.Btn_OK->click();
    ASSERT_FALSE(e.isVisible());
    e.Show_Meter_Bus(path("ParGen.xml"), mbus(), dir.path());
    EXPECT_EQ(take_boxes(), QStringList{});
    // The editor and the reader must share the same limit: a network the editor lets the user
    // build and save may not be refused at the next showing.
    EXPECT_EQ(e.Nodi_List.size(), 1000u);
    editor.reset();

    // A file beyond the limit was never the editor's; it is refused when shown.
    TFMeter_Bus& over = show(3, network_file(1001, 0));
    const QStringList boxes = take_boxes();
    ASSERT_EQ(boxes.size(), 1);
    // Here the message comes from reading the file and gives the count found, unlike the refusal
    // of an addition.
    EXPECT_TRUE(boxes[0].contains("1001 nodes, more than the 1000")) << boxes[0].toStdString();
    EXPECT_TRUE(over.Nodi_List.empty());
}

TEST_F(Network_Editor, VariablesStopAtTheLimitTheFileIsReadWith) {
    // The last node starts with 999 variables and gets the 20000th below, which makes 1000 in that
    // node.
    TFMeter_Bus& e = show(1, network_file(20, 19999));
    EXPECT_EQ(take_boxes(), QStringList{});
    select(node(19));
    e.E_New_Var_Desc->setText("last");
    e.btn_Add_Var->click(); // the 20000th
    EXPECT_EQ(take_boxes(), QStringList{});
    // Selecting a variable turns the button to modifying, so the press after the copy passes
    // without a box in a full network.
    select(node(19)->child(0));
    e.CopyVariable1Click();
    e.btn_Add_Var->click(); // modifies: no new variable
    e.PasteVariable1Click();
    select(node(19));
    e.btn_Add_Var->click();
    // The copied node brings its 1000 variables with it, so the paste is refused for 1000 more,
    // although the number of nodes is far from its own limit.
    e.CopyNode1Click();
    refuse_the_dialog(*dialog);
    e.PasteNode1Click();
    const QString full = QStringLiteral("Error!! A network holds at most 20000 variables; this one "
                                        "has 20000, and 1 more would not fit");
    EXPECT_EQ(take_boxes(),
              (QStringList{full, full,
                           "Error!! A network holds at most 20000 variables; this one has 20000, "
                           "and 1000 more would not fit"}));
    // The variables are counted over all nodes, since the limit holds for the network and not for
    // one node.
    int variables = 0;
    for (const project::TNodo& n : e.Nodi_List)
        variables += static_cast<int>(n.Var_List.size());
    EXPECT_EQ(variables, 20000);
    EXPECT_EQ(node(19)->childCount(), 1000);
}

// Runs the editor fixture once for each damaged network of a shared table.
class Network_Lossy_File : public Network_Editor,
                           public ::testing::WithParamInterface<test_support::Lossy_Network> {};

// A network file that is not what the editor reads is refused with its place and cause;
// OK replaces it only after a Yes, and then the file is kept whole beside the new one, so
// what a tolerant reader would have lost survives.
TEST_P(Network_Lossy_File, IsRefusedAndKeptWholeOnlyAfterYes) {
    const test_support::Lossy_Network& n = GetParam();
    const QByteArray bytes = test_support::bytes_of(n.bytes);
    TFMeter_Bus& e = show(6, bytes);
    const QStringList boxes = take_boxes();
    ASSERT_EQ(boxes.size(), 1);
    const QString where = n.line > 0 ? QStringLiteral(", line %1").arg(n.line) : QString();
    EXPECT_TRUE(boxes[0].startsWith("File " + mbus() + where)) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QString::fromUtf8(n.cause))) << boxes[0].toStdString();
    EXPECT_EQ(captions(), QStringList{});

    services.boxes.answer(Box_Answer::No);
    e.Btn_OK->click();
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(read_file(mbus()), bytes);
    // The No must come before the Yes: after the replacement, a copy made too early could no
    // longer be told from the wanted one.
    EXPECT_FALSE(QFileInfo::exists(path("M_Bus.xml.bad")));

    services.boxes.answer(Box_Answer::Yes);
    e.Btn_OK->click();
    EXPECT_FALSE(e.isVisible());
    const QByteArray kept = read_file(path("M_Bus.xml.bad"));
    EXPECT_EQ(kept, bytes);
    // Each row names the piece of its file that matters most; finding it in the copy also shows
    // that the row's own data fits its file.
    EXPECT_TRUE(kept.contains(test_support::bytes_of(n.kept)));
    // Nothing was taken from the refused file, so the new one is an empty network. That is why the
    // old bytes have to be kept.
    EXPECT_TRUE(read_file(mbus()).startsWith("<M-Bus_Network/>"));
}

// Each row becomes a test of its own under the row's name. GoogleTest accepts just letters, digits
// and underscores there, and the names must differ.
INSTANTIATE_TEST_SUITE_P(Network_Editor, Network_Lossy_File,
                         ::testing::ValuesIn(test_support::lossy_networks),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
