#pragma once

#include "platform/message_boxes.h"

#include <QString>
#include <cstdio>

namespace test_support {

// For the screenshot tools: every box is printed to stderr and answered No (Cancel for a
// three-answer box), so a box that appears while the windows are drawn is seen.
class Printed_Message_Boxes final : public platform::Message_Boxes {
public:
    void error(const QString& text, const QString&) override { print("error", text); }
    platform::Box_Answer warning(const QString& text, platform::Box_Buttons,
                                 const QString&) override {
        print("warning", text);
        return platform::Box_Answer::No;
    }
    platform::Box_Answer confirm(const QString& text, const QString&) override {
        print("confirm", text);
        return platform::Box_Answer::No;
    }
    platform::Box_Answer ask_yes_no_cancel(const QString& text, const QString&) override {
        print("question", text);
        return platform::Box_Answer::Cancel;
    }
    void information(const QString& text, const QString&) override { print("information", text); }

private:
    static void print(const char* kind, const QString& text) {
        std::fprintf(stderr, "%s box: %s\n", kind, qPrintable(text));
    }
};

} // namespace test_support
