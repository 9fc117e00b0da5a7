#include "qt_message_boxes.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {
namespace {

Box_Answer run_box(QMessageBox::Icon icon, const QString& title, const QString& text,
                   QMessageBox::StandardButtons buttons, QMessageBox::StandardButton escape) {
    QMessageBox box(icon, title, text, buttons, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setEscapeButton(escape);
    const int result = box.exec();
    switch (result) {
    case QMessageBox::Yes:
        return Box_Answer::Yes;
    case QMessageBox::Ok:
        return Box_Answer::Ok;
    case QMessageBox::Cancel:
        return Box_Answer::Cancel;
    default:
        return Box_Answer::No;
    }
}

} // namespace

QString Qt_Message_Boxes::title_or_default(const QString& title) const {
    return title.isEmpty() ? default_title_ : title;
}

void Qt_Message_Boxes::error(const QString& text, const QString& title) {
    run_box(QMessageBox::Critical, title_or_default(title), text, QMessageBox::Ok, QMessageBox::Ok);
}

Box_Answer Qt_Message_Boxes::warning(const QString& text, Box_Buttons buttons,
                                     const QString& title) {
    if (buttons == Box_Buttons::Ok)
        return run_box(QMessageBox::Warning, title_or_default(title), text, QMessageBox::Ok,
                       QMessageBox::Ok);
    return run_box(QMessageBox::Warning, title_or_default(title), text,
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
}

Box_Answer Qt_Message_Boxes::confirm(const QString& text, const QString& title) {
    return run_box(QMessageBox::Question, title_or_default(title), text,
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
}

Box_Answer Qt_Message_Boxes::ask_yes_no_cancel(const QString& text, const QString& title) {
    return run_box(QMessageBox::Question, title_or_default(title), text,
                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
}

void Qt_Message_Boxes::information(const QString& text, const QString& title) {
    run_box(QMessageBox::Information, title_or_default(title), text, QMessageBox::Ok,
            QMessageBox::Ok);
}

} // namespace platform
