#pragma once

#include <QString>

namespace platform {

enum class Box_Answer { Yes, No, Ok, Cancel };
enum class Box_Buttons { Ok, Yes_No };

// The three kinds of message box. Closing a box without a button answers No.
class Message_Boxes {
public:
    virtual ~Message_Boxes() = default;
    // Error icon, OK button.
    virtual void error(const QString& text, const QString& title = {}) = 0;
    // Warning icon, Yes and No, or OK alone.
    virtual Box_Answer warning(const QString& text, Box_Buttons buttons,
                               const QString& title = {}) = 0;
    // Question icon, Yes and No; only Yes goes on.
    virtual Box_Answer confirm(const QString& text, const QString& title = {}) = 0;
    // Question icon, Yes, No and Cancel; closing the box answers Cancel.
    virtual Box_Answer ask_yes_no_cancel(const QString& text, const QString& title = {}) = 0;
    // Information icon, OK button.
    virtual void information(const QString& text, const QString& title = {}) = 0;
};

} // namespace platform
