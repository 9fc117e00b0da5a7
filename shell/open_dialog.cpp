#include "open_dialog.h"

#include "shell/dialog_panels.h"
#include "shell/project_folders.h"
#include "shell/widget_texts.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace shell {
namespace {

constexpr int client_width = 377;
constexpr int client_height = 351;

} // namespace

TFOpenConf::TFOpenConf(Program_State& state, QWidget* parent) : QDialog(parent), state_(state) {
    setObjectName(QStringLiteral("TFOpenConf"));
    make_fixed_dialog_window(this, client_width, client_height);
    const Title_Panel title = make_title_panel(this, client_width);
    P_Title = title.P_Title;
    L_SW_Code = title.L_SW_Code;
    L_SW_Desc = title.L_SW_Desc;

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(10, 62, client_width - 20, 20);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    const int list_top = 84;
    ListBox1->setGeometry(10, list_top, client_width - 20,
                          client_height - Button_Panel_Height - 10 - list_top);

    const Button_Panel buttons =
        make_button_panel(this, client_height - Button_Panel_Height, client_width);
    P_Button = buttons.P_Button;
    Btn_OK = buttons.Btn_OK;
    Btn_Cancel = buttons.Btn_Cancel;

    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBox1, &QListWidget::currentRowChanged, this, &TFOpenConf::ListBox1Click);

    set_label_text(L_SW_Code, state_.SW_Code);
    Set_Lang();
}

void TFOpenConf::Set_Lang() {
    set_window_caption(this, state_.text(200));
    set_label_text(L_SW_Desc, state_.text(201));
    set_label_text(Label1, state_.text(202));
    set_button_text(Btn_OK, state_.text(203));
    set_button_text(Btn_Cancel, state_.text(204));
    set_hint(ListBox1, state_.text(205));
    set_hint(Btn_OK, state_.text(206));
    set_hint(Btn_Cancel, state_.text(207));
}

void TFOpenConf::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    center_on_screen(this);
    Load_Existing_Configuration();
}

void TFOpenConf::Load_Existing_Configuration() {
    SL = shell::Load_Existing_Configuration(state_.Path_Projects);
    const QSignalBlocker blocker(ListBox1);
    ListBox1->clear();
    ListBox1->addItems(SL);
    int index = Search_Open_Conf(SL, Current_Project_Name(state_));
    if (index < 0 && !SL.isEmpty())
        index = 0;
    ListBox1->setCurrentRow(index);
    Name_Conf = index >= 0 ? SL[index] : QString();
}

void TFOpenConf::ListBox1Click() {
    const int row = ListBox1->currentRow();
    Name_Conf = row >= 0 && row < SL.size() ? SL[row] : QString();
}

} // namespace shell
