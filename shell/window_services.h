#pragma once

#include "platform/file_dialogs.h"
#include "platform/icmp_ping.h"
#include "platform/message_boxes.h"
#include "platform/program_runner.h"
#include "platform/url_opener.h"

namespace shell {

// The services through which any window reaches the user and the outside. The program
// block makes the Qt ones; a test makes scripted ones. A window takes this (or the
// pieces it needs) in its constructor; the services outlive every window.
struct Window_Services {
    platform::Message_Boxes& boxes;
    platform::File_Dialogs& file_dialogs;
    platform::Url_Opener& urls;
    platform::Program_Runner& programs;
    platform::Echo_Pinger& ping;
};

} // namespace shell
