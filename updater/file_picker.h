#pragma once

#include <QString>

namespace updater {

// The service panel's file dialogs, so that a test can pick the file.
class File_Picker {
public:
    virtual ~File_Picker() = default;
    // Empty when the user cancels.
    virtual QString save_file(const QString& folder, const QString& default_suffix) = 0;
    virtual QString open_file(const QString& folder) = 0;
};

class Qt_File_Picker final : public File_Picker {
public:
    QString save_file(const QString& folder, const QString& default_suffix) override;
    QString open_file(const QString& folder) override;
};

} // namespace updater
