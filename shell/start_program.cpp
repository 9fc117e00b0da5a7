#include "start_program.h"

#include "platform/input_block.h"
#include "platform/paths.h"

#include <QFileInfo>

namespace shell {

platform::Run_Result Start_Program(const Program_State& state, platform::Program_Runner& runner,
                                   platform::Message_Boxes& boxes, const QString& NomeSW,
                                   const QStringList& Parameter,
                                   std::chrono::milliseconds max_wait) {
    const QString path = platform::join_path({state.Path_Exe, NomeSW});
    platform::Run_Result result;
    // Only a program of the program folder itself.
    if (NomeSW.isEmpty() || QFileInfo(NomeSW).fileName() != NomeSW || NomeSW == u"." ||
        NomeSW == u"..") {
        result.error = platform::Message(u"The program name is not a file name.");
    } else {
        const platform::Input_Block block;
        result = runner.start_and_wait(path, Parameter, max_wait);
    }
    if (result.outcome == platform::Run_Outcome::Not_Started)
        boxes.error(state.text(Text_Program_Not_Started) + path + u'\n' +
                    result.error.text(state.Lang));
    return result;
}

} // namespace shell
