#pragma once

namespace platform {

// What every program of the system does first, before anything else runs: a write past
// the file-size limit (RLIMIT_FSIZE) then fails with EFBIG, which the writers report in
// the system's words ("File too large") and after which the old file stays, instead of
// ending the program by SIGXFSZ without a word and with a temporary file left behind.
void prepare_process();

// Undoes prepare_process in a program this one starts, between fork and exec, so that the
// program begins with the signals as a shell would give them (an ignored signal stays
// ignored across exec). Makes only async-signal-safe calls.
void restore_process_defaults();

} // namespace platform
