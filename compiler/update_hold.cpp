/*
 * Takes the locks an update needs and shares them with the updater it starts. take() locks the
 * bank folder and, over Ethernet, the job file; for_updater() then offers the lock descriptors to
 * the new process and reports its pid back to the locks. Whether an updater still runs is asked of
 * the bank lock alone, because both kinds of update take it.
 */
#include "update_hold.h"

#include "compiler/job_file.h"
#include "platform/paths.h"

namespace compiler {

std::optional<platform::File_Error>
Update_Hold::take(const QString& project_folder, const QString& program_folder, bool ethernet) {
    project_folder_ = project_folder;
    if (auto error = bank_.take(platform::join_path({project_folder, QStringLiteral("bin")})))
        return error;
    if (!ethernet)
        return std::nullopt;
    job_ = std::make_unique<platform::Set_Lock>();
    return job_->take(platform::join_path({program_folder, Job_File_Name}),
                      platform::Message(u"another update over Ethernet from this program folder "
                                        u"is running, and its updater reads this file; try again "
                                        u"when it has ended"));
}

platform::Start_Hold Update_Hold::for_updater() {
    platform::Start_Hold hold;
    hold.descriptors.push_back(bank_.descriptor());
    if (job_)
        hold.descriptors.push_back(job_->descriptor());
    // The callback captures this, so the Update_Hold has to outlive the start that reports the
    // pid.
    hold.started = [this](qint64 pid) {
        bank_.share_with(pid);
        if (job_)
            job_->share_with(pid);
    };
    return hold;
}

bool Update_Hold::updater_running() const {
    return bank_.shared_still_running();
}

platform::File_Error Update_Hold::updater_busy() const {
    return platform::File_Error{
        .file = bank_.folder(),
        .message = platform::Message(u"another update of this project is running; try again "
                                     u"when it has ended")};
}

} // namespace compiler
