#include "open_dialog.h"

#include "shell/project_folders.h"
#include "shell/widget_texts.h"

#include <QListWidget>
#include <QPushButton>

namespace shell {
namespace {

constexpr int client_width = 377;
constexpr int client_height = 351;

} // namespace

TFOpenConf::TFOpenConf(Program_State& state, QWidget* parent)
    : Project_Dialog_Frame("TFOpenConf", client_width, client_height, state.SW_Code, parent),
      state_(state) {
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(Margin, Content_Top, client_width - 2 * Margin,
                          client_height - Button_Panel_Height - Margin - Content_Top);

    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ListBox1, &QListWidget::currentRowChanged, this, &TFOpenConf::ListBox1Click);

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
    Project_Dialog_Frame::showEvent(event);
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
