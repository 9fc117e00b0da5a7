#pragma once

#include "platform/file_dialogs.h"
#include "platform/message_boxes.h"
#include "shell/lang_table.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace descfiles {

// What the description-file steps need from the main window.
struct Save_Services {
    QString project_folder; // Path_Project; empty while no project is open
    const shell::Lang_Table& texts;
    platform::Message_Boxes& boxes;
    platform::File_Dialogs& dialogs;
};

// Each step returns the path of the file it wrote, nullopt when it wrote none (the user
// cancelled or said No, or an error box said why).

// The PROFIBUS step: text 1301 without ParGen.xml; otherwise the save dialog (*.gsd), the
// question 1300 before an existing file is replaced, and the file.
std::optional<QString> Build_GSD_File(const Save_Services& services);

// The PROFINET step after the file-name dialog's OK: text 1301 without ParGen.xml;
// otherwise the save dialog chooses the folder, the file keeps `Name_File_XML`; question
// 1511 before an existing file is replaced.
std::optional<QString> Save_PROFINET_XML(const Save_Services& services,
                                         const QString& Name_File_XML);

// The CANopen step: the save dialog (*.eds) and the file, created at `clock()`; an
// existing file is replaced without a question.
std::optional<QString> Build_EDS_File(const Save_Services& services,
                                      const std::function<QDateTime()>& clock);

} // namespace descfiles
