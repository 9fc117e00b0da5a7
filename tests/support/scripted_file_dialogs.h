#pragma once

#include "platform/file_dialogs.h"

#include <QString>
#include <deque>
#include <vector>

namespace test_support {

enum class Dialog_Kind { Open, Save };

struct Shown_Dialog {
    Dialog_Kind kind;
    platform::File_Dialog_Request request;
};

// Records every file dialog and answers it from a queue of paths; an empty path is a
// cancelled dialog. A dialog with no answer queued fails the running test and is
// cancelled.
class Scripted_File_Dialogs final : public platform::File_Dialogs {
public:
    void answer(const QString& path) { answers_.push_back(path); }
    void cancel() { answers_.push_back(QString()); }
    const std::vector<Shown_Dialog>& shown() const { return shown_; }
    bool all_answers_used() const { return answers_.empty(); }

    QString open_file(const platform::File_Dialog_Request& request) override;
    QString save_file(const platform::File_Dialog_Request& request) override;

private:
    QString next(Dialog_Kind kind, const platform::File_Dialog_Request& request);
    std::vector<Shown_Dialog> shown_;
    std::deque<QString> answers_;
};

} // namespace test_support
