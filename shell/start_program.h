#pragma once

#include "platform/message_boxes.h"
#include "platform/program_runner.h"
#include "shell/program_state.h"

#include <chrono>

namespace shell {

// Language-table number of the box for a program that cannot be started.
constexpr int Text_Program_Not_Started = 98;

// The longest wait for a started program.
constexpr std::chrono::milliseconds Start_Program_Max_Wait{150000};

// Starts the program NomeSW, a file name in the program folder Path_Exe, with the
// argument list Parameter, never through a shell, and waits until it has ended or
// `max_wait` has passed. Meanwhile the windows keep painting but take no input. A
// program that cannot be started gets an error box naming it. The started program is
// never ended from here. It inherits what `hold` gives it.
platform::Run_Result Start_Program(const Program_State& state, platform::Program_Runner& runner,
                                   platform::Message_Boxes& boxes, const QString& NomeSW,
                                   const QStringList& Parameter,
                                   std::chrono::milliseconds max_wait = Start_Program_Max_Wait,
                                   const platform::Start_Hold& hold = {});

} // namespace shell
