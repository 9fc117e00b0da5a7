#pragma once

#include "platform/file_dialogs.h"

namespace platform {

// Qt's own file dialogs, over the active window.
class Qt_File_Dialogs final : public File_Dialogs {
public:
    QString open_file(const File_Dialog_Request& request) override;
    QString save_file(const File_Dialog_Request& request) override;
};

} // namespace platform
