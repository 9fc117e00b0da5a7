#pragma once

#include <chrono>

namespace updater {

using std::chrono::milliseconds;

// Timings of the boot-loader link. The defaults are the converter's; tests shorten them.
struct Link_Profile {
    milliseconds poll_interval{10};   // one look at the input; a reply is complete once it
                                      // has not grown for one interval
    int ack_silent_polls = 1100;      // this many empty looks end an acknowledgement wait
    milliseconds ack_deadline{15000}; // no acknowledgement wait lasts longer, even on a
                                      // line that never falls silent
    int data_polls = 50;              // a data reply must be complete within these looks
    milliseconds read_retry_pause{10};
    milliseconds erase_pause{30};
    milliseconds protection_retry_pause{100};
    int protection_tries = 8; // builds that retry the protection read
    int block_tries = 10;     // a block failing this often in a row ends the transfer
    milliseconds write_timeout{1000};
};

} // namespace updater
