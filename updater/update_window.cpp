/*
 * Builds the window with both its panels and joins the link, the update sequence and the progress
 * window to it. In automatic mode the sequence calls back to have the link made, and its signals
 * set the labels, the bar and the error boxes. In service mode a button's handler checks
 * protection, asks for a file where one is needed, and starts the operation on the link. Either
 * way Button2Click makes the link that Arm_Ser owns, and the others hold plain pointers to it, so
 * replacing it has to respect who still points there.
 */
#include "update_window.h"

#include "platform/file_access.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace updater {
namespace {

QColor colour_of(Status_Colour c) {
    switch (c) {
    case Status_Colour::Lime:
        return QColor(0x00, 0xFF, 0x00);
    case Status_Colour::Red:
        return QColor(0xFF, 0x00, 0x00);
    case Status_Colour::Grey:
        return QColor(0x80, 0x80, 0x80);
    case Status_Colour::Green:
        return QColor(0x00, 0x80, 0x00);
    case Status_Colour::Blue:
        return QColor(0x00, 0x00, 0xFF);
    case Status_Colour::Black:
        // Leaves the switch for the return below, which also serves a value outside the enum. With
        // no default label, a compiler can warn when a new colour is not handled.
        break;
    }
    return QColor(0x00, 0x00, 0x00);
}

void show_look(QLabel* label, Status_Look look) {
    label->setText(QString::fromLatin1(look.text));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour_of(look.colour));
    label->setPalette(p);
}

QLabel* hidden_label(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->hide();
    return label;
}

} // namespace

TFUpdate::TFUpdate(Build_Kind build, Command_Line command, Updater_Profile profile,
                   platform::Message_Boxes& boxes, platform::File_Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), Args(std::move(command)),
      Exe_Folder(QCoreApplication::applicationDirPath() + QLatin1Char('/')), build_(build),
      profile_(std::move(profile)), boxes_(boxes), dialogs_(dialogs) {
    setObjectName(QStringLiteral("FUpdate"));
    setWindowTitle(QString::fromLatin1(traits_of(build_).caption));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The panels come before the sequence because the connections below need GPB to exist, and the
    // Init callback needs CB_ComPort.
    Panel_Auto = build_status_panel();
    Panel_Button = build_service_panel();
    layout->addWidget(Panel_Auto);
    layout->addWidget(Panel_Button);
    L_Diagnostic = hidden_label(this, "L_Diagnostic");
    FProgress = std::make_unique<TFprogress>(profile_.sequence.progress_interval);

    sequence_ = std::make_unique<Update_Sequence>(
        build_, Args, profile_.sequence, profile_.readback_folder, [this](const QString& port) {
            // The sequence takes the same way as the Init button: the port name goes into the
            // combo box, from which Button2Click reads it. The pointer returned is borrowed;
            // Arm_Ser stays the owner.
            CB_ComPort->setCurrentText(port);
            Button2Click();
            return Arm_Ser.get();
        });
    connect(sequence_.get(), &Update_Sequence::statuses_changed, this, &TFUpdate::Show_Status);
    connect(sequence_.get(), &Update_Sequence::progress_changed, GPB, &QProgressBar::setValue);
    connect(sequence_.get(), &Update_Sequence::protection_checked, this,
            [this](bool ok) { Prot_OK = ok; });
    connect(sequence_.get(), &Update_Sequence::finished, this, &TFUpdate::sequence_finished);
    connect(sequence_.get(), &Update_Sequence::read_back_not_stored, this,
            [this](const QString& error) { boxes_.error(error); });
    connect(sequence_.get(), &Update_Sequence::port_not_opened, this,
            [this](const QString& error) { boxes_.error(error); });
    connect(FProgress.get(), &TFprogress::transfer_ended, this, &TFUpdate::service_transfer_ended);

    Timer1.setInterval(profile_.sequence.diagnostic_interval);
    connect(&Timer1, &QTimer::timeout, this, &TFUpdate::Timer1Timer);
    Timer1.start();
}

TFUpdate::~TFUpdate() = default;

QWidget* TFUpdate::build_status_panel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel_Auto"));
    auto* grid = new QGridLayout(panel);
    const auto status_label = [panel](const char* name) {
        auto* label = new QLabel(panel);
        label->setObjectName(QString::fromLatin1(name));
        // All three labels start with the look of the Init line; FormCreate gives the other two
        // their own in automatic mode.
        show_look(label, look_of(Line::Init, Line_Status::Waiting));
        return label;
    };
    LInit = status_label("LInit");
    LFirm = status_label("LFirm");
    LProj = status_label("LProj");
    grid->addWidget(new QLabel(QStringLiteral("INIT :"), panel), 0, 0, Qt::AlignRight);
    grid->addWidget(LInit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("FIRMWARE :"), panel), 1, 0, Qt::AlignRight);
    grid->addWidget(LFirm, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("PROJECT :"), panel), 2, 0, Qt::AlignRight);
    grid->addWidget(LProj, 2, 1);
    GPB = new QProgressBar(panel);
    GPB->setObjectName(QStringLiteral("GPB"));
    GPB->setRange(0, 100);
    GPB->setValue(0);
    grid->addWidget(GPB, 3, 0, 1, 2);
    grid->addWidget(new QLabel(QString::fromLatin1(traits_of(build_).version), panel), 4, 1,
                    Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    return panel;
}

QWidget* TFUpdate::build_service_panel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel_Button"));
    // Without this a child widget does not paint its palette's Window colour, and the yellow would
    // not show.
    panel->setAutoFillBackground(true);
    QPalette yellow = panel->palette();
    yellow.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0x00));
    panel->setPalette(yellow);
    auto* grid = new QGridLayout(panel);

    CB_ComPort = new QComboBox(panel);
    CB_ComPort->setObjectName(QStringLiteral("CB_ComPort"));
    // Editable so that setCurrentText takes a port name outside the list, such as Com12; a fixed
    // list would ignore it.
    CB_ComPort->setEditable(true);
    for (int i = 1; i <= 10; ++i)
        CB_ComPort->addItem(QStringLiteral("Com%1").arg(i));
    CB_ComPort->setCurrentText(QStringLiteral("Com1"));
    CB_ComPort->hide();
    L_Init_Result = hidden_label(panel, "L_Init_Result");
    L_Protection = hidden_label(panel, "L_Protection");

    const auto add_button = [panel, grid](const char* caption, int row, int column,
                                          std::function<void()> handler) {
        auto* b = new QPushButton(QString::fromLatin1(caption), panel);
        b->setObjectName(QString::fromLatin1(caption));
        b->hide(); // the service operations are there for the maker's bench only
        grid->addWidget(b, row, column);
        // A null handler, as for the two Page buttons, makes a button that stays disabled. The
        // hide above is explicit, so showing the panel does not bring the buttons up.
        if (handler)
            connect(b, &QPushButton::clicked, panel, std::move(handler));
        else
            b->setEnabled(false);
        return b;
    };
    add_button("Init", 0, 0, [this] { Button2Click(); });
    add_button("Read Protection", 0, 1, [this] { Button12Click(); });
    add_button("Read program memory", 1, 0, [this] {
        service_transfer(true, [](Tarm_SER& l) { return l.Read_Prog_Mem(0, 0); });
    });
    add_button("Write program memory", 1, 1, [this] {
        service_transfer(false, [](Tarm_SER& l) {
            qint64 size = 0;
            return l.Write_Prog_Mem(0, size);
        });
    });
    // Each pass adds one row: type 0 gives row 2 with the PG pair, type 1 gives row 3 with the Var
    // pair. type is captured by value, since the handlers run long after the loop.
    for (int type = 0; type < 2; ++type) {
        add_button(type == 0 ? "Read ext mem PG" : "Read ext mem Var", 2 + type, 0, [this, type] {
            service_transfer(true, [type](Tarm_SER& l) { return l.Read_Ext_Mem(type, 0); });
        });
        add_button(type == 0 ? "Write ext mem PG" : "Write ext mem Var", 2 + type, 1, [this, type] {
            service_transfer(false, [type](Tarm_SER& l) {
                qint64 size = 0;
                return l.Write_Ext_Mem(type, size);
            });
        });
    }
    add_button("Read ext mem Page", 4, 0, nullptr);
    add_button("Write ext mem Page", 4, 1, nullptr);
    add_button("Del ext memory", 5, 0,
               [this] { service_command([](Tarm_SER& l) { return l.Erase_Ext_Mem(); }); });
    add_button("Reset", 5, 1,
               [this] { service_command([](Tarm_SER& l) { return l.Reset_Device(); }); });
    add_button("Button4", 6, 0, [this] {
        // This button skips the protection check, so it has to look for a link itself.
        if (Arm_Ser)
            Arm_Ser->Test_Read();
    });
    return panel;
}

bool TFUpdate::FormCreate() {
    switch (Args.mode) {
    case Start_Mode::Service_Panel:
        Panel_Auto->hide();
        Panel_Button->show();
        setFixedSize(442, 237);
        return true;
    case Start_Mode::Automatic:
        Panel_Button->hide();
        Panel_Auto->show();
        setFixedSize(402, 162);
        GPB->setValue(0);
        // The sequence sends its first statuses only after start_delay, so the unused lines are
        // marked here already: without Do_FW_Write the firmware line shows Not_Used from the
        // outset.
        show_look(LFirm, look_of(Line::Firmware,
                                 Args.Do_FW_Write ? Line_Status::Waiting : Line_Status::Not_Used));
        show_look(LProj, look_of(Line::Project,
                                 Args.Do_PJ_Write ? Line_Status::Waiting : Line_Status::Not_Used));
        // T_Avvio_Auto: the window is on screen before the update starts.
        call_after(sequence_.get(), profile_.sequence.start_delay, profile_.sequence.clock,
                   [this] { sequence_->start(); });
        return true;
    case Start_Mode::Nothing_To_Do:
        break;
    }
    // No panel is chosen and no update is armed; on false, main returns without showing the
    // window.
    boxes_.error(QStringLiteral("Error!!! No update must do into device."));
    return false;
}

// The sequence keeps the raw pointer it was given, so Init must not run again while a sequence is
// using it.
void TFUpdate::Button2Click() {
    // The progress window may still point at the old link, which is deleted on the next line.
    FProgress->forget();
    Arm_Ser.reset(); // an earlier link ends its operation and lets go of the port first
    Arm_Ser = std::make_unique<Tarm_SER>(build_, CB_ComPort->currentText(), profile_.link);
    // Blocks the window's thread for at most port_open_wait, 1200 ms by default, so that the code
    // after it, here and in the sequence, can read Port_Open directly.
    Arm_Ser->wait_port_attempt(profile_.sequence.port_open_wait);
    if (!Panel_Button->isHidden())
        L_Init_Result->setText(Arm_Ser->Port_Open.load() == 1 ? QStringLiteral("Initialized")
                                                              : QStringLiteral("Error in init"));
}

void TFUpdate::Button12Click() {
    // Starts from false, so a missing link or a read that did not start counts as not passed.
    Prot_OK = false;
    if (Arm_Ser && Arm_Ser->Read_Protection() == Started) {
        // The link bounds its tries; the limit only guards against a stuck thread.
        Arm_Ser->wait_idle(std::chrono::minutes(1));
        Prot_OK = protection_passes(build_, Arm_Ser->protection_read(), Arm_Ser->Prot_Word);
    }
    L_Protection->setText(Prot_OK ? QStringLiteral("OK") : QStringLiteral("NO"));
}

// Reads the protection afresh for each transfer or command. A true result also proves that Arm_Ser
// is set, because Button12Click passes only through a link; service_transfer and service_command
// rely on that when they dereference it.
bool TFUpdate::service_protection_ok() {
    Button12Click();
    if (!Prot_OK)
        boxes_.warning(QStringLiteral("Protection"), platform::Box_Buttons::Ok);
    return Prot_OK;
}

void TFUpdate::service_transfer(bool save, const std::function<int(Tarm_SER&)>& start) {
    if (!service_protection_ok())
        return;
    platform::File_Dialog_Request request{.folder = Exe_Folder};
    if (save)
        request.default_suffix = QStringLiteral("bin");
    const QString file = save ? dialogs_.save_file(request) : dialogs_.open_file(request);
    if (file.isEmpty())
        return;
    // A completed read replaces the file it goes into: one the user already has is only
    // replaced when the user says so. Anything else of that name is refused by the link.
    if (save && platform::is_regular_file(file) &&
        boxes_.confirm(QStringLiteral("File already exists! Do you want to overwrite the file?")) !=
            platform::Box_Answer::Yes)
        return;
    // Set before start, whose operations take no file name of their own.
    Arm_Ser->File_Name = file;
    const int started = start(*Arm_Ser);
    // The progress window is given the link only when the operation runs. A File_Error is reported
    // at once; a failure to store the data shows up later, in service_transfer_ended.
    if (started == Started)
        FProgress->watch(Arm_Ser.get());
    else if (started == File_Error)
        boxes_.error(Arm_Ser->file_error().english_text());
}

void TFUpdate::service_transfer_ended() {
    if (Arm_Ser && Arm_Ser->store_error())
        boxes_.error(Arm_Ser->store_error()->english_text());
}

void TFUpdate::service_command(const std::function<int(Tarm_SER&)>& start) {
    if (service_protection_ok())
        start(*Arm_Ser);
}

void TFUpdate::Show_Status(Line_Status init, Line_Status firmware, Line_Status project) {
    show_look(LInit, look_of(Line::Init, init));
    show_look(LFirm, look_of(Line::Firmware, firmware));
    show_look(LProj, look_of(Line::Project, project));
}

void TFUpdate::Timer1Timer() {
    if (!Arm_Ser)
        return;
    // The three values are loaded one after another while the link may be working, so they need
    // not belong to the same moment.
    L_Diagnostic->setText(QStringLiteral("%1  %2  %3")
                              .arg(Arm_Ser->State.load())
                              .arg(Arm_Ser->Block_Count.load())
                              .arg(Arm_Ser->Error_Flag.load() ? 1 : 0));
}

void TFUpdate::closeEvent(QCloseEvent* event) {
    // A transfer still running is asked to stop; the link lets go of the port when the
    // window goes.
    if (Arm_Ser)
        Arm_Ser->Stop();
    // The progress window is made without a parent, so it would stay open by itself, and by
    // default an open window keeps Qt's event loop from ending.
    FProgress->close();
    event->accept();
}

} // namespace updater
