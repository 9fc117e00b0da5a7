#pragma once

#include <QString>

namespace platform {

// What an open or save dialog shows and proposes.
struct File_Dialog_Request {
    QString title;
    QString folder;         // where the dialog opens
    QString file_name;      // the name proposed in a save dialog
    QString filter;         // in Qt's form, "XML files (*.xml);;All files (*)"; empty for all
    QString default_suffix; // added to a typed name that has none (save dialog)
};

// The open and save dialogs, so that a test can pick the file. A save dialog never asks
// about an existing file itself: a caller that must ask does so through Message_Boxes.
class File_Dialogs {
public:
    virtual ~File_Dialogs() = default;
    // The chosen file's path; empty when the user cancels.
    virtual QString open_file(const File_Dialog_Request& request) = 0;
    virtual QString save_file(const File_Dialog_Request& request) = 0;
};

} // namespace platform
