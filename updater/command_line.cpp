#include "command_line.h"

#include "platform/paths.h"

namespace updater {
namespace {

// The option words are compared in ASCII upper case, so "fw" counts as "FW".
bool is_word(const QString& arg, const char* word) {
    return arg.toLatin1().toUpper() == word && arg.size() == qsizetype(qstrlen(word));
}

} // namespace

Command_Line parse_command_line(const QStringList& args) {
    Command_Line out;
    if (args.isEmpty())
        return out;
    const auto arg = [&args](int i) { return i < args.size() ? args[i] : QString(); };
    out.Com_Port = arg(0);
    out.Do_FW_Write = is_word(arg(1), "FW");
    out.Do_FW_Read = out.Do_FW_Write && is_word(arg(2), "FR");
    out.Do_PJ_Write = is_word(arg(3), "PW");
    out.Do_PJ_Read = out.Do_PJ_Write && is_word(arg(4), "PR");
    out.Firmware_File = arg(5);
    out.Project_Path = arg(6);
    out.mode =
        out.Do_FW_Write || out.Do_PJ_Write ? Start_Mode::Automatic : Start_Mode::Nothing_To_Do;
    return out;
}

QString project_image_path(const QString& Project_Path) {
    if (Project_Path.isEmpty())
        return File_Project;
    return platform::join_path({Project_Path, File_Project});
}

} // namespace updater
