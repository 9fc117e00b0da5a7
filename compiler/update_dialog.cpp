/*
 * Runs the update dialog in one of two shapes chosen by Form_Type, which has to be set before the
 * dialog is shown. The constructor builds all panels hidden; showEvent stacks the ones the shape
 * needs and loads the last choices from the shared program state. A click on the update button
 * either builds an updater command and starts it, or first sends echo requests from a worker
 * thread whose result comes back to the GUI thread as a queued call. Each check has its own id,
 * and echo_id_ names the one still waited for, so the late answer of a cancelled check only
 * removes its worker.
 */
#include "update_dialog.h"

#include "compiler/job_file.h"
#include "compiler/update_command.h"
#include "platform/paths.h"
#include "shell/address_edits.h"
#include "shell/ip_address.h"
#include "shell/lang_table.h"
#include "shell/port_combo.h"
#include "shell/start_program.h"
#include "shell/title_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace compiler {

namespace {

constexpr int Client_Width = 449;
constexpr int Title_Height = 69;
constexpr int Serial_Height = 51;
constexpr int IP_Height = 49;
constexpr int Options_Height = 72;
constexpr int Search_Height = 184;
constexpr int Button_Height = 40;

// Each panel starts hidden at the top left corner; one shown without being moved by showEvent
// would lie over the title.
QFrame* make_panel(QWidget* parent, int height) {
    auto* panel = new QFrame(parent);
    panel->setGeometry(0, 0, Client_Width, height);
    panel->hide();
    return panel;
}

} // namespace

TFBoot::TFBoot(shell::Program_State& state, const shell::Window_Services& services,
               platform::Serial_Port_Lister& ports, QWidget* parent)
    : QDialog(parent), state_(state), services_(services), ports_(ports) {
    // Set_Lang writes into the widgets, so they have to exist first.
    build_form();
    Set_Lang();
}

void TFBoot::build_form() {
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    const shell::Title_Panel title =
        shell::make_title_panel(this, Client_Width, Title_Height, state_.SW_Code);
    P_Title = title.P_Title;
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    P_Serial = make_panel(this, Serial_Height);
    L_COM_Port = new QLabel(QStringLiteral("Select the COM port for the Update"), P_Serial);
    L_COM_Port->setGeometry(16, 4, 300, 18);
    CB_COM_Port = new QComboBox(P_Serial);
    CB_COM_Port->setObjectName(QStringLiteral("CB_COM_Port"));
    CB_COM_Port->setGeometry(16, 24, 300, 22);
    // This placeholder carries no item data, so it counts as no port chosen; showEvent calls
    // update_ComPort before the serial form is used.
    CB_COM_Port->addItem(QStringLiteral("COM1"));
    Btn_COM_List = new QPushButton(QStringLiteral("\u21bb"), P_Serial);
    Btn_COM_List->setGeometry(324, 22, 26, 26);
    Btn_COM_List->setToolTip(QStringLiteral("Update COM Ports List"));
    connect(Btn_COM_List, &QPushButton::clicked, this, [this] { update_ComPort(); });

    P_IP_Address = make_panel(this, IP_Height);
    L_IP_Address = new QLabel(P_IP_Address);
    L_IP_Address->setGeometry(16, 4, 400, 18);
    for (int i = 0; i < 4; ++i) {
        E_IP[i] = new QLineEdit(QStringLiteral("0"), P_IP_Address);
        E_IP[i]->setObjectName(QStringLiteral("E_IP%1").arg(i + 1));
        E_IP[i]->setGeometry(16 + i * 60, 22, 44, 22);
        // Lets eventFilter see the events of the four fields before the fields do.
        E_IP[i]->installEventFilter(this);
        if (i < 3) {
            auto* dot = new QLabel(QStringLiteral("."), P_IP_Address);
            dot->setGeometry(64 + i * 60, 22, 8, 22);
        }
    }

    P_Options = make_panel(this, Options_Height);
    L_Update_Option = new QLabel(P_Options);
    L_Update_Option->setGeometry(16, 4, 400, 18);
    CB_Update_Options = new QComboBox(P_Options);
    CB_Update_Options->setGeometry(16, 24, 240, 22);
    CB_Update_Option_Read_Back = new QCheckBox(P_Options);
    CB_Update_Option_Read_Back->setGeometry(272, 24, 160, 22);
    CB_Update_Option_Read_Back->setChecked(true);

    // The device search is never shown and its button has no action.
    P_Eth_Search = make_panel(this, Search_Height);
    L_List_Device = new QLabel(P_Eth_Search);
    L_List_Device->setGeometry(16, 4, 300, 18);
    Btn_Search = new QPushButton(P_Eth_Search);
    Btn_Search->setGeometry(340, 2, 90, 24);
    ACG_List_Devices = new QTableWidget(0, 2, P_Eth_Search);
    ACG_List_Devices->setGeometry(16, 30, 416, 120);
    CB_Find_All_QXR = new QCheckBox(P_Eth_Search);
    CB_Find_All_QXR->setGeometry(16, 156, 300, 22);
    CB_Find_All_QXR->setChecked(true);

    P_Button = make_panel(this, Button_Height);
    P_Button->show();
    Btn_Cancel = new QPushButton(P_Button);
    Btn_Cancel->setGeometry(Client_Width - 290, 6, 100, 28);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    Btn_Update = new QPushButton(P_Button);
    Btn_Update->setGeometry(Client_Width - 180, 6, 170, 28);
    connect(Btn_Update, &QPushButton::clicked, this, [this] { Btn_UpdateClick(); });
}

void TFBoot::Set_Lang() {
    const auto t = [this](int number) { return state_.text(number); };
    // The titles depend on Form_Type and the port texts on the converter type, which is why
    // showEvent runs this method again at each show.
    setWindowTitle(Form_Type == 1 ? t(602) : t(600));
    L_SW_Desc->setText(Form_Type == 1 ? t(603) : t(601));
    L_IP_Address->setText(t(606));
    if (state_.Converter_Type == 1)
        L_COM_Port->setText(t(607));
    else if (state_.Converter_Type == 2)
        L_COM_Port->setText(t(626)); // 608 is replaced by 626 at once
    L_List_Device->setText(t(609));
    Btn_Search->setText(t(610));
    ACG_List_Devices->setHorizontalHeaderLabels({t(611), t(612)});
    CB_Find_All_QXR->setText(t(613));
    L_Update_Option->setText(t(614));
    CB_Update_Options->clear();
    // The index of an item is stored and passed on as the option, so the order of these texts has
    // to follow the Option_ constants 0, 1 and 2.
    CB_Update_Options->addItems({t(615), t(616), t(617)});
    CB_Update_Options->setCurrentIndex(0);
    CB_Update_Option_Read_Back->setText(t(618));
    Btn_Cancel->setText(t(619));
    Btn_Update->setText(t(620));
    // The fields take consecutive texts, 621 for the first octet up to 624 for the fourth.
    for (int i = 0; i < 4; ++i)
        E_IP[i]->setToolTip(t(621 + i));
    if (state_.Converter_Type == 1)
        CB_COM_Port->setToolTip(t(625));
    if (state_.Converter_Type == 1)
        Btn_COM_List->setToolTip(t(627));
    else if (state_.Converter_Type == 2)
        Btn_COM_List->setToolTip(t(628));
    Btn_Search->setToolTip(t(629));
    ACG_List_Devices->setToolTip(t(630));
    CB_Find_All_QXR->setToolTip(t(631));
    CB_Update_Options->setToolTip(t(632));
    CB_Update_Option_Read_Back->setToolTip(t(633));
    Btn_Cancel->setToolTip(t(634));
    Btn_Update->setToolTip(t(635));
}

void TFBoot::showEvent(QShowEvent* event) {
    Set_Lang();
    L_SW_Code->setText(state_.SW_Code);
    // All four are hidden first, or panels of the other shape would stay visible when Form_Type
    // has changed between two shows.
    for (QFrame* panel : {P_IP_Address, P_Eth_Search, P_Options, P_Serial})
        panel->hide();
    // Places the panels one below the other under the title and returns the bottom edge, where the
    // button row goes.
    const auto stack = [](std::initializer_list<QFrame*> panels) {
        int y = Title_Height;
        for (QFrame* panel : panels) {
            panel->move(0, y);
            panel->show();
            y += panel->height();
        }
        return y;
    };
    // Has to run after Set_Lang, which refills the option list and selects its first item.
    const auto restore_options = [this] {
        CB_Update_Options->setCurrentIndex(state_.Update_Option);
        CB_Update_Option_Read_Back->setChecked(state_.Read_Back);
    };
    if (Form_Type == 0 || Form_Type == 1) {
        // The serial form reaches 69 + 51 + 72 = 192, so the window is 232 high with its buttons;
        // the Ethernet form reaches 190 and is 230 high.
        const int height =
            Form_Type == 0 ? stack({P_Serial, P_Options}) : stack({P_IP_Address, P_Options});
        P_Button->move(0, height);
        setFixedSize(Client_Width, height + Button_Height);
        restore_options();
        if (Form_Type == 0) {
            setTabOrder(CB_COM_Port, Btn_COM_List);
            setTabOrder(Btn_COM_List, CB_Update_Options);
            update_ComPort();
            CB_COM_Port->setFocus();
        } else {
            QString octets[4];
            // An empty address, or one that cannot be split, leaves the fields as they are: "0" at
            // first, later what was last typed.
            if (!state_.IP_Address.isEmpty() &&
                shell::Split_IP_Address(state_.IP_Address, octets[0], octets[1], octets[2],
                                        octets[3]))
                for (int i = 0; i < 4; ++i)
                    E_IP[i]->setText(octets[i]);
            // setTabOrder links one pair at a time, so the calls follow the chain from the first
            // field to the last button.
            for (int i = 0; i < 3; ++i)
                setTabOrder(E_IP[i], E_IP[i + 1]);
            setTabOrder(E_IP[3], CB_Update_Options);
            E_IP[0]->setFocus();
        }
        setTabOrder(CB_Update_Options, CB_Update_Option_Read_Back);
        setTabOrder(CB_Update_Option_Read_Back, Btn_Cancel);
        setTabOrder(Btn_Cancel, Btn_Update);
    }
    QDialog::showEvent(event);
}

bool TFBoot::eventFilter(QObject* watched, QEvent* event) {
    // Returning true keeps the event from the field, so a dot handled here is not typed into it as
    // well.
    if (shell::take_address_dot(watched, event, E_IP))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TFBoot::update_ComPort() {
    shell::fill_port_combo(CB_COM_Port, ports_);
}

// Only the buttons are switched; the address fields and options stay editable during an echo
// check.
void TFBoot::set_busy(bool busy) {
    for (QWidget* widget : {static_cast<QWidget*>(Btn_Update), static_cast<QWidget*>(Btn_Cancel),
                            static_cast<QWidget*>(Btn_COM_List)})
        widget->setEnabled(!busy);
}

// An updater this dialog started before still runs (the wait for it ran out): it reads the
// bank files and the job file until it ends.
bool TFBoot::refuse_second_updater() {
    // Without a hold there is no record of an earlier updater, so nothing is refused.
    if (!hold_ || !hold_->updater_running())
        return false;
    services_.boxes.error(state_.text(hold_->updater_busy()));
    return true;
}

platform::Start_Hold TFBoot::updater_hold() {
    // Without a hold the updater still starts, but inherits no locks.
    return hold_ ? hold_->for_updater() : platform::Start_Hold{};
}

void TFBoot::Btn_UpdateClick() {
    if (Form_Type == 0)
        update_serial();
    else if (Form_Type == 1)
        update_ethernet();
}

void TFBoot::update_serial() {
    // The choices are saved before anything is checked, so they are kept even when the update is
    // refused.
    state_.Update_Option = CB_Update_Options->currentIndex();
    state_.Read_Back = CB_Update_Option_Read_Back->isChecked();
    Serial_Update_Inputs inputs;
    inputs.converter_type = state_.Converter_Type;
    // With no port selected this is an empty string, which Build_Updater_Call has to turn into a
    // refusal.
    inputs.port = CB_COM_Port->currentData().toString();
    inputs.option = state_.Update_Option;
    inputs.read_back = state_.Read_Back;
    inputs.Path_Master = state_.Path_Master;
    inputs.Path_Project = state_.Path_Project;
    inputs.File_ParGen = state_.File_ParGen;
    const Updater_Call_Result result = Build_Updater_Call(inputs);
    if (result.refusal) {
        services_.boxes.error(state_.text(*result.refusal));
        return;
    }
    // No call and no refusal means a converter type without a serial update: the click ends
    // without a message.
    if (!result.call || refuse_second_updater())
        return;
    // The buttons are off while the updater is waited for; if that wait runs out,
    // refuse_second_updater guards the next click.
    set_busy(true);
    shell::Start_Program(state_, services_.programs, services_.boxes, result.call->program,
                         result.call->arguments, shell::Start_Program_Max_Wait, updater_hold());
    set_busy(false);
}

void TFBoot::update_ethernet() {
    // The button is disabled during a check, but Btn_UpdateClick is public, so a second call has
    // to be stopped here too.
    if (echo_pending() || refuse_second_updater())
        return;
    const std::optional<QString> address =
        Normalise_IP_Address({E_IP[0]->text(), E_IP[1]->text(), E_IP[2]->text(), E_IP[3]->text()});
    if (!address) {
        services_.boxes.error(state_.text(637));
        return;
    }
    set_busy(true);
    // Counting up first makes 1 the first id and keeps 0 free for "none". Ids are not reused: if
    // check 1 is cancelled and check 2 started, the answer of 1 meets echo_id_ 2 and is dropped.
    const std::uint64_t id = ++last_echo_id_;
    echo_id_ = id;
    // The worker touches nothing of the dialog: it hands its plain result to the GUI
    // thread, where the dialog's destructor has not yet run (it joins the worker).
    echo_workers_.emplace(id, std::jthread([this, &pinger = services_.ping, id,
                                            address = *address](std::stop_token stop) {
                              const Echo_Check check = Send_Ping(pinger, address, stop);
                              // The queued call runs only when the GUI thread is back in its event
                              // loop, after emplace has returned, so echo_checked finds the worker
                              // in the map.
                              QMetaObject::invokeMethod(
                                  this,
                                  [this, id, address, check] { echo_checked(id, address, check); },
                                  Qt::QueuedConnection);
                          }));
}

// The second half of an Ethernet update, on the GUI thread. Only an answered check goes on to
// write the job file and start the updater, which gets no arguments because its work is described
// in that file.
void TFBoot::echo_checked(std::uint64_t id, const QString& address, const Echo_Check& check) {
    echo_workers_.erase(id); // joins the worker: it has handed over its result and is ending
    // A check cancelled when the dialog was hidden: whatever it found is not acted on.
    if (id != echo_id_)
        return;
    // From here a hide finds no check to cancel, while the buttons stay disabled until the outcome
    // has been dealt with.
    echo_id_ = 0;
    ping_res = check.ping_res;
    if (check.socket_error) {
        services_.boxes.error(state_.text(platform::Message(
            u"No echo request can be sent to %1: %2", address, *check.socket_error)));
    } else if (!check.found) {
        services_.boxes.warning(state_.text(636), platform::Box_Buttons::Ok);
    } else if (!refuse_second_updater()) {
        // Saved only after an answer, so an address that did not reply does not replace the last
        // good one.
        state_.IP_Address = address;
        // The options are read now, not at the click, so a change made during the check counts;
        // the address is the one that was checked, whatever the fields hold by now.
        state_.Update_Option = CB_Update_Options->currentIndex();
        state_.Read_Back = CB_Update_Option_Read_Back->isChecked();
        const Job_Inputs job{state_.Converter_Type, address,
                             state_.Update_Option,  state_.Read_Back,
                             state_.Path_Master,    state_.Path_Project};
        // The file has to be complete before the updater starts; if writing fails the start is
        // skipped, so the updater does not run on an older job.
        if (const auto error =
                Write_Job_File(job, platform::join_path({state_.Path_Exe, Job_File_Name})))
            services_.boxes.error(state_.text(platform::failure_box(
                *error, platform::Message(u"The update did not start: nothing was sent to the "
                                          u"converter. Make the file and the program folder "
                                          u"writable for you, or free room on the disk, then "
                                          u"press %1 again.",
                                          shell::table_text(620)))));
        else
            shell::Start_Program(state_, services_.programs, services_.boxes, Netload_Program, {},
                                 shell::Start_Program_Max_Wait, updater_hold());
    }
    // The early return for a cancelled check skips this on purpose: cancel_echo has already
    // enabled the buttons, and a newer check may have disabled them again.
    set_busy(false);
}

void TFBoot::cancel_echo() {
    if (!echo_pending())
        return;
    // The worker is only asked to stop and stays in the map, since joining it here would block the
    // GUI for the rest of its try; its queued answer removes it later.
    if (const auto worker = echo_workers_.find(echo_id_); worker != echo_workers_.end())
        worker->second.request_stop();
    echo_id_ = 0;
    set_busy(false);
}

// Every way of closing the dialog ends here, Cancel and Escape through done(), the close
// box through the close event, and a hide that bypasses both as well.
void TFBoot::setVisible(bool visible) {
    // A hide gives up the hold, so each new show needs another Take_Hold, or its updater starts
    // without the locks. Hiding twice does no harm, as both steps accept having nothing to do.
    if (!visible) {
        cancel_echo();
        // An updater still running holds what it reads by itself.
        hold_.reset();
    }
    QDialog::setVisible(visible);
}

TFBoot::~TFBoot() {
    // All workers are told to stop before the first is joined, so their last tries run out side by
    // side instead of one after the other.
    for (auto& worker : echo_workers_)
        worker.second.request_stop();
    echo_workers_.clear(); // joins them; an answer still queued goes with the dialog
}

} // namespace compiler
