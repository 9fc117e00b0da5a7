#pragma once

#include "platform/message_boxes.h"

#include <QString>
#include <deque>
#include <functional>
#include <vector>

namespace test_support {

enum class Box_Kind { Error, Warning, Confirm, Yes_No_Cancel, Information };

struct Shown_Box {
    Box_Kind kind;
    QString title;
    QString text;
    platform::Box_Buttons buttons;
};

// Records every box and answers Yes/No boxes from a queue. A Yes/No box with no
// answer queued fails the running test and answers No, as closing the box would.
class Scripted_Message_Boxes final : public platform::Message_Boxes {
public:
    void answer(platform::Box_Answer a) { answers_.push_back(a); }
    const std::vector<Shown_Box>& shown() const { return shown_; }
    void clear() {
        shown_.clear();
        answers_.clear();
    }
    bool all_answers_used() const { return answers_.empty(); }
    // Called as each box is shown, before it is answered.
    std::function<void(const Shown_Box&)> on_shown;

    void error(const QString& text, const QString& title = {}) override;
    platform::Box_Answer warning(const QString& text, platform::Box_Buttons buttons,
                                 const QString& title = {}) override;
    platform::Box_Answer confirm(const QString& text, const QString& title = {}) override;
    platform::Box_Answer ask_yes_no_cancel(const QString& text, const QString& title = {}) override;
    void information(const QString& text, const QString& title = {}) override;

private:
    platform::Box_Answer next_answer(const QString& text);
    void record(Shown_Box box);
    std::vector<Shown_Box> shown_;
    std::deque<platform::Box_Answer> answers_;
};

} // namespace test_support
