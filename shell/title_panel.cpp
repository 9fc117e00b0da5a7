#include "title_panel.h"

#include "shell/widget_texts.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <algorithm>

namespace shell {
namespace {

constexpr int margin = 10;
constexpr int code_height = 30;
constexpr int desc_height = 20;

} // namespace

Title_Panel make_title_panel(QWidget* parent, int width, int height, const QString& SW_Code) {
    Title_Panel title{};
    title.P_Title = new QFrame(parent);
    title.P_Title->setObjectName(QStringLiteral("P_Title"));
    title.P_Title->setGeometry(0, 0, width, height);
    title.P_Title->setAutoFillBackground(true);
    QPalette title_palette = title.P_Title->palette();
    title_palette.setColor(QPalette::Window, Qt::white);
    title_palette.setColor(QPalette::WindowText, Qt::black);
    title.P_Title->setPalette(title_palette);

    const int inner_width = width - 2 * margin;
    const int top = std::max(0, (height - code_height - desc_height) / 2);
    title.L_SW_Code =
        make_plain_label(title.P_Title, "L_SW_Code", margin, top, inner_width, code_height);
    QFont code_font = title.L_SW_Code->font();
    code_font.setPointSize(16);
    code_font.setBold(true);
    title.L_SW_Code->setFont(code_font);
    QPalette code_palette = title.L_SW_Code->palette();
    code_palette.setColor(QPalette::WindowText, Qt::gray);
    title.L_SW_Code->setPalette(code_palette);
    set_label_text(title.L_SW_Code, SW_Code);

    title.L_SW_Desc = make_plain_label(title.P_Title, "L_SW_Desc", margin, top + code_height,
                                       inner_width, desc_height);
    QFont desc_font = title.L_SW_Desc->font();
    desc_font.setBold(true);
    title.L_SW_Desc->setFont(desc_font);
    return title;
}

} // namespace shell
