#pragma once

#include "shell/lang_table.h"
#include "shell/program_state.h"
#include "shell/start_up.h"

namespace shell_test {

// The state as the main window's creation step leaves it, in a folder of the test's own.
inline shell::Program_State prepared_state(int converter_type, const QString& folder) {
    shell::Program_State state(converter_type);
    shell::Set_Default_Lang(state.Lang);
    shell::Set_Program_Folders(state, folder);
    shell::Set_Type_Texts(state);
    return state;
}

} // namespace shell_test
