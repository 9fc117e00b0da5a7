#pragma once

#include "platform/file_error.h"
#include "platform/program_runner.h"
#include "platform/set_lock.h"

#include <QString>
#include <memory>
#include <optional>

namespace compiler {

// What an update holds from its compile until the updater it starts has ended, in this
// program and against every other: the lock of the project's bank files (bin/ changes only
// under it), and for an update over Ethernet the lock of the job file in the program folder
// (Netload_Update.xml is written only under it). An updater started with for_updater() holds
// both with this program, and alone once the hold is given up while it still runs.
class Update_Hold {
public:
    // Takes both locks, or refuses at once: another update of the project, or over Ethernet
    // from the program folder, holds them.
    std::optional<platform::File_Error> take(const QString& project_folder,
                                             const QString& program_folder, bool ethernet);

    const platform::Set_Lock& bank_lock() const { return bank_; }
    // For the start of an updater: it inherits the locks and holds them while it runs.
    platform::Start_Hold for_updater();
    // An updater started under this hold still runs: another may not be started yet.
    bool updater_running() const;
    // The refusal of a second updater while one started under this hold runs.
    platform::File_Error updater_busy() const;

private:
    platform::Set_Lock bank_;
    std::unique_ptr<platform::Set_Lock> job_; // over Ethernet
    QString project_folder_;
};

} // namespace compiler
