/*
 * Runs the scan dialog: it takes the options for a wired or wireless scan, hands them to the scan
 * engine, shows progress and results, and saves the meters found to the network file. Form_Style
 * switches between five phases: 1 the options, 2 and 3 a wired scan running and ended, 4 and 5 the
 * same for wireless. The engine reports through callbacks that emit queued signals, so controls
 * change in the window's own thread, and a single-shot timer polls for the scan's end. The meter
 * lists in meters_ are shared with the engine and used here under their lock.
 */
#include "scan_window.h"

#include "scan_dialogs.h"

#include "platform/file_case.h"
#include "platform/int_parse.h"
#include "scan/pargen_address.h"
#include "scan/scan_icons.h"
#include "scan/scan_results_file.h"
#include "shell/address_edits.h"
#include "shell/lang_table.h"
#include "shell/port_combo.h"
#include "shell/text_room.h"
#include "shell/title_panel.h"
#include "shell/widget_texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <optional>

namespace scan {
namespace {

constexpr int Title_Height = 57;
constexpr int Button_Panel_Height = 40;
constexpr int Button_Width = 145;
constexpr int Button_Height = 28;
// Left edges of the options panel: group headings stand at Group_X, the settings below them are
// indented to Setting_X, and a control beside its label starts at Control_X.
constexpr int Group_X = 16;
constexpr int Setting_X = 32;
constexpr int Control_X = 176;
// Pixels kept for the left part of a two-column progress line. The right part starts here whatever
// the length of the left, so the marks line up from row to row.
constexpr int Not_Found_Column = 70;
// Add_Progress_Line appends this mark and progress_line_look searches for it. The line is split at
// its opening bracket, so a changed mark must still begin with one.
const QString Not_Found = QStringLiteral("[NOT FOUND]");

// Roles of the trees' items: the meter's and the record's index in their list.
constexpr int Meter_Role = Qt::UserRole;
// Set on record nodes alone. A meter node lacks it, and Wireless_Check_Changed tells the two apart
// by asking whether this role holds a valid value.
constexpr int Record_Role = Qt::UserRole + 1;

// Pads with zeros on the left but never cuts: hex(0x1A, 4) gives "001A", while hex(0x123, 2) still
// gives "123".
QString hex(qint64 value, int digits) {
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

template <typename Widget> Widget* named(Widget* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// An index of -1 leaves nothing selected, as for the COM port list, which starts empty. The
// selection is made before build_form connects any signal, so creating a combo triggers no layout.
QComboBox* make_combo(QWidget* parent, const char* name, const QStringList& items, int index) {
    auto* combo = named(new QComboBox(parent), name);
    combo->addItems(items);
    combo->setCurrentIndex(index);
    combo->resize(150, 21);
    return combo;
}

QLineEdit* make_edit(QWidget* parent, const char* name, const QString& text, int width) {
    auto* edit = named(new QLineEdit(parent), name);
    edit->setText(text);
    edit->resize(width, 21);
    return edit;
}

QCheckBox* make_check(QWidget* parent, const char* name) {
    auto* box = named(new QCheckBox(parent), name);
    box->resize(360, 20);
    return box;
}

QLabel* make_label(QWidget* parent, const char* name, int width = 140) {
    return shell::make_plain_label(parent, name, 0, 0, width, 17);
}

QString meter_text(const TSlave_MBus& m) {
    return QStringLiteral("Primary Address = %1 - Secondary Address = %2 - Manufacturer = "
                          "%3(%4) - Version = %5 - Type = %6")
        .arg(m.Primary_Addresss)
        .arg(m.Secondary_Addresss, m.descManufacture)
        .arg(m.Manufacture)
        .arg(m.Version)
        .arg(m.Medium);
}

QString record_text(const TVariable_MBus& r) {
    return QStringLiteral("Value = %1 - Type = %2 (U%3S%4T%5)")
        .arg(r.ValueStr, r.Desc_Type_Data)
        .arg(r.device)
        .arg(r.storage_number)
        .arg(r.tarif);
}

// The record's own texts are joined with + and not put in through arg, so a percent sign in one of
// them stays as it is.
QStringList detail_lines(const TVariable_MBus& r) {
    return {QStringLiteral("Storage Number = %1").arg(r.storage_number),
            QStringLiteral("Tariff = %1").arg(r.tarif),
            QStringLiteral("Unit = %1").arg(r.device),
            QStringLiteral("Data Field = ") + r.DataFieldStr,
            QStringLiteral("Function Field = ") + r.FunctionFieldStr,
            QStringLiteral("Type = ") + r.Desc_Type_Data,
            QStringLiteral("Value = ") + r.ValueStr,
            QStringLiteral("DIF = ") + r.DIF,
            QStringLiteral("VIF = $") + hex(r.VIF, 2),
            QStringLiteral("DIFE = ") + r.DIFE,
            QStringLiteral("VIFE = ") + r.VIFE,
            QStringLiteral("DATA = $") + r.totdati};
}

// The flag alone shows no box: a tree item gets one only once its check state is set. For an item
// already in a tree these calls also emit itemChanged, which is why Build_Wireless_Tree raises
// building_tree_ first.
QTreeWidgetItem* checkable(QTreeWidgetItem* item, bool checked) {
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

// A record node with its twelve detail lines.
QTreeWidgetItem* record_item(QTreeWidgetItem* parent, const QString& text, const TVariable_MBus& r,
                             int meter, int index, bool checked) {
    auto* item = checkable(new QTreeWidgetItem(parent, QStringList{text}), checked);
    // The two indexes lead back from the node to the record: the meter's place in its list and the
    // record's place in List_Var. They must be list positions, not counts of visible rows.
    item->setData(0, Meter_Role, meter);
    item->setData(0, Record_Role, index);
    for (const QString& line : detail_lines(r)) {
        auto* detail = new QTreeWidgetItem(item, QStringList{line});
        // Qt makes new items user-checkable by default. Clearing the flag lets
        // Wireless_Check_Changed pass over detail lines, which have no Record_Role and would
        // otherwise be taken for a meter.
        detail->setFlags(detail->flags() & ~Qt::ItemIsUserCheckable);
    }
    return item;
}

// Each node shows the image of its level: meter, record, detail line.
void set_level_icons(QTreeWidgetItem* item, const std::array<QIcon, 3>& icons, std::size_t level) {
    // Works on the children already present, so it is called after the whole branch is built. A
    // level beyond the last image uses the last one: level 3 would show the image of level 2.
    item->setIcon(0, icons[std::min(level, icons.size() - 1)]);
    for (int i = 0; i < item->childCount(); ++i)
        set_level_icons(item->child(i), icons, level + 1);
}

// Draws the wired progress lines in their two looks.
class Progress_Delegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The look is worked out from the item's text at each drawing, so the list stores plain
        // strings and needs no extra role for colour or columns.
        const Progress_Line_Look look = progress_line_look(index.data().toString());
        // The view uses one painter for all rows, so the pen set here must be put back before the
        // next row is drawn.
        painter->save();
        if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect, option.palette.highlight());
        painter->setPen(look.color);
        const QRect row = option.rect;
        if (look.two_columns) {
            painter->drawText(QRect(row.left(), row.top(), Not_Found_Column, row.height()),
                              Qt::AlignLeft | Qt::AlignVCenter, look.first);
            painter->drawText(QRect(row.left() + Not_Found_Column, row.top(),
                                    row.width() - Not_Found_Column - 1, row.height()),
                              Qt::AlignLeft | Qt::AlignVCenter, look.second);
        } else {
            painter->drawText(row, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextExpandTabs,
                              look.first);
        }
        painter->restore();
    }
};

} // namespace

// Splits a line for Progress_Delegate. "ID = 5", a tab and "[NOT FOUND]" becomes the red pair "ID
// = 5" and "[NOT FOUND]": the split is at the bracket and trimming removes the tab. A line without
// the mark stays whole, in blue.
Progress_Line_Look progress_line_look(const QString& line) {
    if (!line.contains(Not_Found))
        return {.color = Qt::blue, .first = line, .second = {}, .two_columns = false};
    const qsizetype bracket = line.indexOf(u'[');
    return {.color = Qt::red,
            .first = line.left(bracket).trimmed(),
            .second = line.mid(bracket).trimmed(),
            .two_columns = true};
}

// The order matters. The icons exist before build_form, which hands two of them to the wireless
// grid, and Form_Type is set before Set_Lang, which ends in Layout_Options and so reads it.
// Form_Style comes last because it shows and hides controls that must already exist.
TFScanDecode::TFScanDecode(shell::Program_State& state, const shell::Window_Services& services,
                           platform::Serial_Port_Lister& ports, TFInsertKeyWireless& key_dialog,
                           TFModbusStartAdd_SD& start_dialog, Engine_Profile profile,
                           QWidget* parent)
    : QDialog(parent), state_(state), services_(services), ports_(ports), key_dialog_(key_dialog),
      start_dialog_(start_dialog) {
    setObjectName(QStringLiteral("FScanDecode"));
    // FormCreate: the engine starts at once and waits for the run event.
    TR_ScanDecode = std::make_unique<TMBusScanDecode>(meters_, std::move(profile));
    Encrypted_Icon = padlock_icon(true);
    Clear_Icon = padlock_icon(false);
    IL_Tree1 = tree_level_icons();
    build_form();
    // Queued, because the signal is emitted from the engine's callback: the line is added later by
    // the window's own event loop, never from inside the engine's call.
    connect(this, &TFScanDecode::Wired_News, this, &TFScanDecode::Add_Progress_Line,
            Qt::QueuedConnection);
    // News waits for the next drawing of the grid, which comes at most every
    // Grid_Refresh_Ms.
    connect(
        this, &TFScanDecode::Wireless_News, this,
        [this] {
            // Starting a running QTimer begins its interval again. Without this test, news
            // arriving faster than the interval would keep pushing the drawing back and the grid
            // would not fill until the news paused.
            if (!T_Grid->isActive())
                T_Grid->start();
        },
        Qt::QueuedConnection);
    Form_Type = 0;
    Set_Lang();
    Layout_Options();
    Form_Style(1);
}

TFScanDecode::~TFScanDecode() {
    // The engine's threads end before the controls that their news would reach.
    TR_ScanDecode.reset();
}

// The method combo counts only when the form offers both methods. With Form_Type 0 the combo is
// hidden and the scan is a wired one.
bool TFScanDecode::wireless_chosen() const {
    return Form_Type == 1 && CB_ScanMethod->currentIndex() == 1;
}

// Creates each control once and connects it. Most places given here are provisional, since
// Layout_Options moves the controls according to the chosen options and Form_Style decides which
// panel and buttons are seen.
void TFScanDecode::build_form() {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const shell::Title_Panel title =
        shell::make_title_panel(this, Client_Width, Title_Height, state_.SW_Code);
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    P_Main = named(new QFrame(this), "P_Main");
    L_ScanMethod = make_label(P_Main, "L_ScanMethod");
    // The two empty items hold the places for the texts that Set_Lang fills in: setItemText
    // changes an item that exists and adds none.
    CB_ScanMethod = make_combo(P_Main, "CB_ScanMethod", {QString(), QString()}, 0);
    L_ScanBy = make_label(P_Main, "L_ScanBy");
    CB_ScanBy = make_combo(P_Main, "CB_ScanBy", {QString(), QString()}, 0);
    L_HardwareType = make_label(P_Main, "L_HardwareType");
    CB_HardwareType = make_combo(P_Main, "CB_HardwareType", {QString(), QString()}, 0);
    CB_HardwareType->setEnabled(false);
    L_IP = make_label(P_Main, "L_IP");
    E_IP1 = make_edit(P_Main, "E_IP1", QStringLiteral("192"), 55);
    E_IP2 = make_edit(P_Main, "E_IP2", QStringLiteral("168"), 55);
    E_IP3 = make_edit(P_Main, "E_IP3", QStringLiteral("2"), 55);
    E_IP4 = make_edit(P_Main, "E_IP4", QStringLiteral("205"), 55);
    for (QLineEdit* e : {E_IP1, E_IP2, E_IP3, E_IP4})
        e->installEventFilter(this);
    for (QLabel*& dot : L_Dot) {
        dot = make_label(P_Main, "L_Dot", 6);
        dot->setText(QStringLiteral("."));
    }
    L_ComPort = make_label(P_Main, "L_ComPort");
    CB_ComPort = make_combo(P_Main, "CB_ComPort", {}, -1);
    Btn_COM_List = named(new QPushButton(QStringLiteral("..."), P_Main), "Btn_COM_List");
    Btn_COM_List->resize(25, 23);
    shell::set_hint(Btn_COM_List, QStringLiteral("Update COM Ports List"));
    L_Port = make_label(P_Main, "L_Port");
    E_Port = make_edit(P_Main, "E_Port", QStringLiteral("502"), 80);
    L_MBus_Par = make_label(P_Main, "L_MBus_Par", 400);
    L_MBus_Baud = make_label(P_Main, "L_MBus_Baud");
    CB_MBus_Baud = make_combo(P_Main, "CB_MBus_Baud",
                              {"300", "600", "1200", "2400", "4800", "9600", "19200", "38400"}, 3);
    L_MBus_Parity = make_label(P_Main, "L_MBus_Parity");
    CB_MBus_Parity = make_combo(P_Main, "CB_MBus_Parity", {"NONE", "EVEN", "ODD"}, 1);
    L_wMBus_Mode = make_label(P_Main, "L_wMBus_Mode");
    CB_wMBus_Mode = make_combo(P_Main, "CB_wMBus_Mode", {"S", "T", "N1", "N2", "C"}, 0);
    L_wMBus_Radio_Channel = make_label(P_Main, "L_wMBus_Radio_Channel");
    CB_wMBus_Radio_Channel = make_combo(P_Main, "CB_wMBus_Radio_Channel",
                                        {"1a @ 4800 bps", "1b @ 4800 bps", "2a @ 2400 bps",
                                         "2b @ 2400 bps", "3a @ 4800 bps", "3b @ 4800 bps",
                                         "0 @ 19200 bps", "2a @ 4800 bps", "2b @ 4800 bps"},
                                        0);
    L_Options = make_label(P_Main, "L_Options", 400);
    CB_Opt_App_Reset = make_check(P_Main, "CB_Opt_App_Reset");
    CB_Opt_SND_NKE = make_check(P_Main, "CB_Opt_SND_NKE");
    L_Opt_Cut_After = make_label(P_Main, "L_Opt_Cut_After");
    E_Opt_Cut_After = make_edit(P_Main, "E_Opt_Cut_After", QStringLiteral("3"), 55);
    CB_Opt_Use_Fix_C_Field = make_check(P_Main, "CB_Opt_Use_Fix_C_Field");
    CB_Opt_Use_Fix_C_Field->resize(140, 20);
    CB_Opt_Use_Fix_C_Field_Value =
        make_combo(P_Main, "CB_Opt_Use_Fix_C_Field_Value", {"0x5X", "0x7X"}, 0);
    CB_Opt_Use_Fix_C_Field_Value->resize(80, 21);
    CB_Opt_Check_BCD_to_Int = make_check(P_Main, "CB_Opt_Check_BCD_to_Int");
    CB_Opt_Enable_Remote_Scan = make_check(P_Main, "CB_Opt_Enable_Remote_Scan");
    for (QLabel* group : {L_MBus_Par, L_Options}) {
        QFont font = group->font();
        font.setBold(true);
        group->setFont(font);
    }
    // The lambda drops the signal's index; Layout_Options reads the combos itself. Connecting
    // after all the controls above exist matters, as it moves every one of them.
    for (QComboBox* combo :
         {CB_HardwareType, CB_MBus_Baud, CB_MBus_Parity, CB_ScanBy, CB_ScanMethod})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { Layout_Options(); });
    connect(Btn_COM_List, &QPushButton::clicked, this, &TFScanDecode::Fill_ComPorts);

    P_TreeView = named(new QFrame(this), "P_TreeView");
    P_TreeView->setAutoFillBackground(true); // over the options panel, which stays shown
    L_ScanProgress = shell::make_plain_label(P_TreeView, "L_ScanProgress", 16, 8, 400, 17);
    L_Num_Slave = shell::make_plain_label(P_TreeView, "L_Num_Slave", 420, 8, 200, 17);
    L_AvailableDevice = shell::make_plain_label(P_TreeView, "L_AvailableDevice", 16, 32, 400, 17);
    LB_AvailableDevice = named(new QListWidget(P_TreeView), "LB_AvailableDevice");
    LB_AvailableDevice->setItemDelegate(new Progress_Delegate(LB_AvailableDevice));
    VST = named(new QTreeWidget(P_TreeView), "VST");
    VST->setHeaderHidden(true);

    P_View_Wireless = named(new QFrame(this), "P_View_Wireless");
    P_View_Wireless->setAutoFillBackground(true);
    L_Wireless_Title = shell::make_plain_label(P_View_Wireless, "L_Wireless_Title", 8, 4, 600, 17);
    // The splitter stacks its children in the order they are created: the grid on top, the tree of
    // the clicked meter below. Layout_Options finds it again as a child of this panel and resizes
    // it.
    auto* splitter = named(new QSplitter(Qt::Vertical, P_View_Wireless), "P_W_Splitter");
    ASG_Wireless = named(new Wireless_Grid(Encrypted_Icon, Clear_Icon, splitter), "ASG_Wireless");
    VST_Wireless = named(new QTreeWidget(splitter), "VST_Wireless");
    VST_Wireless->setHeaderHidden(true);
    splitter->setSizes({200, 300});
    splitter->setGeometry(0, 24, Client_Width, 400);
    splitter->setObjectName(QStringLiteral("P_W_Splitter"));
    // The grid's row number is used directly as the index into List_Slave_Wireless, so the grid
    // must keep its rows in the list's order.
    connect(ASG_Wireless, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& cell) { Build_Wireless_Tree(cell.row()); });
    connect(ASG_Wireless, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& cell) { Grid_Double_Click(cell.row()); });
    // itemChanged also fires when code changes an item, not only on a click; the handler has to
    // tell the two apart itself.
    connect(VST_Wireless, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int) { Wireless_Check_Changed(item); });

    P_Buttons = named(new QFrame(this), "P_Buttons");
    auto button = [this](const char* name) {
        auto* b = named(new QPushButton(P_Buttons), name);
        b->resize(Button_Width, Button_Height);
        return b;
    };
    Btn_StartScan = button("Btn_StartScan");
    Btn_StopScan = button("Btn_StopScan");
    Btn_AbortScan = button("Btn_AbortScan");
    Btn_NewScan = button("Btn_NewScan");
    Btn_SaveConf = button("Btn_SaveConf");
    Btn_SaveConfManual = button("Btn_SaveConfManual");
    connect(Btn_StartScan, &QPushButton::clicked, this, &TFScanDecode::Btn_StartScanClick);
    // The scan can end by itself shortly before the next poll changes the buttons, so this one may
    // still be pressed when nothing runs; the test makes such a press do nothing.
    connect(Btn_StopScan, &QPushButton::clicked, this, [this] {
        if (TR_ScanDecode->FInScan())
            TR_ScanDecode->Stop_Scan();
    });
    connect(Btn_AbortScan, &QPushButton::clicked, this, [this] {
        if (TR_ScanDecode->FInScan())
            TR_ScanDecode->Abort_Scan();
    });
    // Goes back to the options with the wired list emptied. The wireless list is emptied only when
    // StarScanWireless starts the next scan.
    connect(Btn_NewScan, &QPushButton::clicked, this, [this] {
        Empty_Wired_List();
        Form_Style(1);
    });
    // The number passed is the save's mode: 0 numbers registers in one run over all meters, 1
    // starts them anew at each meter.
    connect(Btn_SaveConf, &QPushButton::clicked, this, [this] { Save(0); });
    connect(Btn_SaveConfManual, &QPushButton::clicked, this, [this] { Save(1); });

    T_InScan = new QTimer(this);
    T_InScan->setInterval(Poll_Ms);
    // Single-shot: T_InScanTimer arms it again only while the scan runs, so the end of a scan is
    // handled once.
    T_InScan->setSingleShot(true);
    connect(T_InScan, &QTimer::timeout, this, &TFScanDecode::T_InScanTimer);
    T_Grid = new QTimer(this);
    T_Grid->setInterval(Grid_Refresh_Ms);
    T_Grid->setSingleShot(true);
    connect(T_Grid, &QTimer::timeout, this, &TFScanDecode::Fill_Grid_Rows);
}

// Places and shows the options for the current choices and fits the panels to the window. It
// computes every place afresh, so it may be called at any time and in any number. The rows hang
// together through H, V and R, each worked out from the rows above it.
void TFScanDecode::Layout_Options() {
    // Some controls are placed beside others: from where the window put those.
    shell::take_back_texts_room(this);
    const bool two_methods = Form_Type == 1;
    const bool wireless = wireless_chosen();
    const bool serial = CB_HardwareType->currentIndex() == 1;
    // The extra 48 pixels make room for the scan method row. The size is set before the panels are
    // placed, as their height is taken from height() below.
    setFixedSize(Client_Width, two_methods ? 571 : 523);
    auto row = [](QLabel* label, int x, int top, QWidget* control = nullptr) {
        label->move(x, top);
        if (control)
            control->move(Control_X, top - 3);
    };
    auto show = [](std::initializer_list<QWidget*> widgets, bool on) {
        for (QWidget* w : widgets)
            w->setVisible(on);
    };
    show({L_ScanMethod, CB_ScanMethod}, two_methods);
    row(L_ScanMethod, Group_X, 11, CB_ScanMethod);
    show({L_ScanBy, CB_ScanBy}, !wireless);
    row(L_ScanBy, Group_X, two_methods ? 43 : 11, CB_ScanBy);
    // Rows stand 32 pixels apart from 11. With both the method and the scan-by row shown, the
    // hardware row is third, at 75; when either is missing it moves up to 43.
    const int H = two_methods && !wireless ? 75 : 43;
    row(L_HardwareType, Group_X, H, CB_HardwareType);
    // The address row: the four octets, or the COM port.
    show({L_IP, E_IP1, E_IP2, E_IP3, E_IP4, L_Dot[0], L_Dot[1], L_Dot[2]}, !serial);
    row(L_IP, Setting_X, H + 24);
    const int octet_x[] = {176, 242, 308, 374};
    const int dot_x[] = {237, 303, 369};
    QLineEdit* octets[] = {E_IP1, E_IP2, E_IP3, E_IP4};
    for (int i = 0; i < 4; ++i)
        octets[i]->move(octet_x[i], H + 21);
    for (int i = 0; i < 3; ++i)
        L_Dot[i]->move(dot_x[i], H + 24);
    show({L_ComPort, CB_ComPort, Btn_COM_List}, serial);
    row(L_ComPort, Setting_X, H + 24, CB_ComPort);
    // QRect::right() is the last pixel inside, hence the + 1; the 6 is the gap. The combo starts
    // at 176 and is 150 wide, so right() is 325 and the button goes to 332. The combo must have
    // been moved first, by the row call above.
    Btn_COM_List->move(CB_ComPort->geometry().right() + 1 + 6, H + 20);
    show({L_Port, E_Port}, wireless);
    E_Port->setEnabled(true);
    row(L_Port, Setting_X, H + 48, E_Port);
    // R is the last row of the address block and V the heading below it. Wireless has the extra
    // port row: H is 43, R is 91 and V is 123. Wired with both methods offered: H is 75, R is 99
    // and V is 131.
    const int R = wireless ? H + 48 : H + 24;
    const int V = R + 32;
    row(L_MBus_Par, Group_X, V);
    show({L_wMBus_Mode, CB_wMBus_Mode, L_wMBus_Radio_Channel, CB_wMBus_Radio_Channel}, wireless);
    show({L_MBus_Baud, CB_MBus_Baud, L_MBus_Parity, CB_MBus_Parity, CB_Opt_App_Reset,
          CB_Opt_SND_NKE, L_Opt_Cut_After, E_Opt_Cut_After, CB_Opt_Use_Fix_C_Field,
          CB_Opt_Use_Fix_C_Field_Value},
         !wireless);
    if (wireless) {
        row(L_wMBus_Mode, Setting_X, V + 32, CB_wMBus_Mode);
        row(L_wMBus_Radio_Channel, Setting_X, V + 56, CB_wMBus_Radio_Channel);
        L_Options->move(Group_X, V + 88);
        CB_Opt_Check_BCD_to_Int->move(Setting_X, V + 112 - 2);
        CB_Opt_Enable_Remote_Scan->move(Setting_X, V + 136 - 2);
    } else {
        row(L_MBus_Baud, Setting_X, V + 24, CB_MBus_Baud);
        row(L_MBus_Parity, Setting_X, V + 48, CB_MBus_Parity);
        L_Options->move(Group_X, V + 80);
        CB_Opt_App_Reset->move(Setting_X, V + 104 - 2);
        CB_Opt_SND_NKE->move(Setting_X, V + 128 - 2);
        row(L_Opt_Cut_After, Setting_X, V + 152, E_Opt_Cut_After);
        CB_Opt_Use_Fix_C_Field->move(Setting_X, V + 176 - 2);
        CB_Opt_Use_Fix_C_Field_Value->move(Control_X, V + 176 - 3);
        CB_Opt_Check_BCD_to_Int->move(Setting_X, V + 200 - 2);
        CB_Opt_Enable_Remote_Scan->move(Setting_X, V + 224 - 2);
    }
    // The panels follow the window's height.
    const int client = height() - Title_Height - Button_Panel_Height;
    // The client height is what the title and the button strip leave: 571 - 57 - 40 = 474, or 426
    // for the lower window.
    P_Buttons->setGeometry(0, height() - Button_Panel_Height, Client_Width, Button_Panel_Height);
    if (phase_ == 1)
        P_Main->setGeometry(0, Title_Height, Client_Width, client);
    P_TreeView->setGeometry(0, Title_Height, Client_Width, client);
    P_View_Wireless->setGeometry(0, Title_Height, Client_Width, client);
    LB_AvailableDevice->setGeometry(16, 52, Client_Width - 32, client - 60);
    VST->setGeometry(16, 32, Client_Width - 32, client - 40);
    if (auto* splitter = P_View_Wireless->findChild<QSplitter*>())
        splitter->setGeometry(0, 24, Client_Width, client - 24);
    shell::give_texts_room(this);
}

// Hides all the buttons first, then sets the given ones side by side in the order of the list, so
// a phase need not know what the last one showed. Steps of 145 + 8 put three buttons at 8, 161 and
// 314.
void TFScanDecode::place_buttons(std::initializer_list<QPushButton*> shown) {
    for (QPushButton* b : {Btn_StartScan, Btn_StopScan, Btn_AbortScan, Btn_NewScan, Btn_SaveConf,
                           Btn_SaveConfManual})
        b->hide();
    int x = 8;
    for (QPushButton* b : shown) {
        b->move(x, (Button_Panel_Height - Button_Height) / 2);
        b->show();
        x += Button_Width + 8;
    }
}

// The one place where the dialog changes phase. phase_ is stored first because Layout_Options,
// called below and by a change of the hardware combo, reads it. Room given to texts is taken back
// at the start and given again at the end, once the new texts and buttons are in place.
void TFScanDecode::Form_Style(int phase) {
    phase_ = phase;
    shell::take_back_texts_room(this);
    CB_HardwareType->setCurrentIndex(0);
    CB_HardwareType->setEnabled(false);
    // The options panel stays shown in every phase. The result panels fill their own background
    // and are raised over it, so they cover it completely.
    P_Main->show();
    const bool wired_panel = phase == 2 || phase == 3;
    const bool wireless_panel = phase == 4 || phase == 5;
    P_TreeView->setVisible(wired_panel);
    P_View_Wireless->setVisible(wireless_panel);
    if (wired_panel)
        P_TreeView->raise();
    if (wireless_panel)
        P_View_Wireless->raise();
    // Only the options phase needs a new layout; the other panels keep the geometry that the last
    // layout gave them.
    if (phase == 1)
        Layout_Options();
    if (phase == 2) {
        // Phases 2 and 3 share one panel: the same label is the heading of the progress list and
        // then of the result tree, and the controls of the other phase are hidden.
        shell::set_label_text(L_ScanProgress, state_.text(718));
        L_AvailableDevice->show();
        LB_AvailableDevice->show();
        L_Num_Slave->hide();
        VST->hide();
    } else if (phase == 3) {
        shell::set_label_text(L_ScanProgress, state_.text(719));
        L_AvailableDevice->hide();
        LB_AvailableDevice->hide();
        // The count follows its label's text.
        L_Num_Slave->move(
            L_ScanProgress->x() + 8 +
                L_ScanProgress->fontMetrics().horizontalAdvance(L_ScanProgress->text()),
            L_ScanProgress->y());
        L_Num_Slave->show();
        VST->show();
    }
    switch (phase) {
    case 1:
        place_buttons({Btn_StartScan});
        break;
    case 2:
    case 4:
        place_buttons({Btn_StopScan, Btn_AbortScan});
        break;
    // Phases 3 and 5, a finished scan of either kind: only then are there results to save.
    default:
        place_buttons({Btn_NewScan, Btn_SaveConf, Btn_SaveConfManual});
        break;
    }
    // The buttons and labels of the phase take their texts' room again.
    shell::give_texts_room(this);
}

void TFScanDecode::Fill_ComPorts() {
    shell::fill_port_combo(CB_ComPort, ports_);
}

// Fills the address fields from the parameter file. An octet the file does not give leaves its
// field as it was: with only the last one present, 192.168.2 stays and the fourth field changes.
// On an error no field is touched.
void TFScanDecode::Read_ParGen() {
    const ParGen_Address address = Read_ParGen_Address(state_.File_ParGen, XML_Code_Dev);
    if (address.error) {
        services_.boxes.error(state_.text(platform::failure_box(
            *address.error,
            platform::Message(u"The address fields keep what they showed. Make the file "
                              u"readable for you or correct it, and its address is "
                              u"filled in when this window next opens."))));
        return;
    }
    QLineEdit* octets[] = {E_IP1, E_IP2, E_IP3, E_IP4};
    for (std::size_t i = 0; i < address.octets.size(); ++i)
        if (address.octets[i])
            octets[i]->setText(QString::number(*address.octets[i]));
}

// Prepares the window each time it is shown: port list, address and options phase. The engine,
// created in the constructor and waiting since, gets its run event here, before the user can press
// a button.
void TFScanDecode::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Layout_Options();
    Fill_ComPorts();
    TR_ScanDecode->Set_Run_Event();
    Read_ParGen();
    Form_Style(1);
}

// QDialog brings accepting, rejecting and closing by the title bar here, so this covers every way
// out. The poll stops first; otherwise it could raise a box or switch the phase after the window
// has gone.
void TFScanDecode::done(int result) {
    // FormClose: a running scan is aborted and closes in the background.
    T_InScan->stop();
    TR_ScanDecode->Window_Closed();
    QDialog::done(result);
}

bool TFScanDecode::eventFilter(QObject* watched, QEvent* event) {
    QLineEdit* const octets[] = {E_IP1, E_IP2, E_IP3, E_IP4};
    // True means that the key was taken as a move between the octets; returning true keeps the
    // event from the edit.
    if (shell::take_address_dot(watched, event, octets))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TFScanDecode::Btn_StartScanClick() {
    if (wireless_chosen())
        StarScanWireless();
    else
        StartScan();
}

// The running scan is tested for before anything is cleared, since it still writes to the list
// that Empty_Wired_List empties. Texts that are not numbers fall back to 2400 baud and 3 frames,
// the values the form starts with.
void TFScanDecode::StartScan() {
    if (TR_ScanDecode->FInScan()) {
        services_.boxes.error(state_.text(726));
        return;
    }
    Empty_Wired_List();
    const TScanType type = CB_ScanBy->currentIndex() == 1 ? TScanType::saSecondaryAddress
                                                          : TScanType::saPrimaryAddress;
    const QString address = Converter_Address();
    const std::int32_t baud = platform::parse_int32(CB_MBus_Baud->currentText()).value_or(2400);
    const std::int32_t cut_after = platform::parse_int32(E_Opt_Cut_After->text()).value_or(3);
    LB_AvailableDevice->clear();
    LB_AvailableDevice->show();
    // The callback only emits a signal. It must touch no control itself, as it is called by the
    // engine and not by the window's event loop.
    const Start_Result started = TR_ScanDecode->Start_Scan(
        type, TSelectHard::shEthernet, address, baud, CB_MBus_Parity->currentIndex(),
        CB_Opt_App_Reset->isChecked(), CB_Opt_SND_NKE->isChecked(), cut_after,
        CB_Opt_Use_Fix_C_Field->isChecked(),
        static_cast<std::uint8_t>(CB_Opt_Use_Fix_C_Field_Value->currentIndex()),
        CB_Opt_Enable_Remote_Scan->isChecked(), [this](int kind, int value, int found, int scan) {
            emit Wired_News(kind, value, found, scan);
        });
    Started(started, 2);
}

QString TFScanDecode::Converter_Address() const {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(E_IP1->text(), E_IP2->text(), E_IP3->text(), E_IP4->text());
}

void TFScanDecode::StarScanWireless() {
    if (TR_ScanDecode->FInScan()) {
        services_.boxes.error(state_.text(726));
        return;
    }
    const std::int32_t port = platform::parse_int32(E_Port->text()).value_or(-1);
    Empty_Wireless_List();
    const QString address = Converter_Address();
    // One code for each item of the mode combo, in the same order: N1 is at position 2 and sends
    // 15. A mode added to the combo needs its code here and a wider clamp, which also turns
    // "nothing selected" (-1) into position 0.
    constexpr std::int32_t mode_codes[] = {1, 5, 15, 17, 11};
    const int mode = std::clamp(CB_wMBus_Mode->currentIndex(), 0, 4);
    const Start_Result started = TR_ScanDecode->Start_Scan_Wireless(
        TSelectHard::shEthernet, address, static_cast<std::uint16_t>(port), mode_codes[mode],
        CB_wMBus_Radio_Channel->currentIndex(), CB_Opt_Enable_Remote_Scan->isChecked(),
        [this](int index, const TSlave_wMBus& meter) { Proc_Wireless_Form(index, meter); });
    Started(started, 4);
}

// Common end of both starts; phase is 2 for wired and 4 for wireless. After a refusal the options
// stay on screen and no polling begins, so the user can correct them and start again.
void TFScanDecode::Started(const Start_Result& started, int phase) {
    if (started.outcome == Start_Result::Outcome::In_Scan) {
        services_.boxes.error(state_.text(726));
        return;
    }
    // The engine's own reason: the socket did not bind, or an option it cannot use.
    if (!started) {
        services_.boxes.error(state_.text(started.error));
        return;
    }
    Form_Style(phase);
    T_InScan->start();
}

// Polls until the engine is idle, then finishes once: late news is shown, and the form either
// returns to the options or moves to the result phase.
void TFScanDecode::T_InScanTimer() {
    if (TR_ScanDecode->FInScan()) {
        T_InScan->start();
        return;
    }
    // The scan's last news was posted before it ended: show it before the result.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    // Called directly because T_Grid may still be waiting; its later firing finds no rows left and
    // returns.
    Fill_Grid_Rows();
    if (TR_ScanDecode->FResult() == 2) {
        services_.boxes.error(state_.text(729));
        Form_Style(1);
        return;
    }
    if (CB_ScanMethod->currentIndex() == 1) {
        Form_Style(5);
    } else {
        Form_Style(3);
        // Built after Form_Style, when the list is complete. The wireless tree has no such step:
        // it is built for one meter at a time, when its row is clicked.
        Build_Wired_Tree();
    }
}

void TFScanDecode::Empty_Wired_List() {
    // The lock is a temporary that ends with this statement, so the tree is cleared without
    // holding it.
    meters_.lock().List_Slave.clear();
    VST->clear();
}

void TFScanDecode::Empty_Wireless_List() {
    // The list, the rows waiting to be drawn, the timer and both views are emptied together; a
    // waiting row left behind would appear in the next scan's grid.
    meters_.lock().List_Slave_Wireless.clear();
    grid_news_.clear();
    T_Grid->stop();
    ASG_Wireless->clear();
    VST_Wireless->clear();
}

// Turns one piece of engine news into a line of the progress list. Only the four pairs of Kind and
// Scan_Type below have a line; any other pair is dropped. Kind 2 of scan type 1 with Value 5 and
// Found 0 gives "ID = 5", a tab and the mark, which the delegate draws in red.
void TFScanDecode::Add_Progress_Line(int Kind, int Value, int Found, int Scan_Type) {
    QString line;
    if (Kind == 1 && Scan_Type == 2)
        line = state_.text(727);
    else if (Kind == 2 && Scan_Type == 1)
        line = QStringLiteral("ID = %1\t").arg(Value) + (Found == 0 ? Not_Found : QString());
    else if (Kind == 2 && Scan_Type == 2)
        line = QStringLiteral("ID = ") + hex(static_cast<std::uint32_t>(Value), 8);
    else if (Kind == 3 && Scan_Type == 2)
        line = state_.text(728);
    else
        return;
    LB_AvailableDevice->addItem(line);
    LB_AvailableDevice->scrollToBottom();
}

// Called by the engine for each meter heard or changed. The row goes to grid_news_, and the window
// is woken only when post says so; the drawing itself is left to Fill_Grid_Rows.
void TFScanDecode::Proc_Wireless_Form(int Index, const TSlave_wMBus& Meter) {
    if (grid_news_.post(Index, grid_row(Index, Meter)))
        emit Wireless_News();
}

void TFScanDecode::Fill_Grid_Rows() {
    // take hands over all the waiting rows at once, so the engine can go on posting while these
    // are drawn.
    Grid_Rows rows = grid_news_.take();
    if (rows.empty())
        return;
    // News of a list emptied since is not shown.
    const auto listed = static_cast<int>(meters_.lock().List_Slave_Wireless.size());
    // A row's first part is its meter's index. With three meters listed, indexes 0 to 2 stay and a
    // 3 goes; after the list was emptied every row goes.
    std::erase_if(rows, [listed](const auto& row) { return row.first >= listed; });
    ASG_Wireless->show_rows(std::move(rows));
}

// Shows all wired meters, each ticked with all its records. The ticks live in the tree alone until
// Copy_Check_States writes them to the list at a save. The lock is held throughout, as meter and
// record are references into the list.
void TFScanDecode::Build_Wired_Tree() {
    VST->clear();
    auto lists = meters_.lock();
    shell::set_label_text(L_Num_Slave, QString::number(lists.List_Slave.size()));
    for (std::size_t m = 0; m < lists.List_Slave.size(); ++m) {
        const TSlave_MBus& meter = lists.List_Slave[m];
        auto* root = checkable(new QTreeWidgetItem(VST, QStringList{meter_text(meter)}), true);
        root->setData(0, Meter_Role, static_cast<int>(m));
        for (std::size_t r = 0; r < meter.List_Var.size(); ++r)
            record_item(root, record_text(meter.List_Var[r]), meter.List_Var[r],
                        static_cast<int>(m), static_cast<int>(r), true);
        set_level_icons(root, IL_Tree1, 0);
    }
}

// Rebuilds the lower tree for one meter. Its ticks come from the Enable flags in the list, which
// Wireless_Check_Changed keeps up to date, so a user who looks at another meter and returns finds
// them as left.
void TFScanDecode::Build_Wireless_Tree(int row) {
    // Every setFlags, setCheckState and setIcon below can emit itemChanged. While this is true the
    // handler returns at once, before it would ask for the lock that is held here. The rollback
    // restores the flag on the early return too.
    const QScopedValueRollback<bool> building(building_tree_, true);
    VST_Wireless->clear();
    auto lists = meters_.lock();
    if (row < 0 || static_cast<std::size_t>(row) >= lists.List_Slave_Wireless.size())
        return;
    const TSlave_wMBus& meter = lists.List_Slave_Wireless[static_cast<std::size_t>(row)];
    QString text =
        QStringLiteral("Manufacturer = %1 - Address = %2 - Version = %3 - Device Type "
                       "= %4 - ")
            .arg(meter.ALA_Manu_str, hex(static_cast<std::uint32_t>(meter.ALA_Address), 8))
            .arg(meter.ALA_Version)
            .arg(meter.ALA_DeviceType);
    if (meter.Cripted)
        text += QStringLiteral("CRIPTED!!");
    auto* root = checkable(new QTreeWidgetItem(VST_Wireless, QStringList{text}), meter.Enable);
    root->setData(0, Meter_Role, row);
    for (std::size_t r = 0; r < meter.List_Var.size(); ++r) {
        const TVariable_MBus& record = meter.List_Var[r];
        // Idle fillers get a node as well, and r stays the index in List_Var. Leaving them out or
        // counting only real records would make later ticks change the wrong record.
        record_item(root,
                    record.Real_Wireless_Var ? record_text(record) : QStringLiteral("Idle Filler"),
                    record, row, static_cast<int>(r), record.Enable);
    }
    set_level_icons(root, IL_Tree1, 0);
}

// Writes a user's tick straight into the list. It cannot wait for the save, as the wired tree
// does, because this tree is thrown away at the next click on the grid.
void TFScanDecode::Wireless_Check_Changed(QTreeWidgetItem* item) {
    // Leaves out changes made while the tree is being built, and detail lines, whose checkable
    // flag record_item removed.
    if (building_tree_ || !(item->flags() & Qt::ItemIsUserCheckable))
        return;
    const Qt::CheckState state = item->checkState(0);
    if (state == Qt::PartiallyChecked)
        return;
    const int row = ASG_Wireless->currentIndex().row();
    auto lists = meters_.lock();
    if (row < 0 || static_cast<std::size_t>(row) >= lists.List_Slave_Wireless.size())
        return;
    TSlave_wMBus& meter = lists.List_Slave_Wireless[static_cast<std::size_t>(row)];
    const QVariant record = item->data(0, Record_Role);
    // No record index means that the node is the meter itself.
    if (!record.isValid()) {
        meter.Enable = state == Qt::Checked;
        return;
    }
    const int r = record.toInt();
    if (r >= 0 && static_cast<std::size_t>(r) < meter.List_Var.size())
        meter.List_Var[static_cast<std::size_t>(r)].Enable = state == Qt::Checked;
}

// Asks for the key of an encrypted meter and passes it to the engine. For a meter heard in clear,
// or a row outside the list, nothing opens.
void TFScanDecode::Grid_Double_Click(int row) {
    bool encrypted = false;
    {
        // The lock covers this block only. The key dialog runs its own event loop for as long as
        // the user needs, and the engine must be able to reach the lists meanwhile.
        auto lists = meters_.lock();
        if (row < 0 || static_cast<std::size_t>(row) >= lists.List_Slave_Wireless.size())
            return;
        encrypted = lists.List_Slave_Wireless[static_cast<std::size_t>(row)].Cripted;
    }
    if (!encrypted)
        return;
    // At the pointer, moved back inside the window's client area where it would stick out.
    QPoint at = QCursor::pos();
    const QRect client(mapToGlobal(QPoint(0, 0)), size());
    // right() + 1 is the first pixel past the client area. If that is 700 and the dialog is 300
    // wide, a pointer at 500 gives 400, and one at 350 is left alone.
    at.setX(std::min(at.x(), client.right() + 1 - key_dialog_.width()));
    at.setY(std::min(at.y(), client.bottom() + 1 - key_dialog_.height()));
    key_dialog_.move(at);
    if (key_dialog_.exec() != QDialog::Accepted)
        return;
    const QString digits = key_dialog_.Take_Key();
    AES_Key key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        bool ok = false;
        // Two digits make one byte: for "0A1F", i = 1 reads "1F" from position 2 and gives 0x1F. A
        // pair that is missing or not hexadecimal gives 0.
        const uint value = digits.mid(static_cast<qsizetype>(2 * i), 2).toUInt(&ok, 16);
        key[i] = ok ? static_cast<std::uint8_t>(value) : 0;
    }
    (void)TR_ScanDecode->Insert_Wireless_Key(row, key);
}

// Brings the wired tree's ticks into the list, where Save_XML_Conf_Wired reads them. The nodes'
// stored indexes are checked against the list before use. A record's detail lines are not visited,
// since only two levels are walked.
void TFScanDecode::Copy_Check_States() {
    auto lists = meters_.lock();
    for (int i = 0; i < VST->topLevelItemCount(); ++i) {
        QTreeWidgetItem* root = VST->topLevelItem(i);
        const int m = root->data(0, Meter_Role).toInt();
        if (m < 0 || static_cast<std::size_t>(m) >= lists.List_Slave.size())
            continue;
        TSlave_MBus& meter = lists.List_Slave[static_cast<std::size_t>(m)];
        // Compared with Unchecked, not with Checked, so a partly ticked meter counts as enabled.
        meter.Enable = root->checkState(0) != Qt::Unchecked;
        for (int c = 0; c < root->childCount(); ++c) {
            QTreeWidgetItem* child = root->child(c);
            const int r = child->data(0, Record_Role).toInt();
            if (r >= 0 && static_cast<std::size_t>(r) < meter.List_Var.size())
                meter.List_Var[static_cast<std::size_t>(r)].Enable =
                    child->checkState(0) != Qt::Unchecked;
        }
    }
}

// A save that failed: its error, and then, unless the error says so itself, that nothing
// was saved, that the meters are still here, and what to do before saving again.
platform::Message TFScanDecode::save_failure(const Save_Result& result, int mode) const {
    // The same texts that Set_Lang puts on the two save buttons, 725 for mode 0 and 739 for mode
    // 1, so the advice names the button that was pressed. The result must hold an error, as each
    // case below reads it.
    const platform::Message button = shell::table_text(mode == 0 ? 725 : 739);
    switch (result.failed_at) {
    case Save_Result::Step::Limits:
        // The refusal already says that nothing was saved and how much room is left, so it gets no
        // further advice.
        return result.error->as_message();
    case Save_Result::Step::Reading:
        return platform::failure_box(
            *result.error,
            platform::Message(u"Nothing was saved: the file is as it was, and the scanned meters "
                              u"are kept in this window. To add them to it, make the file "
                              u"readable for you or correct what is named above, then press %1 "
                              u"again; or answer No to the question before the save, which "
                              u"replaces the file with the scanned meters alone.",
                              button));
    case Save_Result::Step::Writing:
        break;
    }
    return platform::failure_box(
        *result.error,
        platform::Message(u"Nothing was saved: the file is as it was, and the scanned meters are "
                          u"kept in this window. Make the file and its folder writable for you, or "
                          u"free room on the disk, then press %1 again.",
                          button));
}

// Gathers the options, asks what to do with an existing file, writes it and reports the outcome.
// Without an existing file there is no question and a new one is made. With one, Yes appends, No
// replaces it and Cancel leaves before anything is read or written.
void TFScanDecode::Save(int mode) {
    TSaveConfXML in;
    in.Append = 0;
    if (platform::find_project_file(FileName_MBus).exists) {
        const platform::Box_Answer answer = services_.boxes.ask_yes_no_cancel(state_.text(737));
        if (answer == platform::Box_Answer::Cancel)
            return;
        in.Append = answer == platform::Box_Answer::Yes ? 1 : 0;
    }
    in.XML_Code_Dev = XML_Code_Dev;
    in.Mod_Start = 1;
    // With mode 0 the registers run on from Mod_Start over all meters: values of two registers
    // each get 1, 3, 5. With mode 1 each meter starts at its own entry of SMN_Array, so for {100,
    // 200} the second meter starts at 200.
    in.StartModnode = mode;
    in.SMN_Array = start_dialog_.Start_Addresses();
    in.En_NodeState = start_dialog_.CB_En_NodeState->isChecked();
    in.En_IdeNum = start_dialog_.CB_En_IndNum->isChecked();
    in.File_Name = FileName_MBus;
    const bool check_bcd = CB_Opt_Check_BCD_to_Int->isChecked();
    Save_Result result;
    if (wireless_chosen()) {
        in.Cut_After = 3;
        // The writers expect the caller to hold the lock while they read the list; it ends with
        // this block.
        auto lists = meters_.lock();
        result = Save_XML_Conf_Wireless(lists.List_Slave_Wireless, in, check_bcd);
    } else {
        in.Index_Baud = CB_MBus_Baud->currentIndex();
        in.Index_Par = CB_MBus_Parity->currentIndex();
        in.Node_ID_Type = CB_ScanBy->currentIndex();
        in.SND_NKE = CB_Opt_SND_NKE->isChecked() ? 1 : 0;
        in.Reset_App = CB_Opt_App_Reset->isChecked() ? 1 : 0;
        in.Cut_After = platform::parse_int32(E_Opt_Cut_After->text()).value_or(3);
        // Must come before the save, which reads the Enable flags, and before the lock below,
        // since it takes the lock itself and releases it on return.
        Copy_Check_States();
        auto lists = meters_.lock();
        result = Save_XML_Conf_Wired(lists.List_Slave, in, check_bcd);
    }
    // The lock is released before any box is shown.
    if (result.error) {
        services_.boxes.error(state_.text(save_failure(result, mode)));
    } else if (!result.notes.isEmpty()) {
        // Meters saved otherwise than scanned, or left out, are named with the reason.
        QString text = result.written ? state_.text(730)
                                      : state_.text(platform::Message(u"Nothing was saved."));
        text += u'\n';
        for (const platform::Message& note : result.notes)
            text += u'\n' + state_.text(note);
        services_.boxes.warning(text, platform::Box_Buttons::Ok);
    } else if (result.written) {
        services_.boxes.information(state_.text(730));
    }
}

// Puts the texts of the current language on the controls and sets the three combos below back to
// their first item.
void TFScanDecode::Set_Lang() {
    shell::set_window_caption(this, state_.text(700));
    shell::set_label_text(L_SW_Code, state_.text(701));
    shell::set_label_text(L_SW_Desc, state_.text(702));
    // Without the blockers each setCurrentIndex that changes a combo would run Layout_Options with
    // half of the texts set. They last to the end of the method, so the single call there does the
    // work, once all texts are in place.
    const QSignalBlocker block_by(CB_ScanBy);
    const QSignalBlocker block_hardware(CB_HardwareType);
    const QSignalBlocker block_method(CB_ScanMethod);
    shell::set_label_text(L_ScanBy, state_.text(703));
    CB_ScanBy->setItemText(0, state_.text(704));
    CB_ScanBy->setItemText(1, state_.text(705));
    CB_ScanBy->setCurrentIndex(0);
    shell::set_label_text(L_HardwareType, state_.text(706));
    CB_HardwareType->setItemText(0, state_.text(707));
    CB_HardwareType->setItemText(1, state_.text(708));
    CB_HardwareType->setCurrentIndex(0);
    shell::set_label_text(L_IP, state_.text(709));
    shell::set_label_text(L_ComPort, state_.text(710));
    shell::set_label_text(L_MBus_Par, state_.text(711));
    shell::set_label_text(L_MBus_Baud, state_.text(712));
    shell::set_label_text(L_MBus_Parity, state_.text(713));
    shell::set_label_text(L_Options, state_.text(714));
    shell::set_button_text(CB_Opt_App_Reset, state_.text(715));
    shell::set_button_text(CB_Opt_SND_NKE, state_.text(716));
    shell::set_label_text(L_Opt_Cut_After, state_.text(717));
    shell::set_label_text(L_ScanProgress, state_.text(718));
    shell::set_label_text(L_AvailableDevice, state_.text(720));
    shell::set_button_text(Btn_StartScan, state_.text(721));
    shell::set_button_text(Btn_StopScan, state_.text(722));
    shell::set_button_text(Btn_AbortScan, state_.text(723));
    shell::set_button_text(Btn_NewScan, state_.text(724));
    shell::set_button_text(Btn_SaveConf, state_.text(725));
    shell::set_button_text(Btn_SaveConfManual, state_.text(739));
    shell::set_label_text(L_ScanMethod, state_.text(731));
    CB_ScanMethod->setItemText(0, state_.text(732));
    CB_ScanMethod->setItemText(1, state_.text(733));
    CB_ScanMethod->setCurrentIndex(0);
    shell::set_label_text(L_wMBus_Mode, state_.text(734));
    shell::set_label_text(L_wMBus_Radio_Channel, state_.text(735));
    shell::set_label_text(L_Port, state_.text(Wireless_Port_Label));
    shell::set_button_text(CB_Opt_Use_Fix_C_Field, state_.text(740));
    shell::set_button_text(CB_Opt_Check_BCD_to_Int, state_.text(741));
    shell::set_button_text(CB_Opt_Enable_Remote_Scan, state_.text(742));
    Layout_Options();
}

} // namespace scan
