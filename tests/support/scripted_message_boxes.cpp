#include "scripted_message_boxes.h"

#include <gtest/gtest.h>

namespace test_support {

using platform::Box_Answer;
using platform::Box_Buttons;

Box_Answer Scripted_Message_Boxes::next_answer(const QString& text) {
    if (answers_.empty()) {
        ADD_FAILURE() << "unanswered message box: " << text.toStdString();
        return Box_Answer::No;
    }
    const Box_Answer a = answers_.front();
    answers_.pop_front();
    return a;
}

void Scripted_Message_Boxes::record(Shown_Box box) {
    shown_.push_back(std::move(box));
    if (on_shown)
        on_shown(shown_.back());
}

void Scripted_Message_Boxes::error(const QString& text, const QString& title) {
    record({Box_Kind::Error, title, text, Box_Buttons::Ok});
}

Box_Answer Scripted_Message_Boxes::warning(const QString& text, Box_Buttons buttons,
                                           const QString& title) {
    record({Box_Kind::Warning, title, text, buttons});
    return buttons == Box_Buttons::Ok ? Box_Answer::Ok : next_answer(text);
}

Box_Answer Scripted_Message_Boxes::confirm(const QString& text, const QString& title) {
    record({Box_Kind::Confirm, title, text, Box_Buttons::Yes_No});
    return next_answer(text);
}

Box_Answer Scripted_Message_Boxes::ask_yes_no_cancel(const QString& text, const QString& title) {
    record({Box_Kind::Yes_No_Cancel, title, text, Box_Buttons::Yes_No});
    return next_answer(text);
}

void Scripted_Message_Boxes::information(const QString& text, const QString& title) {
    record({Box_Kind::Information, title, text, Box_Buttons::Ok});
}

} // namespace test_support
