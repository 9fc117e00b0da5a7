// The controls of the network editor and where they sit.

#include "network_window.h"

#include "platform/text_codec.h"
#include "shell/text_room.h"
#include "shell/title_panel.h"
#include "shell/widget_texts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <span>

namespace project {
namespace {

constexpr int client_width = 780;
constexpr int client_height = 662;
constexpr int title_height = 69;
constexpr int button_panel_height = 44;
constexpr int tree_width = 330;
// Rows are 22 pixels high on a step of 24, which leaves two pixels between them. Row n of a list,
// counted from 0, sits at its top plus 24 * n, so the third row below first_row is at 8 + 48 = 56.
constexpr int row_step = 24;
constexpr int first_row = 8;
constexpr int label_x = 10;
constexpr int control_x = 190;
constexpr int row_height = 22;

template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The y of 0 here and in the edit, check and combo helpers is a placeholder: place_rows sets it
// later and keeps the x and width given here.
QLabel* label(QWidget* parent, const char* name, int x = label_x, int width = 175) {
    return shell::make_plain_label(parent, name, x, 0, width, row_height);
}

QLineEdit* edit(QWidget* parent, const char* name, int width = 150, int x = control_x) {
    auto* e = named(new QLineEdit(parent), name);
    e->setGeometry(x, 0, width, row_height);
    return e;
}

QCheckBox* check(QWidget* parent, const char* name, int x = label_x, int width = 330) {
    auto* c = named(new QCheckBox(parent), name);
    c->setGeometry(x, 0, width, row_height);
    return c;
}

QComboBox* combo(QWidget* parent, const char* name, int width = 230, int x = control_x) {
    auto* c = named(new QComboBox(parent), name);
    c->setGeometry(x, 0, width, row_height);
    c->setEditable(false);
    return c;
}

// The items keep the order of the span, so the combo's index is the position in that list.
// Nodes_Move_Elements relies on this when it compares the index of CB_MBus_Type with
// MBus_Wireless.
QComboBox* list_combo(QWidget* parent, const char* name, std::span<const char* const> items,
                      int width = 230) {
    QComboBox* c = combo(parent, name, width);
    for (const char* item : items)
        c->addItem(platform::from_utf8(item));
    return c;
}

// Index i shows first + i. CB_Cut_After starts at 1, so its index 0 reads "1"; CB_Var_Unit starts
// at 0, so there index and shown number agree.
QComboBox* number_combo(QWidget* parent, const char* name, int first, int count, int width) {
    QComboBox* c = combo(parent, name, width);
    for (int i = 0; i < count; ++i)
        c->addItem(QString::number(first + i));
    return c;
}

QPushButton* button(QWidget* parent, const char* name, int x, int y, int width) {
    auto* b = named(new QPushButton(parent), name);
    b->setGeometry(x, y, width, 28);
    // A push button in a QDialog is auto-default unless told otherwise, and Enter in an edit would
    // then press one of them.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Builds the title and tree first, then the two tab pages, then the bottom buttons and the popup
// menu. The tab builders take TS_Nodes and TS_Variables as parents, so both pages must exist
// before they run.
void TFMeter_Bus::build_form() {
    shell::make_fixed_dialog_window(this, client_width, client_height);
    const shell::Title_Panel title =
        shell::make_title_panel(this, client_width, title_height, state_.SW_Code);
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;
    L_MBus_NumByte = shell::make_plain_label(title.P_Title, "L_MBus_NumByte", client_width - 230,
                                             title_height - 26, 220, 20);
    L_MBus_NumByte->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    const int body_height = client_height - title_height - button_panel_height;
    TW = named(new QTreeWidget(this), "TW");
    TW->setGeometry(0, title_height, tree_width, body_height);
    TW->setHeaderHidden(true);
    TW->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TW->setSelectionBehavior(QAbstractItemView::SelectRows);
    TW->setRootIsDecorated(false);
    // A tree widget is a scroll area, and mouse events over its items go to the viewport, so the
    // filter has to sit there for eventFilter to see them.
    TW->viewport()->installEventFilter(this);

    PageControl1 = named(new QTabWidget(this), "PageControl1");
    PageControl1->setGeometry(tree_width, title_height, client_width - tree_width, body_height);
    TS_Nodes = named(new QWidget, "TS_Nodes");
    TS_Variables = named(new QWidget, "TS_Variables");
    PageControl1->addTab(TS_Nodes, QString());
    PageControl1->addTab(TS_Variables, QString());
    build_nodes_tab();
    build_variables_tab();

    auto* P_Button = named(new QFrame(this), "P_Button");
    P_Button->setGeometry(0, client_height - button_panel_height, client_width,
                          button_panel_height);
    Btn_OK = button(P_Button, "Btn_OK", 8, 8, 110);
    Btn_Cancel = button(P_Button, "Btn_Cancel", 126, 8, 110);
    Btn_ImportNet = button(P_Button, "Btn_ImportNet", client_width - 2 * 150 - 16, 8, 150);
    Btn_Export_Map = button(P_Button, "Btn_Export_Map", client_width - 150 - 8, 8, 150);
    build_popup_menu();
}

// Creates the controls of the node tab and groups them in rows. Only the first two rows get their
// place here; the rest depends on converter and meter type and waits for Nodes_Move_Elements.
void TFMeter_Bus::build_nodes_tab() {
    QWidget* p = TS_Nodes;
    CB_Enable_Node = check(p, "CB_Enable_Node");
    L_New_Node_Desc = label(p, "L_New_Node_Desc");
    E_New_Node_Desc = edit(p, "E_New_Node_Desc", 240);
    L_MBus_Type = label(p, "L_MBus_Type");
    CB_MBus_Type = list_combo(p, "CB_MBus_Type", MBus_Type_Items(), 150);
    RB_ID_Primary = named(new QRadioButton(p), "RB_ID_Primary");
    RB_ID_Primary->setGeometry(label_x, 0, 175, row_height);
    RB_ID_Primary->setChecked(true);
    E_New_Node_ID_Pri = edit(p, "E_New_Node_ID_Pri", 100);
    RB_ID_Secondary = named(new QRadioButton(p), "RB_ID_Secondary");
    RB_ID_Secondary->setGeometry(label_x, 0, 175, row_height);
    E_New_Node_ID_Sec = edit(p, "E_New_Node_ID_Sec", 100);
    E_New_Node_ID_Pri->setText(QStringLiteral("1"));
    E_New_Node_ID_Sec->setText(QStringLiteral("1"));
    CB_Node_State = check(p, "CB_Node_State");
    CB_Ident_Num = check(p, "CB_Ident_Num");
    L_Swap_IN = label(p, "L_Swap_IN");
    CB_Swap_IN = list_combo(p, "CB_Swap_IN", Swap_Items(), 100);
    CB_BCDtoINT_IN = check(p, "CB_BCDtoINT_IN");
    CB_SND_NKE = check(p, "CB_SND_NKE");
    CB_Reset_App = check(p, "CB_Reset_App");
    L_Var_Type = label(p, "L_Var_Type");
    CB_Var_Type = list_combo(p, "CB_Var_Type", Var_List_Type_Items(), 130);
    L_Cut_After = label(p, "L_Cut_After");
    CB_Cut_After = number_combo(p, "CB_Cut_After", 1, Cut_After_Items, 70);
    L_Frames = label(p, "L_Frames", control_x + 78, 100);
    btn_Add_Node = button(p, "btn_Add_Node", label_x, 0, 180);
    build_wireless_panel();

    mbus_type_row_ = {L_MBus_Type, CB_MBus_Type};
    wired_rows_ = {{RB_ID_Primary, E_New_Node_ID_Pri},
                   {RB_ID_Secondary, E_New_Node_ID_Sec},
                   {CB_Node_State},
                   {CB_Ident_Num},
                   {L_Swap_IN, CB_Swap_IN},
                   {CB_BCDtoINT_IN},
                   {CB_SND_NKE},
                   {CB_Reset_App},
                   {L_Var_Type, CB_Var_Type},
                   {L_Cut_After, CB_Cut_After, L_Frames}};
    const Row enable{CB_Enable_Node};
    const Row description{L_New_Node_Desc, E_New_Node_Desc};
    // These rows land at 8 and 32 and are placed once, so they need no member. Nodes_Move_Elements
    // starts below them at 56; a further fixed row here needs that start raised too.
    place_rows({&enable, &description}, first_row);
}

// Fills a frame of its own with the wireless controls, so that one setVisible or move on
// P_wMBus_Node acts on all of them. Row positions count from the top of the frame.
void TFMeter_Bus::build_wireless_panel() {
    P_wMBus_Node = named(new QFrame(TS_Nodes), "P_wMBus_Node");
    QWidget* p = P_wMBus_Node;
    const char* label_names[] = {"L_wMBus_ManID", "L_wMBus_Add", "L_wMBus_Ver", "L_wMBus_DevType"};
    for (std::size_t i = 0; i < L_wMBus.size(); ++i)
        L_wMBus[i] = label(p, label_names[i]);
    E_wMBus_ManID = edit(p, "E_wMBus_ManID", 100);
    E_wMBus_Add = edit(p, "E_wMBus_Add", 100);
    E_wMBus_Ver = edit(p, "E_wMBus_Ver", 100);
    E_wMBus_DevType = edit(p, "E_wMBus_DevType", 100);
    CB_wMBus_EnKey = check(p, "CB_wMBus_EnKey", label_x, 175);
    CB_wMBus_ShowKey = check(p, "CB_wMBus_ShowKey", control_x, 150);
    std::vector<Row> rows;
    for (std::size_t i = 0; i < L_wMBus.size(); ++i)
        rows.push_back({L_wMBus[i]});
    rows[0].push_back(E_wMBus_ManID);
    rows[1].push_back(E_wMBus_Add);
    rows[2].push_back(E_wMBus_Ver);
    rows[3].push_back(E_wMBus_DevType);
    rows.push_back({CB_wMBus_EnKey, CB_wMBus_ShowKey});
    // The 16 key bytes in two rows of eight, each number over its edit.
    constexpr int key_width = 40;
    // Rows 0 and 2 take the numbers, rows 1 and 3 the edits below them. For i = 10 the column is
    // 10 % 8 = 2, so x = 10 + 2 * 44 = 98, and (10 / 8) * 2 = 2 puts the number 11 in row 2 and
    // its edit in row 3.
    Row key_rows[4];
    for (std::size_t i = 0; i < E_wMBus_K.size(); ++i) {
        const int x = label_x + static_cast<int>(i % 8) * (key_width + 4);
        const QByteArray n = QByteArray::number(static_cast<int>(i) + 1);
        L_wMBus_K[i] = label(p, ("L_wMBus_K" + n).constData(), x, key_width);
        L_wMBus_K[i]->setAlignment(Qt::AlignCenter);
        E_wMBus_K[i] = edit(p, ("E_wMBus_K" + n).constData(), key_width, x);
        E_wMBus_K[i]->setMaxLength(6);
        key_rows[(i / 8) * 2].push_back(L_wMBus_K[i]);
        key_rows[(i / 8) * 2 + 1].push_back(E_wMBus_K[i]);
    }
    for (Row& r : key_rows)
        rows.push_back(r);
    CB_wMBus_NodeState = check(p, "CB_wMBus_NodeState");
    CB_wMBus_IdentNum = check(p, "CB_wMBus_IdentNum");
    CB_wMBus_RSSI = check(p, "CB_wMBus_RSSI");
    CB_wMBus_Conv_BCD = check(p, "CB_wMBus_Conv_BCD");
    L_wMBus_Swap_Ident = label(p, "L_wMBus_Swap_Ident");
    CB_wMBus_Swap_Ident = list_combo(p, "CB_wMBus_Swap_Ident", Swap_Items(), 100);
    L_wMBus_VarList = label(p, "L_wMBus_VarList");
    CB_wMBus_VarList = list_combo(p, "CB_wMBus_VarList", Var_List_Type_Items(), 130);
    rows.push_back({CB_wMBus_NodeState});
    rows.push_back({CB_wMBus_IdentNum});
    rows.push_back({CB_wMBus_RSSI});
    rows.push_back({CB_wMBus_Conv_BCD});
    rows.push_back({L_wMBus_Swap_Ident, CB_wMBus_Swap_Ident});
    rows.push_back({L_wMBus_VarList, CB_wMBus_VarList});
    // Pointers are taken after the last push_back, since growing the vector may move its rows and
    // leave earlier pointers dangling.
    std::vector<const Row*> order;
    for (const Row& r : rows)
        order.push_back(&r);
    place_rows(order, 0);
    // 4 address rows, 1 key option row, 4 key rows and 6 more make 15 rows, so the panel is 15 *
    // 24 = 360 pixels high. Nodes_Move_Elements uses this height to put the button below it.
    P_wMBus_Node->resize(client_width - tree_width - 8, static_cast<int>(rows.size()) * row_step);
}

void TFMeter_Bus::build_variables_tab() {
    QWidget* p = TS_Variables;
    CB_Var_En = check(p, "CB_Var_En");
    // Same order as the L_Var array; var_rows_ below pairs the labels with their controls by
    // index, so a label inserted here shifts every pair after it.
    const char* label_names[] = {"L_Var_Desc", "L_Var_ToD", "L_VIF_ASCII", "L_Var_FF",
                                 "L_Var_Dim",  "L_Length",  "L_Var_Unit",  "L_Sto_Num",
                                 "L_Tariff",   "L_VIFE",    "L_Position"};
    for (std::size_t i = 0; i < L_Var.size(); ++i)
        L_Var[i] = label(p, label_names[i]);
    E_New_Var_Desc = edit(p, "E_New_Var_Desc", 240);
    CB_Var_ToD = list_combo(p, "CB_Var_ToD", Type_Of_Data_Items());
    E_VIF_ASCII = edit(p, "E_VIF_ASCII", 150);
    CB_Var_FF = list_combo(p, "CB_Var_FF", Function_Field_Items());
    CB_Var_Dim = list_combo(p, "CB_Var_Dim", Dimension_Items());
    E_Length = edit(p, "E_Length", 80);
    CB_Var_Unit = number_combo(p, "CB_Var_Unit", 0, Unit_Items, 70);
    CB_Scale = check(p, "CB_Scale");
    E_Sto_Num = edit(p, "E_Sto_Num", 120);
    E_Tariff = edit(p, "E_Tariff", 120);
    CB_VIFE = list_combo(p, "CB_VIFE", VIFE_Items());
    CB_BCDtoINT = check(p, "CB_BCDtoINT");
    CB_SWAP = check(p, "CB_SWAP");
    CB_TP_MR = check(p, "CB_TP_MR");
    CB_ForceInt32 = check(p, "CB_ForceInt32");
    E_Position = edit(p, "E_Position", 80);
    btn_Add_Var = button(p, "btn_Add_Var", label_x, 0, 180);
    // The last widget of each row is the control that Sposta_Oggetti_Var knows the row by, so a
    // label has to come before its control.
    var_rows_ = {{CB_Var_En},
                 {L_Var[0], E_New_Var_Desc},
                 {L_Var[1], CB_Var_ToD},
                 {L_Var[2], E_VIF_ASCII},
                 {L_Var[3], CB_Var_FF},
                 {L_Var[4], CB_Var_Dim},
                 {L_Var[5], E_Length},
                 {L_Var[6], CB_Var_Unit},
                 {CB_Scale},
                 {L_Var[7], E_Sto_Num},
                 {L_Var[8], E_Tariff},
                 {L_Var[9], CB_VIFE},
                 {CB_BCDtoINT},
                 {CB_SWAP},
                 {CB_TP_MR},
                 {CB_ForceInt32},
                 {L_Var[10], E_Position},
                 {btn_Add_Var}};
    // Puts the values of a default Var_Form in the controls; it stands last because the controls
    // must have been created.
    set_var_form(Var_Form{});
}

void TFMeter_Bus::build_popup_menu() {
    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    CopyVariable1 = PopupMenu1->addAction(QStringLiteral("Copy Variable"));
    PasteVariable1 = PopupMenu1->addAction(QStringLiteral("Paste Variable"));
    PopupMenu1->addSeparator();
    CopyNode1 = PopupMenu1->addAction(QStringLiteral("Copy Node"));
    PasteNode1 = PopupMenu1->addAction(QStringLiteral("Paste Node"));
    PopupMenu1->addSeparator();
    DeleteItems1 = PopupMenu1->addAction(QStringLiteral("Delete Items"));
    PasteVariable1->setEnabled(false);
    PasteNode1->setEnabled(false);
}

// Stacks the given rows from top downwards, keeping each control's x. It also shows each control
// it places, so a row that should stay hidden must be left out of the list.
void TFMeter_Bus::place_rows(const std::vector<const Row*>& rows, int top) {
    int y = top;
    for (const Row* row : rows) {
        for (QWidget* w : *row) {
            // A 28 pixel button is centred on its 22 pixel row by lifting it (28 - 22) / 2 = 3
            // pixels.
            w->move(w->x(), y + (w->height() > row_height ? -3 : 0));
            w->setVisible(true);
        }
        y += row_step;
    }
}

// Nodes_Move_Elements and the node tab's half of CB_MBus_TypeChange: the M-Bus type row
// under the description in types 4 and 5, then either the wired rows or the wireless
// panel, then the button.
void TFMeter_Bus::Nodes_Move_Elements() {
    // The rows keep their controls' columns: from where the window put them.
    shell::take_back_texts_room(this);
    const bool wireless_types = has_wireless_meters(state_.Converter_Type);
    // A wireless choice left in the combo counts only with a converter type that has wireless
    // meters; otherwise the wired rows are shown.
    const bool wireless = wireless_types && CB_MBus_Type->currentIndex() == MBus_Wireless;
    int top = first_row + 2 * row_step;
    for (QWidget* w : mbus_type_row_)
        w->setVisible(wireless_types);
    if (wireless_types) {
        place_rows({&mbus_type_row_}, top);
        top += row_step;
    }
    std::vector<const Row*> rows;
    for (const Row& r : wired_rows_) {
        if (wireless) {
            for (QWidget* w : r)
                w->hide();
        } else {
            rows.push_back(&r);
        }
    }
    P_wMBus_Node->setVisible(wireless);
    if (wireless) {
        P_wMBus_Node->move(0, top);
        top += P_wMBus_Node->height();
    } else {
        place_rows(rows, top);
        // The ten wired rows take 240 pixels: the button comes to 56 + 240 + 6 = 302, or to 326
        // when the type row is shown.
        top += static_cast<int>(rows.size()) * row_step;
    }
    btn_Add_Node->move(label_x, top + 6);
    // Comes after the last move, as the counterpart of take_back_texts_room at the top, so that
    // each new layout starts from the original columns.
    shell::give_texts_room(this);
}

void TFMeter_Bus::Sposta_Oggetti_Var(int list_type) {
    shell::take_back_texts_room(this);
    // Rows of the "By Type" order that "By Position" shows, and Position only there.
    const bool by_position = list_type == Var_List_By_Position;
    // Seven rows drop out by position, leaving 11 of the 18; by type only the Position row drops
    // out, leaving 17.
    const QWidget* by_type_only[] = {CB_Var_ToD, E_VIF_ASCII, CB_Var_FF, CB_Var_Unit,
                                     E_Sto_Num,  E_Tariff,    CB_VIFE};
    std::vector<const Row*> shown;
    for (const Row& r : var_rows_) {
        const QWidget* control = r.back();
        const bool type_only = std::find(std::begin(by_type_only), std::end(by_type_only),
                                         control) != std::end(by_type_only);
        const bool position = control == E_Position;
        const bool visible = by_position ? !type_only : !position;
        if (visible) {
            shown.push_back(&r);
        } else {
            for (QWidget* w : r)
                w->hide();
        }
    }
    place_rows(shown, first_row);
    // place_rows has just set the y afresh, so the extra 6 pixels do not add up over repeated
    // calls. By type the button is placed at 8 + 16 * 24 - 3 = 389 and moves to 395.
    btn_Add_Var->move(label_x, btn_Add_Var->y() + 6);
    shell::give_texts_room(this);
}

} // namespace project
