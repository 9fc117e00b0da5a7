#include "dialog_panels.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace shell {
namespace {

constexpr int margin = 10;
constexpr int button_width = 84;
constexpr int button_height = 30;

QLabel* make_label(QWidget* parent, int x, int y, int width, int height) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(x, y, width, height);
    return label;
}

} // namespace

Title_Panel make_title_panel(QWidget* dialog, int width) {
    auto* panel = new QFrame(dialog);
    panel->setObjectName(QStringLiteral("P_Title"));
    panel->setGeometry(0, 0, width, Title_Panel_Height);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(palette);

    QLabel* code = make_label(panel, margin, 2, width - 2 * margin, 30);
    code->setObjectName(QStringLiteral("L_SW_Code"));
    QFont code_font = code->font();
    code_font.setPointSize(16);
    code_font.setBold(true);
    code->setFont(code_font);
    QPalette code_palette = code->palette();
    code_palette.setColor(QPalette::WindowText, Qt::gray);
    code->setPalette(code_palette);

    QLabel* desc = make_label(panel, margin, 32, width - 2 * margin, 20);
    desc->setObjectName(QStringLiteral("L_SW_Desc"));
    QFont desc_font = desc->font();
    desc_font.setBold(true);
    desc->setFont(desc_font);
    return {panel, code, desc};
}

Button_Panel make_button_panel(QWidget* dialog, int top, int width) {
    auto* panel = new QFrame(dialog);
    panel->setObjectName(QStringLiteral("P_Button"));
    panel->setGeometry(0, top, width, Button_Panel_Height);
    panel->setFrameShape(QFrame::StyledPanel);
    const int y = (Button_Panel_Height - button_height) / 2;
    auto* ok = new QPushButton(panel);
    ok->setObjectName(QStringLiteral("Btn_OK"));
    ok->setGeometry(width - 2 * (button_width + margin), y, button_width, button_height);
    auto* cancel = new QPushButton(panel);
    cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    cancel->setGeometry(width - button_width - margin, y, button_width, button_height);
    // Enter is handled by the dialogs themselves, never by a default button.
    for (QPushButton* button : {ok, cancel}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    return {panel, ok, cancel};
}

} // namespace shell
