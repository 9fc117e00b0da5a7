#pragma once

#include "platform/message.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <vector>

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

// What a started program holds as long as it runs: open descriptors it inherits (a lock
// file's, so that it holds the lock's flock with its starter, and alone once its starter has
// let go), and a step run with its process id as soon as it has started, before the wait.
struct Start_Hold {
    std::vector<int> descriptors;
    std::function<void(qint64 pid)> started;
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
                                      std::chrono::milliseconds max_wait,
                                      const Start_Hold& hold = {}) = 0;
};

} // namespace platform
