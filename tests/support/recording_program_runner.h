#pragma once

#include "platform/program_runner.h"

#include <vector>

namespace test_support {

struct Started_Program {
    QString program;
    QStringList arguments;
    std::chrono::milliseconds max_wait;
};

// Records the programs it was asked to start, starts none, and gives every start the
// result the test set (by default: started and ended).
class Recording_Program_Runner final : public platform::Program_Runner {
public:
    platform::Run_Result start_and_wait(const QString& program, const QStringList& arguments,
                                        std::chrono::milliseconds max_wait,
                                        const platform::Start_Hold& hold = {}) override {
        started.push_back({program, arguments, max_wait});
        descriptors.push_back(hold.descriptors);
        return result;
    }
    std::vector<Started_Program> started;
    std::vector<std::vector<int>> descriptors; // what each start was to hold
    platform::Run_Result result{platform::Run_Outcome::Ended, 0, {}};
};

} // namespace test_support
