#pragma once

#include "shell/lang_table.h"
#include "shell/program_state.h"
#include "shell/start_up.h"

#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

namespace shell_test {

// The state as the main window's creation step leaves it, in a folder of the test's own.
inline shell::Program_State prepared_state(int converter_type, const QString& folder) {
    shell::Program_State state(converter_type);
    shell::Set_Default_Lang(state.Lang);
    shell::Set_Program_Folders(state, folder);
    shell::Set_Type_Texts(state);
    return state;
}

// Every shown label of a window has room for its text at this machine's fonts.
inline void expect_labels_fit(const QWidget& window) {
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->isHidden() || label->window() != &window)
            continue;
        const std::string name = label->objectName().toStdString();
        EXPECT_LE(label->sizeHint().width(), label->width()) << name;
        EXPECT_LE(label->sizeHint().height(), label->height()) << name;
    }
}

} // namespace shell_test
