#include "scan_dialogs.h"

#include "platform/data_grid.h"
#include "platform/int_parse.h"
#include "shell/title_panel.h"
#include "shell/widget_texts.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

namespace scan {
namespace {

QPushButton* make_button(QWidget* parent, const char* name, int x, int y, int width, int height) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(x, y, width, height);
    return button;
}

QLineEdit* make_edit(QWidget* parent, const char* name, int x, int y, int width, int height) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(x, y, width, height);
    return edit;
}

} // namespace

bool Check_Data(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
    });
}

TFInsertKeyWireless::TFInsertKeyWireless(shell::Program_State& state,
                                         platform::Message_Boxes& boxes, QWidget* parent)
    : QDialog(parent), state_(state), boxes_(boxes) {
    setObjectName(QStringLiteral("FInsertKeyWireless"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(481, 47);
    L_InsKey = shell::make_plain_label(this, "L_InsKey", 8, 15, 100, 17);
    E_Key = make_edit(this, "E_Key", 110, 12, 236, 23);
    E_Key->setMaxLength(Key_Digits);
    // Every letter is taken in upper case, where it was typed.
    connect(E_Key, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        const int cursor = E_Key->cursorPosition();
        E_Key->setText(upper);
        E_Key->setCursorPosition(cursor);
    });
    Btn_OK = make_button(this, "Btn_OK", 352, 11, 57, 25);
    Btn_Cancel = make_button(this, "Btn_Cancel", 416, 11, 57, 25);
    Btn_OK->setDefault(true);
    connect(Btn_OK, &QPushButton::clicked, this, &TFInsertKeyWireless::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TFInsertKeyWireless::reject);
    Set_Lang();
}

void TFInsertKeyWireless::Set_Lang() {
    shell::set_label_text(L_InsKey, state_.text(900));
    shell::set_button_text(Btn_OK, state_.text(901));
    shell::set_button_text(Btn_Cancel, state_.text(902));
}

QString TFInsertKeyWireless::Take_Key() {
    const QString key = E_Key->text();
    E_Key->clear();
    return key;
}

void TFInsertKeyWireless::reject() {
    E_Key->clear();
    QDialog::reject();
}

void TFInsertKeyWireless::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TFInsertKeyWireless::Btn_OKClick() {
    const QString key = E_Key->text();
    if (key.size() != Key_Digits) {
        boxes_.error(state_.text(904));
        return;
    }
    if (!Check_Data(key)) {
        boxes_.error(state_.text(903));
        return;
    }
    accept();
}

TFModbusStartAdd_SD::TFModbusStartAdd_SD(shell::Program_State& state, QWidget* parent)
    : QDialog(parent), state_(state) {
    setObjectName(QStringLiteral("FModbusStartAdd_SD"));
    shell::make_fixed_dialog_window(this, 511, 336);
    const shell::Title_Panel title = shell::make_title_panel(this, 511, 57, state_.SW_Code);
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;
    CB_En_NodeState = new QCheckBox(this);
    CB_En_NodeState->setObjectName(QStringLiteral("CB_En_NodeState"));
    CB_En_NodeState->setGeometry(16, 64, 230, 20);
    CB_En_IndNum = new QCheckBox(this);
    CB_En_IndNum->setObjectName(QStringLiteral("CB_En_IndNum"));
    CB_En_IndNum->setGeometry(256, 64, 240, 20);
    sga = new platform::Data_Grid(1, Data_Rows, this);
    sga->setObjectName(QStringLiteral("sga"));
    sga->setGeometry(16, 92, 479, 196);
    sga->set_column_width(0, 200);
    sga->set_column_width(1, 200);
    Btn_OK = make_button(this, "Btn_OK", 296, 298, 97, 28);
    Btn_Cancel = make_button(this, "Btn_Cancel", 400, 298, 97, 28);
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    Set_Lang();
}

void TFModbusStartAdd_SD::Set_Lang() {
    shell::set_window_caption(this, state_.text(1000));
    shell::set_label_text(L_SW_Desc, state_.text(1001));
    shell::set_button_text(CB_En_NodeState, state_.text(1002));
    shell::set_button_text(CB_En_IndNum, state_.text(1003));
    sga->set_cell(0, 0, state_.text(1004));
    sga->set_cell(1, 0, state_.text(1005));
    shell::set_button_text(Btn_OK, state_.text(1006));
    shell::set_button_text(Btn_Cancel, state_.text(1007));
}

std::vector<std::int32_t> TFModbusStartAdd_SD::Start_Addresses() const {
    std::vector<std::int32_t> out;
    for (int row = 1; row < sga->RowCount(); ++row)
        out.push_back(platform::parse_int32(sga->cell(1, row)).value_or(1));
    return out;
}

TFScanModbusStart::TFScanModbusStart(shell::Program_State& state, QWidget* parent)
    : QDialog(parent), state_(state) {
    setObjectName(QStringLiteral("FScanModbusStart"));
    shell::make_fixed_dialog_window(this, 331, 162);
    const shell::Title_Panel title = shell::make_title_panel(this, 331, 57, state_.SW_Code);
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;
    L_StartModAdd = shell::make_plain_label(this, "L_StartModAdd", 16, 66, 299, 17);
    E_StartModAdd = make_edit(this, "E_StartModAdd", 16, 88, 120, 23);
    Btn_OK = make_button(this, "Btn_OK", 112, 124, 97, 28);
    Btn_Cancel = make_button(this, "Btn_Cancel", 216, 124, 97, 28);
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    Set_Lang();
}

void TFScanModbusStart::Set_Lang() {
    shell::set_window_caption(this, state_.text(800));
    shell::set_label_text(L_SW_Code, state_.text(801));
    shell::set_label_text(L_SW_Desc, state_.text(802));
    shell::set_label_text(L_StartModAdd, state_.text(803));
    shell::set_button_text(Btn_OK, state_.text(804));
    shell::set_button_text(Btn_Cancel, state_.text(805));
}

} // namespace scan
