#pragma once

#include "platform/program_runner.h"

namespace platform {

// Starts the program in a session of its own (it is not our child, so it outlives us
// and leaves no zombie) and watches its end through a Linux process descriptor.
class Detached_Program_Runner final : public Program_Runner {
public:
    Run_Result start_and_wait(const QString& program, const QStringList& arguments,
                              std::chrono::milliseconds max_wait,
                              const Start_Hold& hold = {}) override;
};

} // namespace platform
