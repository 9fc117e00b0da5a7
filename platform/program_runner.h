#pragma once

#include "platform/message.h"

#include <QString>
#include <QStringList>
#include <chrono>

namespace platform {

enum class Run_Outcome {
    Not_Started,   // the program could not be started; `error` says why
    Ended,         // the program ended within the wait
    Still_Running, // the wait ran out; the program goes on by itself
};

// Why a program was not started, for what the user can do about it.
enum class Start_Failure {
    None,
    Missing,             // there is no such file
    Not_A_File,          // a folder, or anything else that is no regular file
    No_Exec_Mount,       // on a file system mounted noexec, where nothing runs
    Not_Executable,      // a regular file without the right to run it
    Loader_Missing,      // the loader it needs is missing: made for another system
    Interpreter_Missing, // a script whose interpreter, or that one's loader, is missing
    Not_A_Program,       // a file of no format this system runs
    Other,               // any other cause; `error` says which
};

struct Run_Result {
    Run_Outcome outcome = Run_Outcome::Not_Started;
    qint64 pid = 0; // of the started program; 0 when it was not started
    Message error;
    Start_Failure failure = Start_Failure::Other; // when not started
    QString loader; // with Loader_Missing: the loader the program names, when it names one
};

// Starts another program and waits for its end. The started program is never ended
// from here: not when the wait runs out and not when this program closes.
class Program_Runner {
public:
    virtual ~Program_Runner() = default;
    // Starts `program` (an absolute path) with `arguments` as they stand, never through
    // a shell, in the current folder, and waits until it has ended or `max_wait` has
    // passed. Events are handled meanwhile, so windows keep painting.
    virtual Run_Result start_and_wait(const QString& program, const QStringList& arguments,
                                      std::chrono::milliseconds max_wait) = 0;
};

} // namespace platform
