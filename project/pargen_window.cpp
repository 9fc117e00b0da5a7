/*
 * A dialog edits the communication parameters of one converter type, from reading the file to
 * writing it back. The constructor builds the widgets, binds them to elements in fields_ and
 * connects their signals; Show_ParGen then loads the file into the bound fields and opens the
 * window. OK gathers the fields into a ParGen_Values, checks it, and writes it. The two flags
 * Is_Change and unreadable_file_ decide whether closing or saving asks first. Whenever a group
 * opens or closes, or a list that selects groups changes, Move_GroupBoxs lays out the whole window
 * again.
 */
#include "pargen_window.h"

#include "platform/file_case.h"
#include "platform/int_parse.h"
#include "project/editor_failures.h"
#include "project/pargen_check.h"
#include "project/pargen_file.h"
#include "project/profinet_byte_count.h"
#include "shell/address_edits.h"
#include "shell/lang_table.h"
#include "shell/text_room.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <algorithm>
#include <initializer_list>

namespace project {
namespace {

using platform::Message;

using E = ParGen_Element;
using G = ParGen_Group;

// The position of "Single Slave" in the working mode list, where "Normal" is 0.
constexpr int Single_Slave = 1;

std::size_t element_index(ParGen_Element element) {
    return static_cast<std::size_t>(element);
}

} // namespace

// The order of the calls matters: binding and connecting need the widgets, and the layout needs
// the expanded states that Collapse_Expand_Creation sets. The converter type must already be in
// the state, because the working mode list and the hidden rows are chosen here once and not again
// when the window is shown.
TFParGen::TFParGen(shell::Program_State& state, platform::Message_Boxes& boxes, QWidget* parent)
    : QDialog(parent), state_(state), boxes_(boxes) {
    setObjectName(QStringLiteral("TFParGen"));
    build_form();
    bind_fields();
    connect_fields();
    // FormCreate; the title panel shows the software code.
    for (const Group& g : groups_)
        g.box->hide();
    hide_rows_of_type();
    Collapse_Expand_Creation();
    Move_GroupBoxs();
    Set_Lang();
}

// Which field holds which element of ParGen.xml; the working mode is in the list of the
// type's fieldbus group.
void TFParGen::bind_fields() {
    // An element must be bound to the kind of widget that its Value_Form calls for, since
    // show_values and field_values choose the pointer by the form and use it without a null test.
    const auto edit = [this](E e, QLineEdit* w) { fields_[element_index(e)].edit = w; };
    const auto list = [this](E e, QComboBox* w) { fields_[element_index(e)].list = w; };
    const auto box = [this](E e, QCheckBox* w) { fields_[element_index(e)].box = w; };
    constexpr E ethernet_ip[] = {E::Eth_IP1, E::Eth_IP2, E::Eth_IP3, E::Eth_IP4};
    constexpr E ethernet_sm[] = {E::Eth_SM1, E::Eth_SM2, E::Eth_SM3, E::Eth_SM4};
    constexpr E ethernet_gat[] = {E::Eth_GAT1, E::Eth_GAT2, E::Eth_GAT3, E::Eth_GAT4};
    constexpr E profinet_ip[] = {E::PROFINET_IP1, E::PROFINET_IP2, E::PROFINET_IP3,
                                 E::PROFINET_IP4};
    constexpr E profinet_sm[] = {E::PROFINET_SM1, E::PROFINET_SM2, E::PROFINET_SM3,
                                 E::PROFINET_SM4};
    constexpr E profinet_gat[] = {E::PROFINET_GAT1, E::PROFINET_GAT2, E::PROFINET_GAT3,
                                  E::PROFINET_GAT4};
    for (std::size_t i = 0; i < 4; ++i) {
        edit(ethernet_ip[i], E_EtherNetIP_IP[i]);
        edit(ethernet_sm[i], E_EtherNetIP_SM[i]);
        edit(ethernet_gat[i], E_EtherNetIP_GAT[i]);
        edit(profinet_ip[i], E_IP[i]);
        edit(profinet_sm[i], E_SM[i]);
        edit(profinet_gat[i], E_GAT[i]);
    }
    box(E::Eth_EN_GAT, CB_EtherNetIP_EN_GAT);
    list(E::Meter_Baud, CB_MBus_Baud);
    list(E::Meter_Par, CB_MBus_Parity);
    edit(E::Meter_Req_Delay, E_MBus_Delay);
    edit(E::Meter_NS_Error_Code, E_MBus_NodeState);
    edit(E::DN_ID, E_DeviceNet_Slave_ID);
    list(E::DN_BAUD, CB_DeviceNet_Slave_Baud);
    edit(E::DN_NB_IN, E_DeviceNet_Slave_Byte_OUT);
    // The port is bound as an edit field although its form is Constant, so loading and gathering
    // values pass it by.
    edit(E::Eth_PORT, E_EtherNetIP_Port);
    edit(E::Eth_NumByte_OUT, E_EtherNetIP_NB_Output);
    edit(E::PROFI_ID, E_PROFIBUS_Slave_ID_DEV);
    edit(E::PROFI_NB_IN, E_PROFIBUS_Slave_Byte_IN);
    box(E::PROFI_GSD, CB_PROFIBUS_Slave_Module_Each_Var);
    box(E::Enable_TX, CB_PROFIBUS_Slave_Reset_Data);
    edit(E::PROFI_NB_OUT, E_PROFIBUS_Slave_Byte_OUT);
    list(E::Hardware_Type, CB_Select_Device);
    list(E::Sel_Dev_MBus_Present, CB_SD_Wire_Present_MBus);
    list(E::wMBus_Mode, CB_wMBus_Mode);
    list(E::wMBus_Radio_Channel, CB_wMBus_Radio_Channel);
    box(E::PROFINET_EN_GAT, CB_EN_GAT);
    edit(E::PROFINET_PORT, E_PORT);
    edit(E::PROFINET_NAME_STA, E_Profinet_Name_Station);
    edit(E::PROFINET_NB_OUT, E_NB_OUT_PROFINET);
    box(E::PROFINET_AUTO_CALC_BYTE, CB_Auto_Calc_Bytes);
    edit(E::CAN_ID_DEV, E_ID_CANopen);
    list(E::CAN_BAUD, CB_Baud_CANopen);
    box(E::CAN_SET_OPE, CB_Set_Ope_CANopen);
    box(E::CAN_NET_OPE, CB_Net_Ope_CANopen);
    edit(E::CAN_DELAY, E_NO_Delay_CANopen);
    edit(E::CAN_SDO_TIMEOUT, E_SDO_TO_CANopen);
    box(E::CANopen_Enable_Sync, CB_CANopen_En_Sync);
    edit(E::CANopen_Sync_Time, E_CANopen_Sync_Time);
    // Types 2, 4 and 6 come to the default case. The written order of type 6 has no Working_mode,
    // so its binding is never loaded or saved.
    switch (state_.Converter_Type) {
    case 1:
        list(E::Working_mode, CB_DeviceNet_Slave_Working_Mode);
        break;
    case 3:
        list(E::Working_mode, CB_PROFIBUS_Slave_Work_Mode);
        break;
    case 5:
        list(E::Working_mode, CB_PROFINET_Working_Mode);
        break;
    default:
        list(E::Working_mode, CB_EtherNetIP_Working_Mode);
        break;
    }
    // The two ports are constants the window only shows.
    E_EtherNetIP_Port->setText(QString::fromLatin1(element_info(E::Eth_PORT).text));
    E_PORT->setText(QString::fromLatin1(element_info(E::PROFINET_PORT).text));
}

// Signals are connected by searching the children, so a widget created after this call would not
// set Is_Change. textChanged and currentIndexChanged also fire when the program sets a value,
// which is why FormShow clears Is_Change at its end.
void TFParGen::connect_fields() {
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { On_Change(edit); });
    for (QComboBox* list : findChildren<QComboBox*>())
        connect(list, &QComboBox::currentIndexChanged, this, [this, list] { On_Change(list); });
    // clicked comes from the user and not from setChecked, so loading a file or unticking a box in
    // Auto_Calc_Bytes does not run On_Click.
    for (QCheckBox* box : findChildren<QCheckBox*>())
        connect(box, &QCheckBox::clicked, this, [this, box] { On_Click(box); });
    for (const Group& g : groups_) {
        connect(g.collapse, &QToolButton::clicked, this,
                [this, button = g.collapse] { Btn_GB_Collapse(button); });
        connect(g.expand, &QToolButton::clicked, this,
                [this, button = g.expand] { Btn_GB_Expande(button); });
    }
    for (const auto* octets :
         {&E_EtherNetIP_IP, &E_EtherNetIP_SM, &E_EtherNetIP_GAT, &E_IP, &E_SM, &E_GAT}) {
        for (QLineEdit* octet : *octets)
            octet->installEventFilter(this);
    }
    // Typing never makes the station name longer than the name-of-station rule allows; a
    // longer name from the file stays whole, so that OK can refuse it as it stands, and can
    // only be shortened.
    E_Profinet_Name_Station->setMaxLength(Station_Name_Max_Length);
    // The limit follows the text down: a name 5 characters over the rule has a limit equal to its
    // length, and deleting one character lowers the limit to 4 over. Once the name fits, the limit
    // stays at the rule's own.
    connect(E_Profinet_Name_Station, &QLineEdit::textChanged, this, [this](const QString& text) {
        E_Profinet_Name_Station->setMaxLength(
            std::max<int>(Station_Name_Max_Length, static_cast<int>(text.size())));
    });
    // textEdited is sent for typing but not for setText, so the handler's own setText does not
    // call it again.
    connect(E_Profinet_Name_Station, &QLineEdit::textEdited, this, &TFParGen::type_station_name);
    connect(Btn_OK, &QPushButton::clicked, this, &TFParGen::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TFParGen::reject);
}

// The rows a type leaves out of the groups it shows.
void TFParGen::hide_rows_of_type() {
    const int type = state_.Converter_Type;
    // The port, byte count and working mode rows are hidden here, and Move_GroupBoxs asks the same
    // shown_short for the group's height. Both must agree, or the box would end above or below its
    // last visible row.
    const bool short_ethernet = shown_short(type, G::EtherNetIP);
    for (QWidget* w : std::initializer_list<QWidget*>{
             L_EtherNetIP_Port, E_EtherNetIP_Port, L_EtherNetIP_NB_Output, E_EtherNetIP_NB_Output,
             L_EtherNetIP_Working_Mode, CB_EtherNetIP_Working_Mode})
        w->setVisible(!short_ethernet);
    const bool short_canopen = shown_short(type, G::CANopen);
    CB_CANopen_En_Sync->setVisible(!short_canopen);
    E_CANopen_Sync_Time->setVisible(!short_canopen);
}

void TFParGen::Collapse_Expand_Creation() {
    for (std::size_t g = 0; g < ParGen_Group_Count; ++g)
        set_expanded(static_cast<ParGen_Group>(g), true);
}

// This changes the group's state but not the layout, so callers follow it with Move_GroupBoxs.
// Hiding the first row is enough for collapsing: the collapsed box is 26 high, and the rows
// further down are cut off by its edge.
void TFParGen::set_expanded(ParGen_Group group, bool expanded) {
    Group& g = groups_[group_index(group)];
    for (QWidget* w : g.first_row)
        w->setVisible(expanded);
    g.collapse->setVisible(expanded);
    g.expand->setVisible(!expanded);
    GB_Visible[group_index(group)] = expanded;
}

// The sender is compared with the collapse button of each group; a sender that matches none
// changes no state, and the layout is merely done again.
void TFParGen::Btn_GB_Collapse(QObject* sender) {
    for (std::size_t g = 0; g < ParGen_Group_Count; ++g) {
        if (sender == groups_[g].collapse)
            set_expanded(static_cast<ParGen_Group>(g), false);
    }
    Move_GroupBoxs();
}

void TFParGen::Btn_GB_Expande(QObject* sender) {
    for (std::size_t g = 0; g < ParGen_Group_Count; ++g) {
        if (sender == groups_[g].expand)
            set_expanded(static_cast<ParGen_Group>(g), true);
    }
    Move_GroupBoxs();
}

// Places the groups, the buttons and the window from the current list choices and the expanded
// states. It may be called at any time after the constructor has set those states, and it starts
// afresh each time, so repeated calls do not add up.
void TFParGen::Move_GroupBoxs() {
    const int type = state_.Converter_Type;
    const std::vector<ParGen_Group> shown = shown_groups(type, CB_Select_Device->currentIndex(),
                                                         CB_SD_Wire_Present_MBus->currentIndex());
    if (shown.empty())
        return; // no converter type of the family
    // Room given to texts by the previous call is taken back before the controls are measured,
    // since the last step of this method gives it again.
    shell::take_back_texts_room(this);
    Per_Group<int> lowest_bottom{};
    for (std::size_t g = 0; g < ParGen_Group_Count; ++g) {
        const QWidget* lowest = shown_short(type, static_cast<ParGen_Group>(g))
                                    ? groups_[g].lowest_short
                                    : groups_[g].lowest;
        // The bottom edge within the group box: a lowest control at y 100 with height 21 gives
        // 121, and with the margin of 15 the expanded group becomes 136 high. If it is the first
        // group, at 70, the next one starts at 70 + 136 + 6 = 212.
        lowest_bottom[g] = lowest->y() + lowest->height();
    }
    const Group_Stack stack = stack_groups(shown, GB_Visible, lowest_bottom);
    for (const Group& g : groups_)
        g.box->hide();
    // The groups, and the window, are wider where a translation's texts need it.
    const auto place_groups = [this, &stack](int wider) {
        // Places the stacked groups with the given extra width and returns by how much the texts
        // of the worst group still overflow, or 0 when they fit.
        int overflow = 0;
        for (const Group_Place& place : stack.groups) {
            const Group& g = groups_[group_index(place.group)];
            // Taken before setGeometry changes the width, because the corner buttons move by the
            // difference from the present width. A box still 40 wider from an earlier layout gives
            // -40 in the first pass, which brings its buttons back.
            const int more = Group_Width + wider - g.box->width();
            g.box->setGeometry(Group_Left, place.top, Group_Width + wider, place.height);
            for (QWidget* corner : {g.collapse, g.expand})
                corner->move(corner->x() + more, corner->y());
            g.box->show();
            overflow = std::max(overflow, shell::texts_overflow(g.box));
        }
        return overflow;
    };
    // The first pass at normal width measures the overflow, and a second pass follows only when
    // there is some. The extra is capped at 312, so a group is at most 608 wide and the window at
    // most 624.
    const int wider = std::min(place_groups(0), ParGen_Client_Width);
    if (wider > 0)
        place_groups(wider);
    const int width = ParGen_Client_Width + wider;
    if (auto* title = findChild<QWidget*>(QStringLiteral("P_Title")))
        title->resize(width, title->height());
    // Centres the two buttons with a gap of 8 between them: for a width of 312 and two buttons of
    // 75, OK starts at (312 - 75 - 8 - 75) / 2 = 77 and Cancel at 160.
    const int buttons_left = (width - Btn_OK->width() - 8 - Btn_Cancel->width()) / 2;
    Btn_OK->move(buttons_left, stack.buttons_top);
    Btn_Cancel->move(buttons_left + Btn_OK->width() + 8, stack.buttons_top);
    setFixedSize(width, stack.client_height);
    shell::give_texts_room(this);
}

// The paths are stored first because FormShow reads both files from them and OK writes to the
// first one later. open returns at once while the window is still showing, so a caller learns the
// outcome from the dialog's signals.
void TFParGen::Show_ParGen(const QString& File_ParGen, const QString& File_MBus) {
    File_ParGen_ = File_ParGen;
    File_MBus_ = File_MBus;
    FormShow();
    open();
}

void TFParGen::FormShow() {
    ParGen_Read read = read_pargen(File_ParGen_, state_.Converter_Type);
    // An unreadable file gives the type's defaults, never what an earlier showing left.
    unreadable_file_ = read.error.has_value();
    if (read.error)
        boxes_.error(state_.text(platform::failure_box(
            *read.error, unreadable_file_outcome(
                             Message(u"The window shows default values, not the file's. OK asks "
                                     u"before it replaces the file with them, and keeps the old "
                                     u"one beside it as a .bad file.")))));
    // The values go into the fields before the two calls that depend on them: Auto_Calc_Bytes
    // looks at the tick box and the working mode, and Move_GroupBoxs at the two device lists.
    show_values(read.values);
    report_outside_lists(read.outside_lists);
    Auto_Calc_Bytes();
    Move_GroupBoxs();
    // Must stay last: filling the fields has set the flag through On_Change, and without this line
    // closing an untouched window would ask about changes.
    Is_Change = false;
}

// A list cannot show a number that is no entry of it: the user is told what it shows
// instead, before OK saves that.
void TFParGen::report_outside_lists(const std::vector<ParGen_Read::Outside_List>& lists) {
    // All lists are reported in one box, one line for each, rather than in a row of boxes.
    if (lists.empty())
        return;
    QStringList lines;
    for (const ParGen_Read::Outside_List& list : lists) {
        const QComboBox* field = fields_[element_index(list.element)].list;
        lines << state_.text(Message(
            u"%1 holds %2 in the file, which is no entry of its list; the window shows %3, and "
            u"OK saves that.",
            field_label(list.element, state_.Converter_Type),
            Message::verbatim(u'"' + platform::shown_text(list.found) + u'"'),
            Message::verbatim(u'"' + field->itemText(list.shown) + u'"')));
    }
    boxes_.warning(lines.join(u'\n'), platform::Box_Buttons::Ok);
}

// Touches the fields of the type's own elements; widgets that belong to other types keep what they
// hold. Setting one of the two device lists can already run Move_GroupBoxs from here, through
// On_Change.
void TFParGen::show_values(const ParGen_Values& values) {
    for (const ParGen_Element element : written_order(state_.Converter_Type)) {
        const ParGen_Element_Info& info = element_info(element);
        const Field& field = fields_[element_index(element)];
        switch (info.form) {
        case Value_Form::Edit:
            // The limit is raised before setText, since a line edit cuts a text that is longer
            // than its limit.
            if (field.edit == E_Profinet_Name_Station) // a longer name is shown whole
                E_Profinet_Name_Station->setMaxLength(std::max<int>(
                    Station_Name_Max_Length, static_cast<int>((values.*info.edit).size())));
            field.edit->setText(values.*info.edit);
            break;
        case Value_Form::Index:
            field.list->setCurrentIndex(values.*info.index);
            break;
        case Value_Form::Flag:
            field.box->setChecked(values.*info.flag);
            break;
        case Value_Form::Constant:
            break; // the field shows its constant from the start
        }
    }
}

// Starts from a record of defaults, so elements that the type does not write keep their default
// and not what a hidden field holds.
ParGen_Values TFParGen::field_values() const {
    ParGen_Values values;
    for (const ParGen_Element element : written_order(state_.Converter_Type)) {
        const ParGen_Element_Info& info = element_info(element);
        const Field& field = fields_[element_index(element)];
        switch (info.form) {
        case Value_Form::Edit:
            values.*info.edit = field.edit->text();
            break;
        case Value_Form::Index:
            values.*info.index = field.list->currentIndex();
            break;
        case Value_Form::Flag:
            values.*info.flag = field.box->isChecked();
            break;
        case Value_Form::Constant:
            break;
        }
    }
    return values;
}

// The steps go from harmless to final: check the values, ask about an unreadable file, write. Any
// step that fails returns with the window open and the fields as they are, so nothing typed is
// lost, and accept is reached only after a successful write.
void TFParGen::Btn_OKClick() {
    const int type = state_.Converter_Type;
    const ParGen_Values values = field_values();
    if (const auto failure = Controllo_Dati(values, type)) {
        boxes_.error(check_message(*failure, state_.Lang));
        show_failed_field(failure->element);
        return;
    }
    if (unreadable_file_ && !replace_unreadable_file())
        return;
    if (const auto error = write_pargen(File_ParGen_, values, type)) {
        boxes_.error(state_.text(platform::failure_box(*error, nothing_saved)));
        return;
    }
    accept();
}

// The field that a refusal names takes the focus with its text selected, so that what the
// user types next mends it; a collapsed group that holds it opens first.
void TFParGen::show_failed_field(ParGen_Element element) {
    const Field& field = fields_[element_index(element)];
    // At most one kind is bound to an element, and the casts give the branches a common type. An
    // element with no widget leaves the focus where it is.
    QWidget* widget = field.edit   ? static_cast<QWidget*>(field.edit)
                      : field.list ? static_cast<QWidget*>(field.list)
                                   : static_cast<QWidget*>(field.box);
    if (!widget)
        return;
    for (std::size_t g = 0; g < ParGen_Group_Count; ++g) {
        // GB_Visible tells whether a group is expanded, not whether its box is shown. The layout
        // is done again at once, so the field has its room before it takes the focus.
        if (!GB_Visible[g] && groups_[g].box->isAncestorOf(widget)) {
            set_expanded(static_cast<ParGen_Group>(g), true);
            Move_GroupBoxs();
        }
    }
    widget->setFocus(Qt::OtherFocusReason);
    if (field.edit)
        field.edit->selectAll();
}

// Asks before a file that could not be read is replaced, and keeps it beside the new one.
bool TFParGen::replace_unreadable_file() {
    // The file is looked up again because it may have been removed while the window was open; then
    // there is nothing to keep and no reason to ask.
    if (!platform::find_project_file(File_ParGen_).exists) {
        unreadable_file_ = false;
        return true;
    }
    const QString question =
        state_.text(
            Message(u"The file %1 could not be read when this window opened.", File_ParGen_)) +
        u'\n' +
        state_.text(Message(u"Replace it with the settings shown? The unreadable file is kept "
                            u"beside it under the ending .bad."));
    // Any answer but Yes leaves unreadable_file_ set, so the next OK asks again.
    if (boxes_.confirm(question) != platform::Box_Answer::Yes)
        return false;
    if (const auto error = set_aside_unreadable_pargen(File_ParGen_)) {
        boxes_.error(state_.text(platform::failure_box(*error, nothing_saved)));
        return false;
    }
    // The old file is now set aside. If the write that follows fails, another OK neither asks nor
    // sets a file aside a second time.
    unreadable_file_ = false;
    return true;
}

// Cancel, the Escape key and the window's close button all come through this override, so the
// question about lost changes is asked in one place. Without changes the window closes at once.
void TFParGen::reject() {
    if (Is_Change && boxes_.confirm(state_.text(467)) != platform::Box_Answer::Yes)
        return;
    QDialog::reject();
}

void TFParGen::On_Change(QObject* sender) {
    Is_Change = true;
    // These two lists decide which groups are shown, so a new choice needs a new layout; other
    // fields only mark the change.
    if (sender == CB_Select_Device || sender == CB_SD_Wire_Present_MBus)
        Move_GroupBoxs();
}

void TFParGen::On_Click(QObject* sender) {
    Is_Change = true;
    if (sender == CB_Auto_Calc_Bytes)
        Auto_Calc_Bytes();
}

// The PROFINET byte count follows the saved network while the box is ticked. When the
// network cannot be counted, the box is unticked and the box says why, also while the
// file is loaded, so that OK never saves a count that is not the network's.
void TFParGen::Auto_Calc_Bytes() {
    if (state_.Converter_Type != 5)
        return;
    // Gives the byte count back to the user: the field can be edited again and keeps its present
    // number.
    const auto untick = [this] {
        CB_Auto_Calc_Bytes->setChecked(false);
        E_NB_OUT_PROFINET->setEnabled(true);
    };
    if (!CB_Auto_Calc_Bytes->isChecked()) {
        E_NB_OUT_PROFINET->setEnabled(true);
        return;
    }
    // Tested before the network is read, because the automatic count is not offered in this mode
    // and the file would be read for nothing.
    if (CB_PROFINET_Working_Mode->currentIndex() == Single_Slave) {
        boxes_.error(state_.text(859));
        untick();
        return;
    }
    const Network_Byte_Count count = profinet_bytes_from_network(File_MBus_, state_.Converter_Type);
    if (count.error) {
        boxes_.error(state_.text(platform::failure_box(
            *count.error, Message(u"The automatic count is off, and the field keeps its number, "
                                  u"which OK saves. Make the network file readable for you or "
                                  u"correct it, then tick %1 again.",
                                  shell::table_text(1409)))));
        untick();
        return;
    }
    // The field is locked while the count is automatic. setText still works on a disabled field,
    // and field_values reads it like any other, so the counted number is what OK saves.
    E_NB_OUT_PROFINET->setEnabled(false);
    E_NB_OUT_PROFINET->setText(QString::number(count.bytes));
}

// The filter is installed on the 24 octet fields, so a dot typed elsewhere, such as in the station
// name, is not taken away. Other events go on to the base class.
bool TFParGen::eventFilter(QObject* watched, QEvent* event) {
    if (shell::is_dot_key(event)) {
        KeyPress(watched);
        return true; // the dot itself is never typed
    }
    return QDialog::eventFilter(watched, event);
}

// A dot in an octet field moves the focus to the next octet of the address chain.
void TFParGen::KeyPress(QObject* sender) {
    // The chain runs through the IP, SM and GAT octets in that order, so the dot after the fourth
    // IP octet leads on to the first SM octet. For a type with no branch below it stays empty.
    std::vector<QLineEdit*> chain;
    const int type = state_.Converter_Type;
    const auto add = [&chain](const std::array<QLineEdit*, 4>& octets) {
        chain.insert(chain.end(), octets.begin(), octets.end());
    };
    if (type == 2 || type == 4 || type == 6) {
        add(E_EtherNetIP_IP);
        add(E_EtherNetIP_SM);
        add(E_EtherNetIP_GAT);
    } else if (type == 5) {
        add(E_IP);
        add(E_SM);
        add(E_GAT);
    }
    shell::focus_next_octet(sender, chain);
}

// Letters typed into the station name become lower case.
void TFParGen::type_station_name(const QString& text) {
    // The whole text is lowered, not just the new letter, so the first edit also changes capitals
    // that came from the file.
    const QString lower = text.toLower();
    if (lower == text)
        return;
    // setText puts the cursor at the end, so its place is kept and restored. Typing B between a
    // and c gives "aBc" with the cursor at 2, and it is still at 2 in "abc".
    const int cursor = E_Profinet_Name_Station->cursorPosition();
    E_Profinet_Name_Station->setText(lower);
    E_Profinet_Name_Station->setCursorPosition(cursor);
}

// The activation event comes both when the window gains and when it loses activation, hence the
// test of isActiveWindow. The move changes y alone and leaves x as it was.
void TFParGen::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // FormActivate: a window whose top edge lies above the screen comes down to it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && y() < 0)
        move(x(), 0);
}

} // namespace project
