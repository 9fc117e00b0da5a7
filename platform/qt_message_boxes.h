#pragma once

#include "platform/message_boxes.h"

#include <QPointer>
#include <QWidget>

namespace platform {

// Message boxes on QMessageBox; texts are plain text, never guessed rich text.
class Qt_Message_Boxes final : public Message_Boxes {
public:
    explicit Qt_Message_Boxes(QString default_title = {})
        : default_title_(std::move(default_title)) {}
    void error(const QString& text, const QString& title = {}) override;
    Box_Answer warning(const QString& text, Box_Buttons buttons,
                       const QString& title = {}) override;
    Box_Answer confirm(const QString& text, const QString& title = {}) override;
    Box_Answer ask_yes_no_cancel(const QString& text, const QString& title = {}) override;
    void information(const QString& text, const QString& title = {}) override;

private:
    QString title_or_default(const QString& title) const;
    QString default_title_;
};

} // namespace platform
