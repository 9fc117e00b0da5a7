#include "title_panel.h"

#include "shell/widget_texts.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPalette>

namespace shell {

Title_Panel make_title_panel(QWidget* window, int width, int margin, const QString& SW_Code) {
    Title_Panel t{};
    t.P_Title = new QFrame(window);
    t.P_Title->setObjectName(QStringLiteral("P_Title"));
    t.P_Title->setGeometry(0, 0, width, Title_Panel::Height);
    t.P_Title->setAutoFillBackground(true);
    QPalette title_palette = t.P_Title->palette();
    title_palette.setColor(QPalette::Window, Qt::white);
    title_palette.setColor(QPalette::WindowText, Qt::black);
    t.P_Title->setPalette(title_palette);

    const int inner_width = width - 2 * margin;
    t.L_SW_Code = make_plain_label(t.P_Title, "L_SW_Code", margin, 2, inner_width, 30);
    QFont code_font = t.L_SW_Code->font();
    code_font.setPointSize(16);
    code_font.setBold(true);
    t.L_SW_Code->setFont(code_font);
    QPalette code_palette = t.L_SW_Code->palette();
    code_palette.setColor(QPalette::WindowText, Qt::gray);
    t.L_SW_Code->setPalette(code_palette);
    set_label_text(t.L_SW_Code, SW_Code);

    t.L_SW_Desc = make_plain_label(t.P_Title, "L_SW_Desc", margin, 32, inner_width, 20);
    QFont desc_font = t.L_SW_Desc->font();
    desc_font.setBold(true);
    t.L_SW_Desc->setFont(desc_font);
    return t;
}

} // namespace shell
