#include "start_up.h"

#include "platform/paths.h"
#include "platform/text_codec.h"
#include "shell/converter_types.h"

#include <QDir>
#include <QFileInfo>

namespace shell {

void Set_Program_Folders(Program_State& state, const QString& program_folder) {
    using platform::join_path;
    state.Path_Exe = QDir::cleanPath(program_folder);
    state.Path_Master = join_path({state.Path_Exe, QStringLiteral("MASTER")});
    state.Path_Projects = join_path({state.Path_Exe, QStringLiteral("PROJECTS")});
    state.Path_Language = join_path({state.Path_Exe, QStringLiteral("LANGUAGE")});
    for (const QString& folder : {state.Path_Master, state.Path_Projects, state.Path_Language}) {
        if (!QFileInfo(folder).isDir())
            QDir().mkdir(folder);
    }
}

void Set_Type_Texts(Program_State& state) {
    const Converter_Info& info = converter_info(state.Converter_Type);
    state.Caption_Main = platform::from_utf8(info.Caption_Main);
    state.SW_Code = platform::from_utf8(info.SW_Code);
    state.SW_Desc = platform::from_utf8(info.SW_Desc);
}

bool Reopen_Last_Project(Program_State& state) {
    state.Path_Project.clear();
    if (state.Name_Project.isEmpty())
        return false;
    const QString folder = platform::join_path({state.Path_Projects, state.Name_Project});
    if (!QFileInfo(folder).isDir())
        return false;
    state.Path_Project = folder;
    return true;
}

} // namespace shell
