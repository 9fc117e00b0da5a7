#pragma once

#include "shell/program_state.h"

namespace shell {

// Path_Exe := the program folder; Path_Master, Path_Projects and Path_Language beside
// it, each folder made (one level) when missing. A folder that cannot be made is not
// reported: the file operations in it fail where they happen.
void Set_Program_Folders(Program_State& state, const QString& program_folder);

// Caption_Main, SW_Code and SW_Desc of the converter type.
void Set_Type_Texts(Program_State& state);

// Opens the project of the settings file again when its folder still exists; otherwise
// no project is open and Name_Project keeps the name, to be written back at close.
bool Reopen_Last_Project(Program_State& state);

} // namespace shell
