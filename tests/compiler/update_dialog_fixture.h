#pragma once

#include "platform/serial_ports.h"
#include "shell/lang_table.h"
#include "shell/program_state.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace compiler_test {

// The ports an update dialog test offers.
class Listed_Ports final : public platform::Serial_Port_Lister {
public:
    QStringList paths;
    QStringList device_paths() override { return paths; }
};

// The program state of an update dialog test: program, firmware and project folders in
// `dir`, the built-in texts.
inline void prepare_update_state(shell::Program_State& state, const QTemporaryDir& dir) {
    ASSERT_TRUE(dir.isValid());
    state.Path_Exe = dir.path();
    state.Path_Master = dir.filePath("MASTER");
    state.Path_Project = dir.filePath("PROJECTS/P1");
    state.SW_Code = QStringLiteral("SW58118");
    shell::Set_Files(state);
    shell::Set_Default_Lang(state.Lang);
    ASSERT_TRUE(QDir().mkpath(state.Path_Master));
    ASSERT_TRUE(QDir().mkpath(state.Path_Project + "/bin"));
}

} // namespace compiler_test
