/*
 * Shows a modal-style form that joins a fixed prefix, a typed middle and a date suffix into one
 * file name. The constructor places the widgets, fills the two fixed parts once and ends with
 * Set_Lang, which can run again to relabel the form. Btn_OKClick reads the three parts back from
 * the widgets, so what is shown is what gets joined. The result leaves through Name_File_XML,
 * which changes only when the joined name is valid.
 */
#include "gsdml_name_dialog.h"

#include "descfiles/gsdml_file.h"
#include "shell/widget_texts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace descfiles {
namespace {

constexpr int client_width = 540;
constexpr int client_height = 205;
constexpr int caption_height = 20;
constexpr int part_height = 26;
constexpr int gap = 4;
constexpr int prefix_width = 210;
constexpr int suffix_width = 112;

} // namespace

TFProfinetFileName::TFProfinetFileName(const shell::Program_State& state,
                                       platform::Message_Boxes& boxes, const QDate& start_date,
                                       QWidget* parent)
    : Project_Dialog_Frame("TFProfinetFileName", client_width, client_height, state.SW_Code,
                           parent),
      state_(state), boxes_(boxes) {
    const int part_top = Content_Top + caption_height + 2;
    const int user_x = Margin + prefix_width + gap;
    const int suffix_x = client_width - Margin - suffix_width;
    // The typed part gets what the other two columns leave: 540 - 210 - 112 - 2 * 4 = 210 pixels,
    // less Margin on both sides. Widening a fixed column narrows this field by the same amount.
    const int user_width = suffix_x - gap - user_x;
    L_Fixed_Part1 = shell::make_plain_label(this, "L_Fixed_Part1", Margin, Content_Top,
                                            prefix_width, caption_height);
    L_User_Part = shell::make_plain_label(this, "L_User_Part", user_x, Content_Top, user_width,
                                          caption_height);
    L_Fixed_Part2 = shell::make_plain_label(this, "L_Fixed_Part2", suffix_x, Content_Top,
                                            suffix_width, caption_height);
    L_XML_Fix1 =
        shell::make_plain_label(this, "L_XML_Fix1", Margin, part_top, prefix_width, part_height);
    E_XML_User = new QLineEdit(this);
    E_XML_User->setObjectName(QStringLiteral("E_XML_User"));
    E_XML_User->setGeometry(user_x, part_top, user_width, part_height);
    L_XML_Fix2 =
        shell::make_plain_label(this, "L_XML_Fix2", suffix_x, part_top, suffix_width, part_height);

    // These two texts are parts of the file name, not captions, so Set_Lang must leave them alone:
    // a translated text here would end up in the name.
    shell::set_label_text(L_XML_Fix1, QString::fromLatin1(GSDML_Name_Prefix));
    shell::set_label_text(L_XML_Fix2, GSDML_Name_Suffix(start_date));

    connect(Btn_OK, &QPushButton::clicked, this, &TFProfinetFileName::Btn_OKClick);
    // Has to come after the widgets above are created, because it writes to them through their
    // pointers.
    Set_Lang();
}

void TFProfinetFileName::Set_Lang() {
    shell::set_window_caption(this, state_.text(1500));
    shell::set_label_text(L_SW_Desc, state_.text(1501));
    shell::set_button_text(Btn_OK, state_.text(1502));
    shell::set_button_text(Btn_Cancel, state_.text(1503));
    shell::set_label_text(Label1, state_.text(1504));
    shell::set_label_text(L_Fixed_Part1, state_.text(1505));
    shell::set_label_text(L_User_Part, state_.text(1506));
    shell::set_label_text(L_Fixed_Part2, state_.text(1507));
    shell::set_hint(E_XML_User, state_.text(1508));
    shell::set_hint(Btn_OK, state_.text(1509));
    shell::set_hint(Btn_Cancel, state_.text(1510));
}

void TFProfinetFileName::Btn_OKClick() {
    const std::optional<QString> name =
        GSDML_File_Name(L_XML_Fix1->text(), E_XML_User->text(), L_XML_Fix2->text());
    // A refused name keeps the dialog open with the typed text in place, and Name_File_XML keeps
    // its earlier value.
    if (!name) {
        boxes_.error(state_.text(
            platform::Message(u"The user part of the file name cannot hold a path separator, a "
                              u"control character or any of < > : \" | ? *.")));
        return;
    }
    // Stored before accept() so that the name is already there for whoever reacts to the dialog
    // closing.
    Name_File_XML = *name;
    accept();
}

} // namespace descfiles
