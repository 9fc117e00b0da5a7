/*
 * Builds the main window, lays its step buttons out for the converter type and turns clicks into
 * calls on Main_Steps. The open project, the settings and the language table live in the shared
 * state_, which the dialogs change too, so the window reads them afresh at each click or refresh.
 * Dialog results come back later through the ..._Accepted methods. Building runs in a fixed order:
 * controls first, then FormCreate, which loads settings, texts and the last project into them. A
 * timer drives the version check, and closing the window saves the settings.
 */
#include "main_window.h"
#include "compiler/update_path.h"

#include "platform/click_label.h"
#include "platform/file_case.h"
#include "shell/maker_links.h"
#include "shell/project_folders.h"
#include "shell/scan_values.h"
#include "shell/settings_file.h"
#include "shell/start_up.h"
#include "shell/text_room.h"
#include "shell/widget_texts.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace app {

using namespace shell;

namespace {

// In milliseconds: the first check comes one minute after the timer starts, and later ones two
// hours after the previous answer.
constexpr int first_check_ms = 60000;
constexpr int later_checks_ms = 7200000;

// The parent owns the button and deletes it, so no caller has to. Caption and hint stay empty
// here, because the language table is loaded only after the controls exist.
QPushButton* make_button(QWidget* parent, const char* name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

// The icon is 18 pixels smaller than the button each way, which leaves a margin of 9 on each side:
// a button 40 wide gets an icon 22 wide.
QPushButton* make_picture_button(QWidget* parent, const char* name, const Rect& r,
                                 QStyle::StandardPixmap picture) {
    QPushButton* button = make_button(parent, name);
    button->setGeometry(r.x, r.y, r.width, r.height);
    button->setIcon(parent->style()->standardIcon(picture));
    button->setIconSize(QSize(r.width - 18, r.height - 18));
    return button;
}

// The maker's web address as the window shows it: its host name.
QString maker_address_text(const QString& maker_url) {
    const QUrl url(maker_url);
    // An address written without a scheme parses as a relative path with an empty host, so it is
    // then shown whole rather than as an empty label.
    return url.host().isEmpty() ? maker_url : url.host();
}

void set_geometry(QWidget* widget, const Rect& r) {
    widget->setGeometry(r.x, r.y, r.width, r.height);
}

// A point_size of 0 keeps the size the widget already has; Qt accepts only sizes above zero.
void set_bold(QWidget* widget, int point_size = 0) {
    QFont font = widget->font();
    font.setBold(true);
    if (point_size > 0)
        font.setPointSize(point_size);
    widget->setFont(font);
}

} // namespace

// Build_Controls has to come first, since FormCreate writes into the labels and places the buttons
// it makes. `steps` is only stored: the registry that implements it is still in the middle of
// creating this window.
TFKombraeFirmWare::TFKombraeFirmWare(Program_State& state, Main_Steps& steps,
                                     const Window_Services& services, Maker_Site maker,
                                     const QString& program_folder)
    : QWidget(nullptr), state_(state), steps_(steps), services_(services),
      maker_(std::move(maker)) {
    setObjectName(QStringLiteral("TFKombraeFirmWare"));
    Build_Controls();
    FormCreate(program_folder);
}

// Makes every control once, including those the converter type will not show, so that later code
// can use any of the pointers without a null test. What is shown, and where the steps stand, is
// settled afterwards by Lay_Out_Steps.
void TFKombraeFirmWare::Build_Controls() {
    // A fixed single border with the system menu only: no minimise or maximise box.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    L_SW_Code = make_plain_label(this, "L_SW_Code", 16, 4, 480, 36);
    set_bold(L_SW_Code, 20);
    L_SW_Code->setStyleSheet(QStringLiteral("color: #808080;"));
    L_SW_Desc = make_plain_label(this, "L_SW_Desc", 16, 40, 480, 20);
    set_bold(L_SW_Desc);

    Btn_Info =
        make_picture_button(this, "Btn_Info", Btn_Info_Rect, QStyle::SP_MessageBoxInformation);
    Btn_Opz = make_picture_button(this, "Btn_Opz", Btn_Opz_Rect, QStyle::SP_FileDialogDetailedView);
    Btn_Close =
        make_picture_button(this, "Btn_Close", Btn_Close_Rect, QStyle::SP_DialogCloseButton);

    L_Begin = make_plain_label(this, "L_Begin", 16, 70, 60, 36);
    L_Begin->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    set_bold(L_Begin);
    // Made before the two project labels because later siblings are stacked above earlier ones.
    // The frame spans x 80 to 506 and y 64 to 110, and the labels lie inside it, from x 88 to 500
    // and from y 67 to 106.
    Shape2 = new QFrame(this);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Shape2->setFrameShape(QFrame::Box);
    Shape2->setGeometry(80, 64, 426, 46);
    L_Name_Conf = make_plain_label(this, "L_Name_Conf", 88, 67, 412, 19);
    L_Name_Conf_L2 = make_plain_label(this, "L_Name_Conf_L2", 88, 87, 412, 19);
    set_bold(L_Name_Conf_L2);
    Btn_ScanDecode = make_button(this, "Btn_ScanDecode");
    set_geometry(Btn_ScanDecode, Btn_ScanDecode_Rect);
    Build_Steps();
    Build_Links_And_Timer();

    // Runs after Build_Steps, because the button pointers have no value before that. Each lambda
    // keeps its own button by value and passes it to Btn_Click, which tells the buttons apart by
    // pointer. A new button has to be added here as well as there.
    for (QPushButton* button :
         {Btn_New, Btn_Open, Btn_Close, Btn_Info, Btn_Opz, Btn_Prm_Gen, Btn_MBus, Btn_PROFIBUS_GSD,
          Btn_PROFINET_XML, Btn_SDO_Server_CANopen, Btn_SDO_Client_CANopen, Btn_PDO_CANopen,
          Btn_CANopen_EDS, Btn_CreateBin, Btn_ScanDecode})
        connect(button, &QPushButton::clicked, this, [this, button] { Btn_Click(button); });
}

// The step labels and buttons; Lay_Out_Steps places them for the converter type.
void TFKombraeFirmWare::Build_Steps() {
    for (std::size_t i = 0; i < L_Step.size(); ++i) {
        // Zero size for now: Lay_Out_Steps gives a geometry to the labels the layout uses and
        // leaves the others hidden.
        L_Step[i] = make_plain_label(this, "", 0, 0, 0, 0);
        // The names count from 1, so index 0 becomes L_Step_1 and index 7 becomes L_Step_8.
        L_Step[i]->setObjectName(QStringLiteral("L_Step_%1").arg(i + 1));
        set_bold(L_Step[i]);
    }
    Btn_New = make_button(this, "Btn_New");
    Btn_Open = make_button(this, "Btn_Open");
    Btn_Prm_Gen = make_button(this, "Btn_Prm_Gen");
    Btn_MBus = make_button(this, "Btn_MBus");
    Btn_PROFIBUS_GSD = make_button(this, "Btn_PROFIBUS_GSD");
    Btn_PROFINET_XML = make_button(this, "Btn_PROFINET_XML");
    Btn_SDO_Server_CANopen = make_button(this, "Btn_SDO_Server_CANopen");
    Btn_SDO_Client_CANopen = make_button(this, "Btn_SDO_Client_CANopen");
    Btn_PDO_CANopen = make_button(this, "Btn_PDO_CANopen");
    Btn_CANopen_EDS = make_button(this, "Btn_CANopen_EDS");
    Btn_CreateBin = make_button(this, "Btn_CreateBin");
}

// The link label stays hidden until Version_Checked finds a newer version, and the timer is only
// prepared here: Set_Update_Timer starts it once the settings have been read.
void TFKombraeFirmWare::Build_Links_And_Timer() {
    auto* korvex = new platform::Click_Label(this);
    korvex->setObjectName(QStringLiteral("L_Korvex"));
    korvex->setStyleSheet(QStringLiteral("color: #0000c0; text-decoration: underline;"));
    connect(korvex, &platform::Click_Label::clicked, this, &TFKombraeFirmWare::L_KorvexClick);
    L_Korvex = korvex;

    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::HLine);
    Shape1->setFrameShadow(QFrame::Plain);

    LL_Update = new QLabel(this);
    LL_Update->setObjectName(QStringLiteral("LL_Update"));
    LL_Update->setTextFormat(Qt::RichText);
    // With this off, Qt emits linkActivated instead of opening the link itself, so the click
    // reaches LL_UpdateLinkClick.
    LL_Update->setOpenExternalLinks(false);
    LL_Update->hide();
    connect(LL_Update, &QLabel::linkActivated, this, &TFKombraeFirmWare::LL_UpdateLinkClick);

    Timer_Update = new QTimer(this);
    Timer_Update->setObjectName(QStringLiteral("Timer_Update"));
    Timer_Update->setInterval(first_check_ms);
    connect(Timer_Update, &QTimer::timeout, this, &TFKombraeFirmWare::Timer_UpdateTimer);
}

// The order of the steps matters. The folders must be known before the settings and language files
// can be found, the settings name the language and the last project, and the project must be
// reopened before its labels are shown. A fault in either file is reported and start-up goes on.
void TFKombraeFirmWare::FormCreate(const QString& program_folder) {
    // 1. The language table, empty until step 9 fills it.
    state_.Lang = Lang_Table{};
    // 2. The steps of the converter type.
    Lay_Out_Steps();
    // 3, 4. The program folder and MASTER, PROJECTS and LANGUAGE in it.
    Set_Program_Folders(state_, program_folder);
    // 5, 6. The settings of the last run, or their defaults.
    state_.Name_Project.clear();
    // A fault in the file is shown once the language it names is loaded (step 9).
    const auto settings_error = Read_Settings(state_);
    // 7.
    Set_Update_Timer();
    // 8. The caption and product texts of the converter type.
    Set_Type_Texts(state_);
    set_window_caption(this, state_.Caption_Main);
    set_label_text(L_SW_Code, state_.SW_Code);
    set_label_text(L_SW_Desc, state_.SW_Desc);
    // 9.
    const QString lang_error = Load_Lang(state_.Lang, state_.Path_Language, state_.Language);
    // Looked up only now, after Load_Lang has filled the table that text() reads. The language
    // fault below arrives as finished text, so only the advice added to it goes through the
    // lookup.
    if (settings_error)
        services_.boxes.error(state_.text(*settings_error));
    if (!lang_error.isEmpty())
        services_.boxes.error(lang_error + QStringLiteral("\n\n") +
                              state_.text(platform::Message(
                                  u"Texts that the file could not give are shown in English. "
                                  u"Make the file readable for you or correct it, then choose "
                                  u"the language again in the options.")));
    // 10. The last project, when its folder is still there.
    Reopen_Last_Project(state_);
    Show_Project_Labels();
    // 11. The lists of scanned meters belong to the scan, which makes them itself.
    // 12.
    Set_Lang();
    // 13-15.
    Set_Files(state_);
    state_.Read_Back = true;
    state_.Copy_Row_Buffer.clear();
}

// The switch has no default, so a compiler that checks enum switches can point out a missing case.
// Lay_Out_Steps uses the result without a null test, so a step added to a layout needs its case
// here too.
QPushButton* TFKombraeFirmWare::step_button(Step_Button step) const {
    switch (step) {
    case Step_Button::New:
        return Btn_New;
    case Step_Button::Open:
        return Btn_Open;
    case Step_Button::Prm_Gen:
        return Btn_Prm_Gen;
    case Step_Button::MBus:
        return Btn_MBus;
    case Step_Button::PROFIBUS_GSD:
        return Btn_PROFIBUS_GSD;
    case Step_Button::PROFINET_XML:
        return Btn_PROFINET_XML;
    case Step_Button::SDO_Server_CANopen:
        return Btn_SDO_Server_CANopen;
    case Step_Button::SDO_Client_CANopen:
        return Btn_SDO_Client_CANopen;
    case Step_Button::PDO_CANopen:
        return Btn_PDO_CANopen;
    case Step_Button::CANopen_EDS:
        return Btn_CANopen_EDS;
    case Step_Button::CreateBin:
        return Btn_CreateBin;
    }
    return nullptr;
}

// Hides the type-dependent controls first and then shows what the layout lists, so the result does
// not depend on what was visible before. New, Open, Prm_Gen, MBus and CreateBin are not in the
// hide list and stay visible for every type; the layout only places them.
void TFKombraeFirmWare::Lay_Out_Steps() {
    const Main_Layout layout = main_layout(state_.Converter_Type);
    for (QLabel* label : L_Step)
        label->hide();
    for (QPushButton* button : {Btn_PROFIBUS_GSD, Btn_PROFINET_XML, Btn_SDO_Server_CANopen,
                                Btn_SDO_Client_CANopen, Btn_PDO_CANopen, Btn_CANopen_EDS})
        button->hide();
    for (const Placed_Step& placed : layout.steps) {
        QPushButton* button = step_button(placed.button);
        set_geometry(button, placed.geometry);
        button->show();
    }
    // Labels are filled from the front, so a layout with five step labels uses L_Step[0] to
    // L_Step[4] and leaves the rest hidden. L_Step has eight entries, and a layout must not list
    // more.
    for (std::size_t i = 0; i < layout.step_labels.size(); ++i) {
        set_geometry(L_Step[i], layout.step_labels[i]);
        L_Step[i]->show();
    }
    set_geometry(L_Korvex, layout.korvex);
    set_geometry(Shape1, layout.separator);
    // The update link sits 14 pixels below the top of the separator: with the separator at y 400
    // it covers y 414 to 434. The layout's client height has to leave room for it.
    LL_Update->setGeometry(16, layout.separator.y + 14, 662, 20);
    setFixedSize(layout.client_width, layout.client_height);
    Btn_ScanDecode->setVisible(layout.scan_shown);
}

// Writes texts only and changes no visibility, so it can run again at each change of language.
// Hidden steps get their texts too, which keeps it independent of the layout.
void TFKombraeFirmWare::Set_Lang() {
    set_label_text(L_Begin, state_.text(0));
    // Text numbers run one ahead of the index: L_Step[0] takes text 1 and L_Step[7] takes text 8.
    for (std::size_t i = 0; i < L_Step.size(); ++i)
        set_label_text(L_Step[i], state_.text(static_cast<int>(i) + 1));
    set_hint(Btn_Info, state_.text(12));
    set_hint(Btn_Opz, state_.text(13));
    set_hint(Btn_Close, state_.text(14));
    struct Button_Texts {
        QPushButton* button;
        int caption;
        int hint;
    };
    // Caption and hint numbers follow no common step, so each pair is written out: Btn_New has
    // caption 15 and hint 22, Btn_CreateBin 17 and 26. A changed number must match the language
    // table.
    for (const Button_Texts& b : {
             Button_Texts{Btn_New, 15, 22},
             Button_Texts{Btn_Open, 16, 23},
             Button_Texts{Btn_CreateBin, 17, 26},
             Button_Texts{Btn_Prm_Gen, 20, 24},
             Button_Texts{Btn_MBus, 21, 25},
             Button_Texts{Btn_ScanDecode, 27, 28},
             Button_Texts{Btn_PROFIBUS_GSD, 30, 31},
             Button_Texts{Btn_PROFINET_XML, 32, 33},
             Button_Texts{Btn_SDO_Server_CANopen, 34, 35},
             Button_Texts{Btn_SDO_Client_CANopen, 36, 37},
             Button_Texts{Btn_PDO_CANopen, 38, 39},
             Button_Texts{Btn_CANopen_EDS, 40, 41},
         }) {
        set_button_text(b.button, state_.text(b.caption));
        set_hint(b.button, state_.text(b.hint));
    }
    set_label_text(L_Korvex, maker_address_text(maker_.url));
}

// Loads no table itself: state_.Lang must already hold the new language when this is called. It
// works in separate passes, so every window has its own layout back before the first new text is
// set, and room is made only when all the texts are in place.
void TFKombraeFirmWare::Change_Language() {
    // Every window back where it placed its controls for itself, then the new texts.
    for (Lang_Window* window : steps_.Lang_Windows()) {
        // Lang_Window is not itself a widget, so the cast crosses over to the QWidget side of the
        // same object; one without that side is skipped.
        if (auto* widget = dynamic_cast<QWidget*>(window))
            take_back_texts_room(widget);
    }
    for (Lang_Window* window : steps_.Lang_Windows())
        window->Set_Lang();
    // The project labels and the update link, which Set_Lang leaves, in the new words too.
    Show_Project_Labels();
    // The address stays empty until a check has found a newer version, so before that there is no
    // link to reword. A hidden label stays hidden.
    if (!update_url_.isEmpty())
        LL_Update->setText(link_html(update_url_, state_.text(19)));
    // The windows shown now (this one and the options window) fit the new texts at once;
    // the others when they are next shown.
    for (Lang_Window* window : steps_.Lang_Windows()) {
        auto* widget = dynamic_cast<QWidget*>(window);
        if (widget && widget->isVisible())
            give_texts_room(widget);
    }
}

// Path_Project alone decides whether a project counts as open, the same test as in Btn_Click. With
// one open, the second line is its name; without one, both lines come from the language table.
void TFKombraeFirmWare::Show_Project_Labels() {
    if (!state_.Path_Project.isEmpty()) {
        set_label_text(L_Name_Conf, state_.text(11));
        set_label_text(L_Name_Conf_L2, state_.Name_Project);
    } else {
        set_label_text(L_Name_Conf, state_.text(9));
        set_label_text(L_Name_Conf_L2, state_.text(10));
    }
}

// The order of the branches carries a rule. The five buttons above the Path_Project test work
// without a project; everything below it needs one and otherwise gets text 18. Where a new branch
// is placed therefore decides whether it requires an open project. Paths are read from state_ at
// the click, so they belong to the project open at that moment.
void TFKombraeFirmWare::Btn_Click(QAbstractButton* sender) {
    if (sender == Btn_New)
        Create_New_Project();
    else if (sender == Btn_Open)
        Open_Project();
    else if (sender == Btn_Close)
        close();
    else if (sender == Btn_Info)
        steps_.Show_About();
    else if (sender == Btn_Opz)
        steps_.Show_SoftOptions();
    else if (state_.Path_Project.isEmpty())
        services_.boxes.error(state_.text(18));
    else if (sender == Btn_Prm_Gen)
        steps_.Show_ParGen(state_.File_ParGen, state_.File_MBus);
    else if (sender == Btn_MBus)
        steps_.Show_Meter_Bus(state_.File_ParGen, state_.File_MBus, state_.Path_Project);
    else if (sender == Btn_PROFIBUS_GSD)
        steps_.Build_GSD_File();
    else if (sender == Btn_PROFINET_XML)
        steps_.PROFINET_XML();
    else if (sender == Btn_SDO_Server_CANopen)
        steps_.Show_SDO_Server_Access(state_.File_SDO_Server);
    else if (sender == Btn_SDO_Client_CANopen)
        steps_.Show_SDO_Client_Access(state_.File_SDO_Client);
    else if (sender == Btn_PDO_CANopen)
        steps_.Show_PDO_Access(state_.File_PDO);
    else if (sender == Btn_CANopen_EDS)
        steps_.Build_EDS_File();
    else if (sender == Btn_CreateBin)
        Update_Device();
    else if (sender == Btn_ScanDecode)
        Scan_Decode();
}

// The registry's dialog is opened without waiting for an answer, so no new project exists yet when
// this returns.
void TFKombraeFirmWare::Create_New_Project() {
    steps_.Show_New_Project();
}

void TFKombraeFirmWare::New_Project_Accepted() {
    // The dialog has made the project the open one.
    Show_Project_Labels();
}

void TFKombraeFirmWare::Open_Project() {
    steps_.Show_OpenConf();
}

void TFKombraeFirmWare::Open_Project_Accepted(const QString& Name_Conf) {
    // Both failures show their message and leave before the labels are touched. For a name that is
    // not valid, the value of the New_Project_Result enumerator serves as the text number, so
    // renumbering that enum would change the message shown here.
    switch (Open_Project_Folder(state_, Name_Conf)) {
    case Open_Result::Folder_Missing:
        // Deleted since the list was made: nothing is opened.
        services_.boxes.error(state_.text(18));
        return;
    case Open_Result::Name_Not_Valid:
        // A folder made outside the program, named as no project can be.
        services_.boxes.error(state_.text(static_cast<int>(New_Project_Result::Name_Not_Valid)));
        return;
    case Open_Result::Opened:
    // An empty choice is no error: Show_Project_Labels then finds out from the state what to show.
    case Open_Result::None_Open:
        break;
    }
    Show_Project_Labels();
}

// Runs in three stages, each of which can end the update: choosing the path, compiling for it, and
// opening the update dialog. Nothing is compiled when the first fails.
void TFKombraeFirmWare::Update_Device() {
    // The path first: the serial updaters take a smaller bank.bin.
    const compiler::Update_Path path = compiler::Choose_Update_Path(state_);
    if (path.error) {
        services_.boxes.error(state_.text(platform::failure_box(
            *path.error,
            platform::Message(u"Nothing was compiled and no update was started. Correct what is "
                              u"named above in the communication parameters (Set "
                              u"Communication), then start the update again."))));
        return;
    }
    // Compile_Bin has already shown the reason when it returns false, so there is no second
    // message here.
    if (!steps_.Compile_Bin(path.Form_Type == compiler::Boot_Form_Serial))
        return;
    // Must follow a successful Compile_Bin, because the registry hands the dialog the hold that
    // call has taken.
    steps_.Show_Boot(path.Form_Type);
}

void TFKombraeFirmWare::Scan_Decode() {
    // The question comes only when the project already has a network file; without one the scan
    // opens directly. Only the answer No stops it.
    if (platform::find_project_file(state_.File_MBus).exists &&
        services_.boxes.warning(state_.text(29), platform::Box_Buttons::Yes_No) ==
            platform::Box_Answer::No)
        return;
    steps_.Show_ScanDecode(Get_XML_Code_Dev(state_.Converter_Type), state_.File_MBus,
                           Get_Form_Type_Scan(state_.Converter_Type));
}

void TFKombraeFirmWare::Options_Accepted() {
    if (const auto error = Save_Setting(state_))
        services_.boxes.error(state_.text(platform::failure_box(
            *error, platform::Message(u"The settings were not saved: the file is as it was, and "
                                      u"the options chosen hold until the program closes. Make "
                                      u"the file and the program folder writable for you, or "
                                      u"free room on the disk, then press OK in the options "
                                      u"again."))));
    // Done even when saving failed: the options in state_ hold for this run either way, and the
    // timer follows them.
    Set_Update_Timer();
}

// Both options must be on for the timer to run. After it has been stopped, switching them on again
// begins a full interval, using the length set last.
void TFKombraeFirmWare::Set_Update_Timer() {
    if (state_.Enable_Internet && state_.Enable_Update) {
        // Already running: the countdown goes on, as re-enabling a running timer does.
        if (!Timer_Update->isActive())
            Timer_Update->start();
    } else {
        Timer_Update->stop();
    }
}

// At most one check is under way at a time. If the timer fires while an answer is awaited, this
// returns with the timer stopped, and Version_Checked starts it again.
void TFKombraeFirmWare::Timer_UpdateTimer() {
    Timer_Update->stop();
    if (version_check_running_)
        return;
    // Set before the call, so that an answer delivered from inside Check_Version still finds the
    // flag set and clears it for good.
    version_check_running_ = true;
    // The answer may come after the window is gone; QPointer turns null when the widget is
    // destroyed, and the answer is then dropped.
    QPointer<TFKombraeFirmWare> self(this);
    maker_.version_checker.Check_Version([self](bool newer) {
        if (self)
            self->Version_Checked(newer);
    });
}

void TFKombraeFirmWare::Version_Checked(bool newer) {
    version_check_running_ = false;
    if (newer) {
        update_url_ = download_page_url(maker_.url, state_.Converter_Type);
        LL_Update->setText(link_html(update_url_, state_.text(19)));
        LL_Update->show();
    } else {
        // Only the label is hidden; update_url_ keeps its last value.
        LL_Update->hide();
    }
    // Set after the answer whatever it was, so the one-minute interval serves only until the first
    // one.
    Timer_Update->setInterval(later_checks_ms);
    // The options window may have switched the check off while the answer was awaited.
    if (state_.Enable_Internet && state_.Enable_Update)
        Timer_Update->start();
}

void TFKombraeFirmWare::LL_UpdateLinkClick() {
    // The address the program built, never whatever the label's markup holds.
    if (update_url_.isValid())
        services_.urls.open_url(update_url_);
}

void TFKombraeFirmWare::L_KorvexClick() {
    // With no product page for the converter type there is no value, and the click does nothing.
    if (const auto url = product_page_url(maker_.url, state_.Converter_Type))
        services_.urls.open_url(*url);
}

// Closing is never refused: the event is accepted even when FormClose could not save.
void TFKombraeFirmWare::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TFKombraeFirmWare::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window opens centred on the screen.
    if (!centred_) {
        // A show event can come more than once; the flag keeps later ones from moving the window
        // away from where the user put it.
        centred_ = true;
        center_on_screen(this);
    }
}

void TFKombraeFirmWare::FormClose() {
    // The settings are written once, however the window is closed.
    if (closed_)
        return;
    // Set before saving, so a further close event that arrives while the error box is open does
    // not write again. A failed save is not retried.
    closed_ = true;
    if (const auto error = Save_Setting(state_))
        services_.boxes.error(state_.text(platform::failure_box(
            *error, platform::Message(u"The settings were not saved: the file is as it was, and "
                                      u"the next start takes the settings it holds. To keep the "
                                      u"ones chosen, make the file and the program folder "
                                      u"writable for you before the program is next closed."))));
}

} // namespace app
