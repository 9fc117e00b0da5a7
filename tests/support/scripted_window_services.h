#pragma once

#include "shell/window_services.h"
#include "support/recording_program_runner.h"
#include "support/recording_url_opener.h"
#include "support/scripted_file_dialogs.h"
#include "support/scripted_message_boxes.h"
#include "support/scripted_pinger.h"

namespace test_support {

// The window services as a test scripts them: boxes and file dialogs answered from
// queues, opened addresses and started programs recorded. `services` is what a window
// or the registry takes. Echo requests are answered from a queue.
struct Scripted_Window_Services {
    Scripted_Window_Services() = default;
    Scripted_Window_Services(const Scripted_Window_Services&) = delete;
    Scripted_Window_Services& operator=(const Scripted_Window_Services&) = delete;

    // Every answer the test queued was asked for.
    bool all_answers_used() const {
        return boxes.all_answers_used() && file_dialogs.all_answers_used();
    }

    Scripted_Message_Boxes boxes;
    Scripted_File_Dialogs file_dialogs;
    Recording_Url_Opener urls;
    Recording_Program_Runner programs;
    Scripted_Pinger ping;
    const shell::Window_Services services{boxes, file_dialogs, urls, programs, ping};
};

} // namespace test_support
