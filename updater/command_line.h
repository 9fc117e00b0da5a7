#pragma once

#include <QString>
#include <QStringList>

namespace updater {

enum class Start_Mode {
    Service_Panel, // no argument at all
    Automatic,     // something to write
    Nothing_To_Do, // arguments, but neither "FW" nor "PW"
};

// The updater's arguments, as the configurator's update dialog passes them: port, four
// option words, firmware image, project image folder.
struct Command_Line {
    Start_Mode mode = Start_Mode::Service_Panel;
    QString Com_Port;
    bool Do_FW_Write = false;
    bool Do_FW_Read = false;
    bool Do_PJ_Write = false;
    bool Do_PJ_Read = false;
    QString Firmware_File;
    QString Project_Path;
};

// `args` is the argument list as the program received it, without the program name;
// nothing re-splits or unquotes it.
Command_Line parse_command_line(const QStringList& args);

// The project image inside the project image folder.
QString project_image_path(const QString& Project_Path);

inline const QString File_Project = QStringLiteral("bank.bin");

} // namespace updater
