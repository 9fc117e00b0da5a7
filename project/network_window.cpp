/*
 * Runs the window that edits a project's M-Bus network: it reads the network file into a list of
 * nodes with their variables, shows them as a tree, and writes the list back when OK is pressed.
 * Nodi_List is the model and the tree mirrors it by position, so a row's index under its parent is
 * also its index in the list, and an edit has to touch both. Selecting a row sets Selection, which
 * fills the forms and decides whether the two form buttons add or modify. Form contents reach the
 * model only after the check functions accept them. The file paths must be set before the window
 * is shown, because showing it triggers the read. Edits stay in memory until OK, while an import
 * replaces the file at once and then reloads.
 */
#include "network_window.h"

#include "platform/file_case.h"
#include "platform/input_block.h"
#include "project/address_map.h"
#include "project/editor_failures.h"
#include "project/network_file.h"
#include "project/new_node_id_dialog.h"
#include "shell/lang_table.h"
#include "shell/widget_texts.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>

namespace project {
namespace {

using platform::Message;

// Text numbers for state_.text, not wording. The first four form two pairs: each form button shows
// the first of its pair while it adds and the second while it modifies.
constexpr int add_node_text = 521;
constexpr int modify_node_text = 522;
constexpr int add_var_text = 539;
constexpr int modify_var_text = 540;
constexpr int delete_all_question = 549;
constexpr int delete_node_question = 550;
constexpr int delete_var_question = 551;
constexpr int exit_question = 557;
constexpr int overwrite_question = 558;
constexpr int bytes_used_text = 559;

// Select_Width_ComboBox: the drop-down list as wide as its widest item needs.
void widen_drop_down(QComboBox* combo, int extra) {
    // Measured in the combo's own font. With a widest item of 200 pixels and extra 30, needed is
    // 242; a combo 250 wide with a 16 pixel scroll bar offers only 234, so the list gets a minimum
    // width of 242, or 258 when it has to scroll.
    const QFontMetrics metrics(combo->font());
    int needed = 0;
    for (int i = 0; i < combo->count(); ++i)
        needed = std::max(needed, metrics.horizontalAdvance(combo->itemText(i)));
    needed += 12 + extra;
    const int scroll_bar = combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (combo->width() - scroll_bar >= needed)
        return;
    // The list scrolls only when it has more items than it may show at once; the bar then takes
    // its width from the text, so it is added on top.
    if (combo->count() > combo->maxVisibleItems())
        needed += scroll_bar;
    combo->view()->setMinimumWidth(needed);
}

void set_checked(QAbstractButton* box, bool on) {
    box->setChecked(on);
}

// A variable's row: "VAR - " and the description, spelled out only when the view asks
// for it, so a large network's tree holds no second copy of every description (it shares
// the model's). A caption set afterwards is kept as given.
class Variable_Item final : public QTreeWidgetItem {
public:
    explicit Variable_Item(const QString& description) : description_(description) {}

    QVariant data(int column, int role) const override {
        // Display and edit text are both built on demand until a caption has been set; other roles
        // and columns go to the base class as usual.
        if (column == 0 && !captioned_ && (role == Qt::DisplayRole || role == Qt::EditRole))
            return variable_caption(description_);
        return QTreeWidgetItem::data(column, role);
    }

    void setData(int column, int role, const QVariant& value) override {
        // setText on the item arrives here with the display role. The flag is set before the base
        // call because that call announces the change, and whoever reads the text in response must
        // already get the new caption. The description is no longer needed from then on and is
        // dropped.
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
            captioned_ = true;
            description_.clear();
        }
        QTreeWidgetItem::setData(column, role, value);
    }

private:
    QString description_;
    bool captioned_ = false;
};

// The node's row takes ownership of the new row, which goes last, so the variable has to be the
// last one in its node's Var_List too.
void add_variable_item(QTreeWidgetItem* node, const QString& description) {
    node->addChild(new Variable_Item(description));
}

} // namespace

// build_form has to come first, since the steps after it use the widgets it makes. The signals are
// connected only after the initial layout, so the handlers do not run during setup; that is why
// show_key is called directly here.
TFMeter_Bus::TFMeter_Bus(shell::Program_State& state, const shell::Window_Services& services,
                         TFNewIDNode& new_node_id, QWidget* parent)
    : QDialog(parent), state_(state), services_(services), new_node_id_(new_node_id) {
    setObjectName(QStringLiteral("TFMeter_Bus"));
    build_form();
    // FormCreate: both clipboards empty, wide lists, the Nodes tab laid out for the type.
    widen_drop_down(CB_Var_ToD, 30);
    widen_drop_down(CB_VIFE, 65);
    // The filter goes on the popup window that holds each list, not on the combo, because
    // eventFilter has to see the popup itself being shown in order to move it.
    for (QComboBox* combo : {CB_Var_ToD, CB_VIFE})
        combo->view()->window()->installEventFilter(this);
    // Called without asking for the converter type, unlike in CB_MBus_TypeChange, so every
    // converter type starts from a laid-out Nodes tab.
    Nodes_Move_Elements();
    Sposta_Oggetti_Var(Var_List_By_Type);
    show_key(false);
    connect_controls();
    Set_Lang();
}

void TFMeter_Bus::connect_controls() {
    connect(TW, &QTreeWidget::itemSelectionChanged, this, &TFMeter_Bus::TWClick);
    connect(btn_Add_Node, &QPushButton::clicked, this, &TFMeter_Bus::btn_Add_NodeClick);
    connect(btn_Add_Var, &QPushButton::clicked, this, &TFMeter_Bus::btn_Add_VarClick);
    connect(Btn_OK, &QPushButton::clicked, this, &TFMeter_Bus::LbButton2Click);
    // Connected to the overridden reject, which Qt also calls for Escape and for closing the
    // window, so the question about unsaved changes is asked on each of these ways out.
    connect(Btn_Cancel, &QPushButton::clicked, this, &TFMeter_Bus::reject);
    connect(Btn_ImportNet, &QPushButton::clicked, this, &TFMeter_Bus::Btn_ImportNetClick);
    connect(Btn_Export_Map, &QPushButton::clicked, this, &TFMeter_Bus::Btn_Export_MapClick);
    connect(CB_Var_ToD, &QComboBox::currentIndexChanged, this, &TFMeter_Bus::CB_Var_ToDChange);
    connect(CB_Var_Dim, &QComboBox::currentIndexChanged, this, &TFMeter_Bus::CB_Var_DimChange);
    connect(CB_MBus_Type, &QComboBox::currentIndexChanged, this, &TFMeter_Bus::CB_MBus_TypeChange);
    connect(CB_wMBus_ShowKey, &QCheckBox::toggled, this, &TFMeter_Bus::show_key);
    connect(CopyVariable1, &QAction::triggered, this, &TFMeter_Bus::CopyVariable1Click);
    connect(PasteVariable1, &QAction::triggered, this, &TFMeter_Bus::PasteVariable1Click);
    connect(CopyNode1, &QAction::triggered, this, &TFMeter_Bus::CopyNode1Click);
    connect(PasteNode1, &QAction::triggered, this, &TFMeter_Bus::PasteNode1Click);
    connect(DeleteItems1, &QAction::triggered, this, &TFMeter_Bus::btn_Delete_ItemClick);
}

void TFMeter_Bus::Set_Lang() {
    const auto t = [this](int number) { return state_.text(number); };
    shell::set_window_caption(this, t(500));
    shell::set_label_text(L_SW_Desc, t(501));
    shell::set_button_text(Btn_OK, t(502));
    shell::set_button_text(Btn_Cancel, t(503));
    shell::set_button_text(Btn_ImportNet, t(504));
    shell::set_button_text(Btn_Export_Map, t(505));
    PageControl1->setTabText(0, t(506));
    PageControl1->setTabText(1, t(507));
    shell::set_button_text(CB_Enable_Node, t(508));
    shell::set_label_text(L_New_Node_Desc, t(network_labels::Node_Description));
    shell::set_button_text(RB_ID_Primary, t(network_labels::Editor_ID_Primary));
    shell::set_button_text(RB_ID_Secondary, t(network_labels::Editor_ID_Secondary));
    shell::set_button_text(CB_Node_State, t(512));
    shell::set_button_text(CB_Ident_Num, t(513));
    shell::set_label_text(L_Swap_IN, t(514));
    shell::set_button_text(CB_BCDtoINT_IN, t(515));
    shell::set_button_text(CB_SND_NKE, t(516));
    shell::set_button_text(CB_Reset_App, t(517));
    shell::set_label_text(L_Var_Type, t(518));
    shell::set_label_text(L_Cut_After, t(519));
    shell::set_label_text(L_Frames, t(520));
    shell::set_button_text(CB_Var_En, t(523));
    // Label i takes the text i places after Variable_Description, so the labels in L_Var and the
    // consecutive text numbers must stay in the same order.
    for (int i = 0; i < 7; ++i) // Description ... Unit
        shell::set_label_text(L_Var[static_cast<std::size_t>(i)],
                              t(network_labels::Variable_Description + i));
    shell::set_button_text(CB_Scale, t(531));
    // Continues the same array at index 7: L_Var[7] to L_Var[9] take texts 532 to 534. L_Var[10]
    // is set separately below because its text number does not follow on.
    for (int i = 0; i < 3; ++i) // Storage Number, Tariff, VIFE
        shell::set_label_text(L_Var[static_cast<std::size_t>(7 + i)], t(532 + i));
    shell::set_button_text(CB_BCDtoINT, t(535));
    shell::set_button_text(CB_SWAP, t(536));
    shell::set_button_text(CB_TP_MR, t(537));
    shell::set_label_text(L_Var[10], t(538));
    shell::set_button_text(CB_ForceInt32, t(541));
    for (std::size_t i = 0; i < L_wMBus.size(); ++i)
        shell::set_label_text(L_wMBus[i], t(network_labels::Wireless_First + static_cast<int>(i)));
    shell::set_button_text(CB_wMBus_EnKey, t(565));
    shell::set_button_text(CB_wMBus_ShowKey, state_.text(Message(u"Show key")));
    for (std::size_t i = 0; i < L_wMBus_K.size(); ++i)
        shell::set_label_text(L_wMBus_K[i], t(566 + static_cast<int>(i)));
    shell::set_button_text(CB_wMBus_NodeState, t(582));
    shell::set_button_text(CB_wMBus_IdentNum, t(583));
    shell::set_button_text(CB_wMBus_RSSI, t(584));
    shell::set_button_text(CB_wMBus_Conv_BCD, t(585));
    shell::set_label_text(L_wMBus_Swap_Ident, t(586));
    shell::set_label_text(L_wMBus_VarList, t(587));
    shell::set_label_text(L_MBus_Type, t(588));
    // Passing the current flags back in redraws both captions in the current language without
    // changing whether the buttons add or modify.
    set_node_button(Adds_Node);
    set_var_button(Adds_Var);
    Aggiorna_Label_Num_Byte();
}

// The paths are stored before open() because showing the window leads through showEvent to
// FormShow, which reads them. open() returns at once, so the caller learns the outcome from the
// dialog's signals, not from this call.
void TFMeter_Bus::Show_Meter_Bus(const QString& File_ParGen, const QString& File_MBus,
                                 const QString& Path_Project) {
    File_ParGen_ = File_ParGen;
    File_MBus_ = File_MBus;
    Path_Project_ = Path_Project;
    open();
}

void TFMeter_Bus::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window restored by the window manager is not shown anew.
    if (!event->spontaneous()) {
        shell::center_on_screen(this);
        FormShow();
    }
}

// Loads the window afresh from disk, both when it is shown and after an import. The nodes, the
// selection and the change flag are replaced, so unsaved edits are lost here; the clipboard is
// kept.
void TFMeter_Bus::FormShow() {
    {
        const QSignalBlocker blocker(CB_Cut_After);
        CB_Cut_After->setCurrentIndex(0);
    }
    Budget_Read budget;
    Network_Read network;
    {
        // A large network takes a moment to read; the error boxes come after the busy sign.
        const platform::Input_Block busy;
        budget = read_byte_budget(File_ParGen_, state_.Converter_Type);
        // Taken over even when the read reports an error; the box further down then tells the user
        // that a default is in use.
        Budget = budget.budget;
        // A network is taken whole or not at all; one that cannot be read shows empty, and
        // OK must not silently replace the file.
        network = read_network(File_MBus_, state_.Converter_Type);
        // Remembered beyond this call, because replace_unreadable_file looks at it when OK is
        // pressed.
        unreadable_file_ = network.error.has_value();
        // Only the nodes are moved out of the result; its error is still needed after the busy
        // block for the message.
        Nodi_List = std::move(network.nodes);
        fill_tree();
    }
    // Nothing of a network shown before may look as if it were this file's.
    if (unreadable_file_) {
        // fill_tree has already cleared the node form, but it started from the values on screen
        // and left the variable form alone. Here both are set to blank forms, so nothing is
        // carried over.
        set_node_form(Node_Form{});
        set_var_form(Var_Form{});
    }
    Sposta_Oggetti_Var(Var_List_By_Type);
    // Pasting is offered at once if something copied earlier in this window is still held, even
    // when it came from another network file.
    PasteVariable1->setEnabled(Clipboard.Copy_Var.has_value());
    PasteNode1->setEnabled(Clipboard.Copy_Node.has_value());
    CB_MBus_TypeChange();
    // What was just loaded is the baseline for the question about unsaved changes. This also holds
    // after an import, since the imported network is already in the file.
    Is_Change = false;
    Aggiorna_Label_Num_Byte();
    if (budget.error)
        services_.boxes.error(state_.text(platform::failure_box(
            *budget.error,
            Message(u"The bytes used are compared with the default number of bytes of the "
                    u"converter type, not the file's. Make the file readable for you, or correct "
                    u"it in %1, and open this window again.",
                    shell::table_text(20)))));
    if (network.error)
        services_.boxes.error(state_.text(platform::failure_box(
            *network.error,
            unreadable_file_outcome(Message(u"The network is shown empty. OK asks before it "
                                            u"replaces the file, and keeps the old one beside it "
                                            u"as a .bad file.")))));
}

// Rebuilds the whole tree from Nodi_List. The tree's signals are blocked so that TWClick does not
// run on a half-built tree, and therefore Selection and the forms are reset by hand at the end.
void TFMeter_Bus::fill_tree() {
    const QSignalBlocker blocker(TW);
    TW->clear();
    // The items are made outside the tree and handed to it at once, so the view takes
    // the whole network in one insertion rather than one per item.
    NODE_ORIG = new QTreeWidgetItem({QStringLiteral("M-Bus Network")});
    QList<QTreeWidgetItem*> node_items;
    node_items.reserve(static_cast<qsizetype>(Nodi_List.size()));
    for (const TNodo& node : Nodi_List) {
        auto* item = new QTreeWidgetItem({node_caption(node, state_.Converter_Type)});
        QList<QTreeWidgetItem*> variable_items;
        variable_items.reserve(static_cast<qsizetype>(node.Var_List.size()));
        for (const TVariabile& v : node.Var_List)
            variable_items.append(new Variable_Item(v.Description));
        item->addChildren(variable_items);
        node_items.append(item);
    }
    NODE_ORIG->addChildren(node_items);
    TW->addTopLevelItem(NODE_ORIG);
    NODE_ORIG->setExpanded(true);
    TW->clearSelection();
    TW->setCurrentItem(nullptr);
    Selection = {};
    Aggiorna_Label();
}

// Gives null for a negative index, which stands for no selection, for a missing root, and for an
// index past the last node.
QTreeWidgetItem* TFMeter_Bus::node_item(int index) const {
    return index >= 0 && NODE_ORIG ? NODE_ORIG->child(index) : nullptr;
}

// Works out Selection from the depth of the selected row. The first variable of the third node
// gives IND_NODO 2 and IND_VAR 0; a node row leaves IND_VAR negative; the root row or no row
// leaves both negative. IND_VAR is therefore never set without IND_NODO.
void TFMeter_Bus::TWClick() {
    Selection = {};
    const QList<QTreeWidgetItem*> selected = TW->selectedItems();
    QTreeWidgetItem* item = selected.isEmpty() ? nullptr : selected.front();
    if (item && item->parent() == NODE_ORIG) {
        Selection.IND_NODO = NODE_ORIG->indexOfChild(item);
    } else if (item && item->parent() && item->parent()->parent() == NODE_ORIG) {
        Selection.IND_NODO = NODE_ORIG->indexOfChild(item->parent());
        Selection.IND_VAR = item->parent()->indexOfChild(item);
    }
    Aggiorna_Label();
    // Called directly because a combo sends no change signal when the newly loaded value equals
    // the old one, and the enabled state of the dependent fields has to match in that case as
    // well.
    CB_Var_ToDChange();
    CB_Var_DimChange();
    // With the root or nothing selected, the tab stays as the user left it.
    if (Selection.IND_VAR >= 0)
        PageControl1->setCurrentWidget(TS_Variables);
    else if (Selection.IND_NODO >= 0)
        PageControl1->setCurrentWidget(TS_Nodes);
}

// Brings forms and buttons in line with Selection. With no node selected both buttons add. With a
// node selected, the node button modifies and the variable button adds a variable to it. With a
// variable selected, the variable button modifies and the node button adds a new node. Selection
// must hold valid indexes into Nodi_List.
void TFMeter_Bus::Aggiorna_Label() {
    if (Selection.IND_NODO < 0) {
        // Starts from the values on screen, so whatever clear_node_form does not reset stays as
        // the user had it. The variable form is not touched on this path.
        Node_Form form = node_form();
        clear_node_form(form);
        set_node_form(form);
        set_node_button(true);
        set_var_button(true);
        return;
    }
    const TNodo& node = Nodi_List[static_cast<std::size_t>(Selection.IND_NODO)];
    Node_Form form = node_form();
    load_node_form(form, node, state_.Converter_Type);
    set_node_form(form);
    set_node_button(Selection.IND_VAR >= 0);
    set_var_button(Selection.IND_VAR < 0);
    // A selected node without a selected variable gets a blank variable form, ready for a new one.
    set_var_form(Selection.IND_VAR < 0
                     ? Var_Form{}
                     : var_form(node.Var_List[static_cast<std::size_t>(Selection.IND_VAR)]));
    Sposta_Oggetti_Var(node.Var_List_Type);
    // Needed because set_node_form blocks the meter type's change signal, so the layout would
    // otherwise still be that of the previous node.
    CB_MBus_TypeChange();
}

// Flag and caption are set together, since the click handler goes by the flag while the user goes
// by the caption. set_var_button does the same for the variable button.
void TFMeter_Bus::set_node_button(bool adds) {
    Adds_Node = adds;
    shell::set_button_text(btn_Add_Node, state_.text(adds ? add_node_text : modify_node_text));
}

void TFMeter_Bus::set_var_button(bool adds) {
    Adds_Var = adds;
    shell::set_button_text(btn_Add_Var, state_.text(adds ? add_var_text : modify_var_text));
}

// Counts the whole list anew each time and keeps no running total, so it has to be called after
// Nodi_List has changed, not before.
void TFMeter_Bus::Aggiorna_Label_Num_Byte() {
    shell::set_label_text(
        L_MBus_NumByte, state_.text(bytes_used_text) +
                            QString::number(Calcola_Byte_Usati(Nodi_List, state_.Converter_Type)));
}

// Ends an edit that has already been made in both the list and the tree. The root is expanded so
// that a first node added under it can be seen.
void TFMeter_Bus::changed() {
    Is_Change = true;
    NODE_ORIG->setExpanded(true);
    Aggiorna_Label_Num_Byte();
}

// The arguments say how much is about to be added: 1 and 0 for a new node, 0 and 1 for a new
// variable, 1 and 5 for a pasted node with five variables. Call it before changing the list. It
// shows the refusal itself, so the caller only has to stop on false.
bool TFMeter_Bus::fits_limits(std::size_t nodes, std::size_t variables) {
    const std::optional<Message> refusal = network_limit_refusal(Nodi_List, nodes, variables);
    if (refusal)
        services_.boxes.error(state_.text(*refusal));
    return !refusal;
}

void TFMeter_Bus::btn_Add_NodeClick() {
    // Modifying needs a selected node; adding does not.
    if (!Adds_Node && Selection.IND_NODO < 0)
        return;
    if (Adds_Node && !fits_limits(1, 0))
        return;
    const Node_Form form = node_form();
    std::optional<Node_Check_Failure> failure =
        Controllo_Dati_New_Nodo(form, Nodi_List, Selection, state_.Converter_Type);
    // Run only when the first check found nothing, so the user gets one message at a time and the
    // cursor goes to the field it is about.
    if (!failure)
        failure = unconverted_address(form);
    if (failure) {
        QLineEdit* field = nullptr;
        // Finds the input that belongs to the failed check. A value added to Node_Field needs its
        // own case here, because the focus is set on the result afterwards.
        switch (failure->field) {
        case Node_Field::New_Node_Desc:
            field = E_New_Node_Desc;
            break;
        case Node_Field::wMBus_ManID:
            field = E_wMBus_ManID;
            break;
        case Node_Field::wMBus_Add:
            field = E_wMBus_Add;
            break;
        case Node_Field::wMBus_Ver:
            field = E_wMBus_Ver;
            break;
        case Node_Field::wMBus_DevType:
            field = E_wMBus_DevType;
            break;
        case Node_Field::wMBus_K:
            // key_byte counts from 1 and the array from 0, so key byte 1 leads to E_wMBus_K[0].
            field = E_wMBus_K[static_cast<std::size_t>(failure->key_byte - 1)];
            break;
        case Node_Field::New_Node_ID_Pri:
            field = E_New_Node_ID_Pri;
            break;
        case Node_Field::New_Node_ID_Sec:
            field = E_New_Node_ID_Sec;
            break;
        }
        services_.boxes.error(check_message(*failure, state_.Lang));
        field->setFocus();
        return;
    }
    TNodo node = node_from_form(form, state_.Converter_Type);
    const QString caption = node_caption_from_form(form, state_.Converter_Type);
    if (Adds_Node) {
        // Node and row are both appended at the end, which keeps their indexes equal. The
        // selection does not move to the new node.
        Nodi_List.push_back(std::move(node));
        new QTreeWidgetItem(NODE_ORIG, {caption});
    } else {
        TNodo& stored = Nodi_List[static_cast<std::size_t>(Selection.IND_NODO)];
        // The form holds no variables, so the node built from it does not have the stored ones.
        // They must be moved across before the stored node is overwritten, or modifying a node
        // would lose all its variables.
        node.Var_List = std::move(stored.Var_List);
        stored = std::move(node);
        node_item(Selection.IND_NODO)->setText(0, caption);
    }
    changed();
}

void TFMeter_Bus::btn_Add_VarClick() {
    // A variable always belongs to a node, so a node must be selected even when adding; modifying
    // needs a selected variable as well.
    if (Selection.IND_NODO < 0 || (!Adds_Var && Selection.IND_VAR < 0))
        return;
    if (Adds_Var && !fits_limits(0, 1))
        return;
    const Var_Form form = var_form_values();
    if (const auto failure = Controllo_Dati_New_Var(form)) {
        services_.boxes.error(check_message(*failure, state_.Lang));
        // In the order of Var_Field.
        QLineEdit* const fields[] = {E_Sto_Num,  E_Tariff,       E_Length,
                                     E_Position, E_New_Var_Desc, E_VIF_ASCII};
        fields[static_cast<int>(failure->field)]->setFocus();
        return;
    }
    TVariabile variable = variable_from_form(form);
    auto& variables = Nodi_List[static_cast<std::size_t>(Selection.IND_NODO)].Var_List;
    QTreeWidgetItem* node = node_item(Selection.IND_NODO);
    if (Adds_Var) {
        // The row takes its description before the variable is moved into the list, since a
        // moved-from variable can no longer be relied on to hold it. The branch below keeps the
        // same order.
        add_variable_item(node, variable.Description);
        variables.push_back(std::move(variable));
    } else {
        node->child(Selection.IND_VAR)->setText(0, variable_caption(variable.Description));
        variables[static_cast<std::size_t>(Selection.IND_VAR)] = std::move(variable);
    }
    changed();
}

// Deletes what is selected: a variable, a node with its variables, or the whole network when no
// node is selected. Which of the three is meant shows in the question asked first.
void TFMeter_Bus::btn_Delete_ItemClick() {
    // A copy, so the indexes remain those the question was asked about even if TWClick changes
    // Selection in the meantime.
    const Network_Selection s = Selection;
    const int question = s.IND_NODO < 0  ? delete_all_question
                         : s.IND_VAR < 0 ? delete_node_question
                                         : delete_var_question;
    if (services_.boxes.confirm(state_.text(question)) != platform::Box_Answer::Yes)
        return;
    if (s.IND_NODO < 0) {
        const bool had_nodes = !Nodi_List.empty();
        Nodi_List.clear();
        fill_tree();
        // Emptying a network that had no nodes is not a change, but a change made earlier still
        // counts.
        Is_Change = Is_Change || had_nodes;
    } else {
        auto& node = Nodi_List[static_cast<std::size_t>(s.IND_NODO)];
        QTreeWidgetItem* item = node_item(s.IND_NODO);
        if (s.IND_VAR < 0) {
            Nodi_List.erase(Nodi_List.begin() + s.IND_NODO);
            delete item;
        } else {
            node.Var_List.erase(node.Var_List.begin() + s.IND_VAR);
            delete item->child(s.IND_VAR);
        }
        // Later rows have moved up by one, so the old indexes no longer hold: after node 1 is
        // deleted, the former node 3 is node 2. Selection and the forms are worked out again from
        // what the tree now has selected.
        TWClick();
        Is_Change = true;
    }
    Aggiorna_Label_Num_Byte();
}

void TFMeter_Bus::CopyVariable1Click() {
    if (const auto error = copy_variable(Clipboard, Nodi_List, Selection)) {
        services_.boxes.error(state_.text(*error));
        return;
    }
    // Enabled only after a copy has succeeded. Copying leaves the network as it was, so neither
    // the change flag nor the byte count is touched.
    PasteVariable1->setEnabled(true);
}

void TFMeter_Bus::PasteVariable1Click() {
    // The limit is checked only when there is both something to paste and a node to take it;
    // otherwise paste_variable reports the problem.
    if (Clipboard.Copy_Var && Selection.IND_NODO >= 0 && !fits_limits(0, 1))
        return;
    if (const auto error = paste_variable(Clipboard, Nodi_List, Selection)) {
        services_.boxes.error(state_.text(*error));
    } else {
        // The model already has the variable at this point, so only the matching row is missing.
        // With a variable selected, the row goes under that variable's node.
        add_variable_item(node_item(Selection.IND_NODO), Clipboard.Copy_Var->Description);
        Is_Change = true;
        NODE_ORIG->setExpanded(true);
    }
    Aggiorna_Label_Num_Byte();
}

void TFMeter_Bus::CopyNode1Click() {
    if (const auto error = copy_node(Clipboard, Nodi_List, Selection)) {
        services_.boxes.error(state_.text(*error));
        return;
    }
    PasteNode1->setEnabled(true);
}

void TFMeter_Bus::PasteNode1Click() {
    if (!Clipboard.Copy_Node)
        return;
    const TNodo& copy = *Clipboard.Copy_Node;
    // The copied variables count too, because they come into the network together with the node.
    if (!fits_limits(1, copy.Var_List.size()))
        return;
    const int type = state_.Converter_Type;
    New_Node_ID_Form offer = new_node_id_.form();
    offer_node_id(offer, copy, type);
    // Nothing has been changed yet, so leaving the dialog without an answer simply ends the paste.
    const auto answer = new_node_id_.Ask(offer, Nodi_List);
    if (!answer)
        return;
    if (const auto failure = unconverted_address(*answer)) {
        services_.boxes.error(check_message(*failure, state_.Lang));
        return;
    }
    // The new node is built from the copy and the answered ID. The copy itself is const and lives
    // in the clipboard, not in Nodi_List, so it stays valid while the list grows and can be pasted
    // again.
    Nodi_List.push_back(pasted_node(copy, *answer, type));
    auto* item = new QTreeWidgetItem(NODE_ORIG, {pasted_node_caption(copy, *answer, type)});
    for (const TVariabile& v : copy.Var_List)
        add_variable_item(item, v.Description);
    changed();
}

// Returns true when OK may go on to write: the file had been read properly, or the user agreed and
// the old file has been set aside. On false nothing has been written and the window stays open.
bool TFMeter_Bus::replace_unreadable_file() {
    if (!unreadable_file_)
        return true;
    if (services_.boxes.confirm(state_.text(Message(u"The file %1 could not be read. Replace it "
                                                    u"with this network? The old file is kept "
                                                    u"beside it as a .bad file.",
                                                    File_MBus_))) != platform::Box_Answer::Yes)
        return false;
    if (const auto error = platform::set_aside_project_file(File_MBus_)) {
        services_.boxes.error(state_.text(platform::failure_box(*error, nothing_saved)));
        return false;
    }
    // Cleared as soon as the old file is out of the way. If the write that follows fails, pressing
    // OK again neither repeats the question nor sets a file aside a second time.
    unreadable_file_ = false;
    return true;
}

// The order matters: the byte budget is checked before any file is touched, an unreadable file is
// set aside before its name is written to, and the list is emptied only once the write has
// succeeded. Each failure returns with the window open and the edits intact.
void TFMeter_Bus::LbButton2Click() {
    const int type = state_.Converter_Type;
    if (const auto failure = check_byte_budget(Nodi_List, Budget, type)) {
        services_.boxes.warning(budget_warning(state_.Lang, *failure), platform::Box_Buttons::Ok);
        return;
    }
    if (!replace_unreadable_file())
        return;
    if (const auto error = write_network(File_MBus_, Nodi_List, type)) {
        services_.boxes.error(state_.text(platform::failure_box(*error, nothing_saved)));
        return;
    }
    Nodi_List.clear();
    fill_tree();
    accept();
}

// Asks only if something was changed; any answer but Yes keeps the window open. The edited list is
// not cleared here, as the next showing reads the file again.
void TFMeter_Bus::reject() {
    if (Is_Change &&
        services_.boxes.confirm(state_.text(exit_question)) != platform::Box_Answer::Yes)
        return;
    QDialog::reject();
}

void TFMeter_Bus::Btn_ImportNetClick() {
    platform::File_Dialog_Request request;
    request.title = state_.text(504);
    request.folder = Path_Project_;
    request.filter = QStringLiteral("XML File (*.xml)");
    const QString chosen = services_.file_dialogs.open_file(request);
    if (chosen.isEmpty())
        return;
    // The question comes up only when there is a network file to overwrite. This is about the file
    // on disk, not about unsaved edits in the window.
    if (platform::find_project_file(File_MBus_).exists &&
        services_.boxes.confirm(state_.text(overwrite_question)) != platform::Box_Answer::Yes)
        return;
    // A file that does not read as a network is not copied; the window keeps its network.
    std::optional<platform::File_Error> error;
    {
        const platform::Input_Block busy;
        error = import_network(chosen, File_MBus_, state_.Converter_Type);
    }
    if (error) {
        services_.boxes.error(state_.text(platform::failure_box(
            *error, Message(u"The network was not imported: the project's network file and the "
                            u"window are as they were. Choose a file that reads as a network, or "
                            u"make the network file and its folder writable for you, and press "
                            u"%1 again.",
                            shell::table_text(504)))));
        return;
    }
    // Reloads from the file just imported, which drops the edits made before. The import is
    // already on disk, so cancelling the window afterwards does not undo it.
    FormShow();
}

void TFMeter_Bus::Btn_Export_MapClick() {
    platform::File_Dialog_Request request;
    request.title = state_.text(505);
    request.folder = Path_Project_;
    request.filter = QStringLiteral("comma-separated value (*.csv)");
    const QString chosen = services_.file_dialogs.save_file(request);
    if (chosen.isEmpty())
        return;
    // Exports the list as it stands in the window, including edits not yet saved, and leaves the
    // change flag alone.
    if (const auto error = write_address_map(address_map_file_name(chosen), Nodi_List))
        services_.boxes.error(
            state_.text(platform::failure_box(*error, platform::nothing_written)));
}

// The text field can be edited only for this one choice. Disabling it keeps its text, which
// var_form_values still reads.
void TFMeter_Bus::CB_Var_ToDChange() {
    E_VIF_ASCII->setEnabled(CB_Var_ToD->currentIndex() == Type_VIF_ASCII);
}

void TFMeter_Bus::CB_Var_DimChange() {
    E_Length->setEnabled(CB_Var_Dim->currentIndex() == Dimension_Variable_Length);
}

// For converters without wireless meters the meter type does not affect the layout, so it is left
// alone.
void TFMeter_Bus::CB_MBus_TypeChange() {
    if (has_wireless_meters(state_.Converter_Type))
        Nodes_Move_Elements();
}

// Changes only how the key bytes are displayed. The text in the fields stays the same, so checks
// and saving work on the real key whether it is shown or hidden.
void TFMeter_Bus::show_key(bool shown) {
    for (QLineEdit* key : E_wMBus_K)
        key->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
}

bool TFMeter_Bus::eventFilter(QObject* watched, QEvent* event) {
    // The widened lists of the two wide combos open with their right edge on the combo's.
    for (QComboBox* combo : {CB_Var_ToD, CB_VIFE}) {
        QWidget* list = combo->view()->window();
        if (watched == list && event->type() == QEvent::Show) {
            // A combo at screen position 100 with a width of 150 has its right edge at 250, so a
            // list 230 wide moves to 20. QRect::right() is left plus width minus 1, here 249,
            // hence the 1 added in the comparison; a list already in place is not moved.
            const int right = combo->mapToGlobal(QPoint(combo->width(), 0)).x();
            if (list->geometry().right() + 1 != right)
                list->move(right - list->width(), list->y());
        }
    }
    // A right click opens the popup menu on the current selection without changing it.
    if (watched == TW->viewport()) {
        // The press is swallowed because the tree would otherwise select the row under the pointer
        // before the menu opens, and the menu's commands act on Selection.
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            return true;
        if (event->type() == QEvent::ContextMenu) {
            PopupMenu1->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Collects the raw contents of the controls without checking them; Controllo_Dati_New_Nodo does
// that. Aggiorna_Label reads the form here, alters it and writes it back through set_node_form, so
// a field added to one of the two methods must be added to the other.
Node_Form TFMeter_Bus::node_form() const {
    Node_Form f;
    f.Enable_Node = CB_Enable_Node->isChecked();
    f.New_Node_Desc = E_New_Node_Desc->text();
    f.MBus_Type = CB_MBus_Type->currentIndex();
    f.ID_Secondary = RB_ID_Secondary->isChecked();
    f.New_Node_ID_Pri = E_New_Node_ID_Pri->text();
    f.New_Node_ID_Sec = E_New_Node_ID_Sec->text();
    f.Node_State = CB_Node_State->isChecked();
    f.Ident_Num = CB_Ident_Num->isChecked();
    f.Swap_IN = CB_Swap_IN->currentIndex();
    f.BCDtoINT_IN = CB_BCDtoINT_IN->isChecked();
    f.SND_NKE = CB_SND_NKE->isChecked();
    f.Reset_App = CB_Reset_App->isChecked();
    f.Var_Type = CB_Var_Type->currentIndex();
    f.Cut_After = CB_Cut_After->currentIndex();
    f.wMBus_ManID = E_wMBus_ManID->text();
    f.wMBus_Add = E_wMBus_Add->text();
    f.wMBus_Ver = E_wMBus_Ver->text();
    f.wMBus_DevType = E_wMBus_DevType->text();
    f.wMBus_EnKey = CB_wMBus_EnKey->isChecked();
    for (std::size_t i = 0; i < E_wMBus_K.size(); ++i)
        f.wMBus_K[i] = E_wMBus_K[i]->text();
    f.wMBus_Conv_BCD = CB_wMBus_Conv_BCD->isChecked();
    f.wMBus_Swap_Ident = CB_wMBus_Swap_Ident->currentIndex();
    f.wMBus_VarList = CB_wMBus_VarList->currentIndex();
    f.wMBus_NodeState = CB_wMBus_NodeState->isChecked();
    f.wMBus_IdentNum = CB_wMBus_IdentNum->isChecked();
    f.wMBus_RSSI = CB_wMBus_RSSI->isChecked();
    return f;
}

void TFMeter_Bus::set_node_form(const Node_Form& f) {
    set_checked(CB_Enable_Node, f.Enable_Node);
    E_New_Node_Desc->setText(f.New_Node_Desc);
    {
        // Keeps the layout handler from running while the form is half filled. The callers that
        // change the type therefore call CB_MBus_TypeChange themselves once the form is complete.
        const QSignalBlocker blocker(CB_MBus_Type);
        CB_MBus_Type->setCurrentIndex(f.MBus_Type);
    }
    // The button to be chosen is switched on rather than the other one off, because Qt does not
    // let the checked button of an exclusive group be unchecked directly.
    set_checked(f.ID_Secondary ? RB_ID_Secondary : RB_ID_Primary, true);
    E_New_Node_ID_Pri->setText(f.New_Node_ID_Pri);
    E_New_Node_ID_Sec->setText(f.New_Node_ID_Sec);
    set_checked(CB_Node_State, f.Node_State);
    set_checked(CB_Ident_Num, f.Ident_Num);
    CB_Swap_IN->setCurrentIndex(f.Swap_IN);
    set_checked(CB_BCDtoINT_IN, f.BCDtoINT_IN);
    set_checked(CB_SND_NKE, f.SND_NKE);
    set_checked(CB_Reset_App, f.Reset_App);
    CB_Var_Type->setCurrentIndex(f.Var_Type);
    CB_Cut_After->setCurrentIndex(f.Cut_After);
    E_wMBus_ManID->setText(f.wMBus_ManID);
    E_wMBus_Add->setText(f.wMBus_Add);
    E_wMBus_Ver->setText(f.wMBus_Ver);
    E_wMBus_DevType->setText(f.wMBus_DevType);
    set_checked(CB_wMBus_EnKey, f.wMBus_EnKey);
    for (std::size_t i = 0; i < E_wMBus_K.size(); ++i)
        E_wMBus_K[i]->setText(f.wMBus_K[i]);
    set_checked(CB_wMBus_Conv_BCD, f.wMBus_Conv_BCD);
    CB_wMBus_Swap_Ident->setCurrentIndex(f.wMBus_Swap_Ident);
    CB_wMBus_VarList->setCurrentIndex(f.wMBus_VarList);
    set_checked(CB_wMBus_NodeState, f.wMBus_NodeState);
    set_checked(CB_wMBus_IdentNum, f.wMBus_IdentNum);
    set_checked(CB_wMBus_RSSI, f.wMBus_RSSI);
}

// Reads the variable form as typed, unchecked. It is the counterpart of var_form, which
// Aggiorna_Label uses to build the same form from a stored variable.
Var_Form TFMeter_Bus::var_form_values() const {
    Var_Form f;
    f.Var_En = CB_Var_En->isChecked();
    f.New_Var_Desc = E_New_Var_Desc->text();
    f.Var_ToD = CB_Var_ToD->currentIndex();
    f.VIF_ASCII = E_VIF_ASCII->text();
    f.Var_FF = CB_Var_FF->currentIndex();
    f.Var_Dim = CB_Var_Dim->currentIndex();
    f.Length = E_Length->text();
    f.Var_Unit = CB_Var_Unit->currentIndex();
    f.Scale = CB_Scale->isChecked();
    f.Sto_Num = E_Sto_Num->text();
    f.Tariff = E_Tariff->text();
    f.VIFE = CB_VIFE->currentIndex();
    f.BCDtoINT = CB_BCDtoINT->isChecked();
    f.SWAP = CB_SWAP->isChecked();
    f.TP_MR = CB_TP_MR->isChecked();
    f.ForceInt32 = CB_ForceInt32->isChecked();
    f.Position = E_Position->text();
    return f;
}

// Signals are not blocked here, so a change of CB_Var_ToD or CB_Var_Dim also updates whether its
// dependent text field is enabled. A field added here belongs in var_form_values too, or what the
// user enters in it would not reach the model.
void TFMeter_Bus::set_var_form(const Var_Form& f) {
    set_checked(CB_Var_En, f.Var_En);
    E_New_Var_Desc->setText(f.New_Var_Desc);
    CB_Var_ToD->setCurrentIndex(f.Var_ToD);
    E_VIF_ASCII->setText(f.VIF_ASCII);
    CB_Var_FF->setCurrentIndex(f.Var_FF);
    CB_Var_Dim->setCurrentIndex(f.Var_Dim);
    E_Length->setText(f.Length);
    CB_Var_Unit->setCurrentIndex(f.Var_Unit);
    set_checked(CB_Scale, f.Scale);
    E_Sto_Num->setText(f.Sto_Num);
    E_Tariff->setText(f.Tariff);
    CB_VIFE->setCurrentIndex(f.VIFE);
    set_checked(CB_BCDtoINT, f.BCDtoINT);
    set_checked(CB_SWAP, f.SWAP);
    set_checked(CB_TP_MR, f.TP_MR);
    set_checked(CB_ForceInt32, f.ForceInt32);
    E_Position->setText(f.Position);
}

} // namespace project
