#include "start_program.h"

#include "platform/input_block.h"
#include "platform/paths.h"

#include <QFileInfo>

namespace shell {
namespace {

// What the user can do about a program that was not started, naming the program (%1) and
// the program folder where it is looked for (%2).
struct What_To_Do {
    platform::Start_Failure failure;
    platform::Own_Text text;
};
constexpr What_To_Do what_to_do_texts[] = {
    {platform::Start_Failure::Missing,
     u"Put the program %1 into the program folder %2, beside this program, and try again."},
    {platform::Start_Failure::Not_A_File,
     u"Remove or rename what stands in the program folder %2 under the name %1, put the "
     u"program %1 there in its place, and try again."},
    {platform::Start_Failure::No_Exec_Mount,
     u"Put the program folder %2, with %1 in it, on a file system that lets programs run (one "
     u"mounted without noexec), or have that file system mounted without noexec, and try "
     u"again."},
    {platform::Start_Failure::Not_Executable,
     u"Make %1 in the program folder %2 executable (chmod +x %1 there), or put a copy of it "
     u"there that is, and try again."},
    {platform::Start_Failure::Loader_Missing,
     u"Put a build of %1 made for this system into the program folder %2, or install what it "
     u"needs to run, and try again."},
    {platform::Start_Failure::Interpreter_Missing,
     u"Install the interpreter that the first line of %1 in the program folder %2 names, or "
     u"correct that line, and try again."},
    {platform::Start_Failure::Not_A_Program,
     u"%1 in the program folder %2 is no program that this system runs: put a build of it "
     u"made for this system there, and try again."},
};

platform::Message what_to_do(const platform::Run_Result& result, const QString& name,
                             const QString& folder) {
    const platform::Start_Failure failure = result.failure;
    if (failure == platform::Start_Failure::Loader_Missing && !result.loader.isEmpty())
        return platform::Message(u"Put a build of %1 made for this system into the program folder "
                                 u"%2, or install the loader %3 that it needs, and try again.",
                                 name, folder, result.loader);
    for (const What_To_Do& w : what_to_do_texts) {
        if (w.failure == failure)
            return platform::Message(w.text, name, folder);
    }
    return platform::Message(u"The program is looked for in the program folder %1.", folder);
}

} // namespace

platform::Run_Result Start_Program(const Program_State& state, platform::Program_Runner& runner,
                                   platform::Message_Boxes& boxes, const QString& NomeSW,
                                   const QStringList& Parameter, std::chrono::milliseconds max_wait,
                                   const platform::Start_Hold& hold) {
    const QString path = platform::join_path({state.Path_Exe, NomeSW});
    platform::Run_Result result;
    // Only a program of the program folder itself.
    if (NomeSW.isEmpty() || QFileInfo(NomeSW).fileName() != NomeSW || NomeSW == u"." ||
        NomeSW == u"..") {
        result.error = platform::Message(u"The program name is not a file name.");
    } else {
        const platform::Input_Block block;
        result = runner.start_and_wait(path, Parameter, max_wait, hold);
    }
    if (result.outcome == platform::Run_Outcome::Not_Started)
        boxes.error(state.text(Text_Program_Not_Started) + path + u'\n' +
                    result.error.text(state.Lang) + u'\n' +
                    state.text(what_to_do(result, NomeSW, state.Path_Exe)));
    return result;
}

} // namespace shell
