#include "soft_options_window.h"

#include "maker_links.h"

#include "platform/caption_text.h"
#include "platform/click_label.h"
#include "platform/file_access.h"
#include "platform/paths.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace shell {
namespace {

constexpr int Flag_Size = 48;
// A flag picture is small; a larger file is not read.
constexpr qint64 Flag_File_Max_Bytes = 4 * 1024 * 1024;
const QString Lang_Extension = QStringLiteral(".lng");

QLabel* plain_label(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void keep_place_when_hidden(QWidget* w) {
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
}

// The flag picture scaled into the slot, or a null pixmap when it cannot be read.
QPixmap read_flag(const QString& path) {
    QByteArray bytes;
    if (platform::read_regular_file(path, Flag_File_Max_Bytes, bytes))
        return {};
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (size.isValid())
        reader.setScaledSize(size.scaled(Flag_Size, Flag_Size, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

// Shown in place of a flag picture that exists but cannot be read.
QPixmap placeholder_flag() {
    QPixmap pixmap(Flag_Size, Flag_Size);
    pixmap.fill(QColor(0xd8, 0xd8, 0xd8));
    return pixmap;
}

} // namespace

TFSoftOptions::TFSoftOptions(Program_State& state, platform::Message_Boxes& boxes,
                             platform::Url_Opener& opener, Version_Checker& checker,
                             std::function<void()> change_language, QString maker_url,
                             QWidget* parent)
    : QDialog(parent), state_(state), boxes_(boxes), opener_(opener), checker_(checker),
      change_language_(std::move(change_language)), maker_url_(std::move(maker_url)) {
    setObjectName(QStringLiteral("FSoftOptions"));
    build_form();
    // FormCreate
    L_SW_Code->setText(state_.SW_Code);
    Set_Lang();
}

void TFSoftOptions::build_form() {
    auto* P_Title = new QWidget(this);
    P_Title->setObjectName(QStringLiteral("P_Title"));
    L_SW_Code = plain_label(P_Title);
    L_SW_Code->setObjectName(QStringLiteral("L_SW_Code"));
    QFont code_font = L_SW_Code->font();
    if (code_font.pointSizeF() > 0)
        code_font.setPointSizeF(code_font.pointSizeF() * 2.0);
    code_font.setBold(true);
    L_SW_Code->setFont(code_font);
    L_SW_Code->setStyleSheet(QStringLiteral("color: #808080;"));
    L_SW_Desc = plain_label(P_Title);
    L_SW_Desc->setObjectName(QStringLiteral("L_SW_Desc"));
    QFont desc_font = L_SW_Desc->font();
    desc_font.setBold(true);
    L_SW_Desc->setFont(desc_font);
    auto* title_layout = new QVBoxLayout(P_Title);
    title_layout->setContentsMargins(0, 0, 0, 0);
    title_layout->setSpacing(0);
    title_layout->addWidget(L_SW_Code);
    title_layout->addWidget(L_SW_Desc);

    PC_Options = new QTabWidget(this);
    PC_Options->setObjectName(QStringLiteral("PC_Options"));
    PC_Options->addTab(build_language_page(), QString());
    PC_Options->addTab(build_connection_page(), QString());
    PC_Options->addTab(build_settings_page(), QString());

    auto* P_Button = new QWidget(this);
    P_Button->setObjectName(QStringLiteral("P_Button"));
    Btn_OK = new QPushButton(P_Button);
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    Btn_OK->setDefault(true);
    Btn_Cancel = new QPushButton(P_Button);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    auto* button_layout = new QHBoxLayout(P_Button);
    button_layout->setContentsMargins(0, 0, 0, 0);
    button_layout->addStretch();
    button_layout->addWidget(Btn_OK);
    button_layout->addWidget(Btn_Cancel);
    connect(Btn_OK, &QPushButton::clicked, this, &TFSoftOptions::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(P_Title);
    layout->addWidget(PC_Options);
    layout->addWidget(P_Button);
    // The window takes the size its texts need, whatever the language.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget* TFSoftOptions::build_language_page() {
    TS_Language = new QWidget;
    TS_Language->setObjectName(QStringLiteral("TS_Language"));
    L_Sel_Lang = plain_label(TS_Language);
    L_Sel_Lang->setObjectName(QStringLiteral("L_Sel_Lang"));

    // Slots 1 to 3 in the left column, 4 to 6 in the right one.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    for (int k = 0; k < Slots_Per_Page; ++k) {
        Lang_Slot& slot = lang_slots_[static_cast<std::size_t>(k)];
        slot.picture = new platform::Click_Label(TS_Language);
        slot.picture->setObjectName(QStringLiteral("I_L%1").arg(k + 1));
        slot.picture->setFixedSize(Flag_Size, Flag_Size);
        slot.picture->setAlignment(Qt::AlignCenter);
        slot.label = new platform::Click_Label(TS_Language);
        slot.label->setObjectName(QStringLiteral("L_L%1").arg(k + 1));
        slot.label->setMinimumWidth(150);
        keep_place_when_hidden(slot.picture);
        keep_place_when_hidden(slot.label);
        connect(slot.picture, &platform::Click_Label::clicked, this,
                [this, k] { LangClick(k + 1); });
        connect(slot.label, &platform::Click_Label::clicked, this, [this, k] { LangClick(k + 1); });
        auto* pair = new QHBoxLayout;
        pair->setSpacing(10);
        pair->addWidget(slot.picture);
        pair->addWidget(slot.label, 1);
        grid->addLayout(pair, k % 3, k / 3);
    }

    Btn_Prev = new QPushButton(TS_Language);
    Btn_Prev->setObjectName(QStringLiteral("Btn_Prev"));
    Btn_Next = new QPushButton(TS_Language);
    Btn_Next->setObjectName(QStringLiteral("Btn_Next"));
    keep_place_when_hidden(Btn_Prev);
    keep_place_when_hidden(Btn_Next);
    L_Page_Lang = plain_label(TS_Language);
    L_Page_Lang->setObjectName(QStringLiteral("L_Page_Lang"));
    L_Page_Lang->setAlignment(Qt::AlignCenter);
    connect(Btn_Prev, &QPushButton::clicked, this, [this] { Btn_NextClick(false); });
    connect(Btn_Next, &QPushButton::clicked, this, [this] { Btn_NextClick(true); });
    auto* paging = new QHBoxLayout;
    paging->addWidget(Btn_Prev);
    paging->addWidget(L_Page_Lang, 1);
    paging->addWidget(Btn_Next);

    auto* layout = new QVBoxLayout(TS_Language);
    layout->addWidget(L_Sel_Lang);
    layout->addSpacing(6);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(paging);
    return TS_Language;
}

QWidget* TFSoftOptions::build_connection_page() {
    TS_Con_Options = new QWidget;
    TS_Con_Options->setObjectName(QStringLiteral("TS_Con_Options"));
    CB_En_Con = new QCheckBox(TS_Con_Options);
    CB_En_Con->setObjectName(QStringLiteral("CB_En_Con"));
    CB_Update = new QCheckBox(TS_Con_Options);
    CB_Update->setObjectName(QStringLiteral("CB_Update"));
    Btn_Check_Update = new QPushButton(TS_Con_Options);
    Btn_Check_Update->setObjectName(QStringLiteral("Btn_Check_Update"));
    LL_Check_Update = plain_label(TS_Con_Options);
    LL_Check_Update->setObjectName(QStringLiteral("LL_Check_Update"));
    LL_Check_Update->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                             Qt::LinksAccessibleByKeyboard);
    LL_Check_Update->setOpenExternalLinks(false);
    keep_place_when_hidden(LL_Check_Update);
    connect(CB_En_Con, &QCheckBox::toggled, this, &TFSoftOptions::Update_CheckBox);
    connect(CB_Update, &QCheckBox::toggled, this, &TFSoftOptions::Update_CheckBox);
    connect(Btn_Check_Update, &QPushButton::clicked, this, &TFSoftOptions::Btn_Check_UpdateClick);
    connect(LL_Check_Update, &QLabel::linkActivated, this,
            &TFSoftOptions::LL_Check_UpdateLinkClick);

    auto* layout = new QVBoxLayout(TS_Con_Options);
    layout->addWidget(CB_En_Con);
    layout->addWidget(CB_Update);
    layout->addSpacing(12);
    layout->addWidget(Btn_Check_Update, 0, Qt::AlignLeft);
    layout->addWidget(LL_Check_Update);
    layout->addStretch();
    return TS_Con_Options;
}

QWidget* TFSoftOptions::build_settings_page() {
    TS_Soft_Settings = new QWidget;
    TS_Soft_Settings->setObjectName(QStringLiteral("TS_Soft_Settings"));
    CB_Soft_Set_Jump_Table = new QCheckBox(TS_Soft_Settings);
    CB_Soft_Set_Jump_Table->setObjectName(QStringLiteral("CB_Soft_Set_Jump_Table"));
    CB_DoubleClick_Auto_Size = new QCheckBox(TS_Soft_Settings);
    CB_DoubleClick_Auto_Size->setObjectName(QStringLiteral("CB_DoubleClick_Auto_Size"));
    connect(CB_Soft_Set_Jump_Table, &QCheckBox::toggled, this, &TFSoftOptions::Update_CheckBox);
    connect(CB_DoubleClick_Auto_Size, &QCheckBox::toggled, this, &TFSoftOptions::Update_CheckBox);
    auto* layout = new QVBoxLayout(TS_Soft_Settings);
    layout->addWidget(CB_Soft_Set_Jump_Table);
    layout->addWidget(CB_DoubleClick_Auto_Size);
    layout->addStretch();
    return TS_Soft_Settings;
}

void TFSoftOptions::Set_Lang() {
    using platform::shown_caption;
    const auto t = [this](int number) { return state_.text(number); };
    setWindowTitle(shown_caption(t(300)));
    L_SW_Desc->setText(shown_caption(t(301)));
    PC_Options->setTabText(PC_Options->indexOf(TS_Language), t(302));
    PC_Options->setTabText(PC_Options->indexOf(TS_Con_Options), t(303));
    PC_Options->setTabText(PC_Options->indexOf(TS_Soft_Settings), t(319));
    L_Sel_Lang->setText(shown_caption(t(304)));
    L_Page_Lang->setText(shown_caption(t(305) + u'1' + t(306) + u'1'));
    Btn_Prev->setText(t(307));
    Btn_Next->setText(t(308));
    CB_En_Con->setText(t(309));
    CB_Update->setText(t(310));
    Btn_Check_Update->setText(t(311));
    Btn_OK->setText(t(312));
    Btn_Cancel->setText(t(313));
    CB_Soft_Set_Jump_Table->setText(t(320));
    CB_DoubleClick_Auto_Size->setText(t(321));
}

void TFSoftOptions::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window restored by the window manager is not shown anew.
    if (!event->spontaneous())
        FormShow();
}

void TFSoftOptions::FormShow() {
    Language_In_Use = state_.Language;
    Create_Lang_List();
    // An answer still on its way belongs to the last showing of the window.
    ++check_round_;
    check_running_ = false;
    Update_CheckBox();
    LL_Check_Update->hide();
    PC_Options->setCurrentWidget(TS_Language);
    CB_En_Con->setChecked(state_.Enable_Internet);
    CB_Update->setChecked(state_.Enable_Update);
    CB_Soft_Set_Jump_Table->setChecked(state_.Enable_Jump_Field_Tables);
    CB_DoubleClick_Auto_Size->setChecked(state_.Double_Click_Auto_Size);
}

void TFSoftOptions::Create_Lang_List() {
    SL_Languages.clear();
    // Regular files named *.lng exactly as the language loader opens them (no pipe or
    // device, which would never end); a file without the owner's write permission
    // (read-only) is not offered.
    QDir dir(state_.Path_Language);
    const QFileInfoList files = dir.entryInfoList(
        {QStringLiteral("*") + Lang_Extension},
        QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::CaseSensitive, QDir::Name);
    for (const QFileInfo& file : files) {
        if (file.permissions() & QFileDevice::WriteOwner)
            SL_Languages.append(file.fileName());
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(
        SL_Languages.begin(), SL_Languages.end(),
        [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    Show_Page = 1;
    Update_Lang_Page(1);
}

int TFSoftOptions::page_count() const {
    return (static_cast<int>(SL_Languages.size()) + Slots_Per_Page - 1) / Slots_Per_Page;
}

void TFSoftOptions::update_page_labels(int Num_Page) {
    using platform::shown_caption;
    L_Sel_Lang->setText(shown_caption(state_.text(304) + Language_In_Use));
    L_Page_Lang->setText(shown_caption(state_.text(305) + QString::number(Num_Page) +
                                       state_.text(306) + QString::number(page_count())));
}

void TFSoftOptions::Update_Lang_Page(int Num_Page) {
    const int pages = page_count();
    update_page_labels(Num_Page);
    Btn_Prev->setVisible(Num_Page != 1);
    // With no language file at all there is no page to go to either.
    Btn_Next->setVisible(Num_Page < pages);
    const int first = (Num_Page - 1) * Slots_Per_Page;
    const int n = std::clamp(static_cast<int>(SL_Languages.size()) - first, 0, Slots_Per_Page);
    for (int k = 0; k < Slots_Per_Page; ++k) {
        Lang_Slot& slot = lang_slots_[static_cast<std::size_t>(k)];
        if (k >= n) {
            slot.picture->hide();
            slot.label->hide();
            continue;
        }
        const QString name = SL_Languages[first + k].chopped(Lang_Extension.size());
        slot.label->setText(name);
        slot.label->show();
        show_flag(slot.picture, name);
    }
}

void TFSoftOptions::show_flag(QLabel* picture, const QString& name) {
    using platform::join_path;
    QString path = join_path({state_.Path_Language, name + QStringLiteral(".bmp")});
    if (!platform::is_regular_file(path))
        path = join_path({state_.Path_Language, QStringLiteral("DefaultFlag.bmp")});
    if (!platform::is_regular_file(path)) {
        picture->clear();
        picture->hide();
        return;
    }
    const QPixmap flag = read_flag(path);
    picture->setPixmap(flag.isNull() ? placeholder_flag() : flag);
    picture->show();
}

void TFSoftOptions::Btn_NextClick(bool next) {
    if (next && page_count() >= Show_Page + 1)
        ++Show_Page;
    else if (!next && Show_Page >= 2)
        --Show_Page;
    Update_Lang_Page(Show_Page);
}

void TFSoftOptions::LangClick(int slot) {
    const int index = (Show_Page - 1) * Slots_Per_Page + slot - 1;
    if (index < 0 || index >= SL_Languages.size())
        return;
    const QString name = SL_Languages[index].chopped(Lang_Extension.size());
    const QString question =
        state_.text(316) + Language_In_Use + state_.text(317) + name + state_.text(318);
    if (boxes_.confirm(question) != platform::Box_Answer::Yes)
        return;
    Language_In_Use = name;
    // The table changes at once; the Language setting only with OK.
    QString loaded = name;
    const QString error = Load_Lang(state_.Lang, state_.Path_Language, loaded);
    if (!error.isEmpty())
        boxes_.error(error + QStringLiteral("\n\n") +
                     state_.text(platform::Message(
                         u"Texts that the file could not give are shown in English. Make the "
                         u"file readable for you or correct it, then choose the language again "
                         u"in the options.")));
    if (change_language_)
        change_language_();
    // Set_Lang put the two labels back to their plain texts.
    update_page_labels(Show_Page);
}

void TFSoftOptions::Update_CheckBox() {
    CB_Update->setEnabled(CB_En_Con->isChecked());
    Btn_Check_Update->setEnabled(!check_running_ && CB_Update->isEnabled() &&
                                 CB_Update->isChecked());
}

void TFSoftOptions::Btn_Check_UpdateClick() {
    check_running_ = true;
    Update_CheckBox();
    const unsigned round = ++check_round_;
    QPointer<TFSoftOptions> self(this);
    checker_.Check_Version([self, round](bool newer) {
        if (!self || round != self->check_round_)
            return;
        self->check_running_ = false;
        self->Update_CheckBox();
        self->show_check_result(newer);
    });
}

void TFSoftOptions::show_check_result(bool newer) {
    using platform::shown_caption;
    if (newer) {
        link_target_ = download_page_url(maker_url_, state_.Converter_Type);
        LL_Check_Update->setTextFormat(Qt::RichText);
        LL_Check_Update->setText(link_html(link_target_, state_.text(314)));
    } else {
        link_target_.clear();
        LL_Check_Update->setTextFormat(Qt::PlainText);
        LL_Check_Update->setText(shown_caption(state_.text(315)));
    }
    LL_Check_Update->show();
}

void TFSoftOptions::LL_Check_UpdateLinkClick() {
    // The address the program built, never what the label's markup holds.
    if (!link_target_.isEmpty())
        opener_.open_url(link_target_);
}

void TFSoftOptions::Btn_OKClick() {
    state_.Language = Language_In_Use;
    state_.Enable_Internet = CB_En_Con->isChecked();
    state_.Enable_Update = CB_Update->isChecked();
    state_.Enable_Jump_Field_Tables = CB_Soft_Set_Jump_Table->isChecked();
    state_.Double_Click_Auto_Size = CB_DoubleClick_Auto_Size->isChecked();
    accept();
}

} // namespace shell
