#pragma once

#include "platform/file_error.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace compiler {

inline const QString Job_File_Name = QStringLiteral("Netload_Update.xml");
inline const QString Netload_Program = QStringLiteral("Netload_Update");

// The job of an update over Ethernet.
struct Job_Inputs {
    int converter_type = 0;
    QString ip_address; // written as given
    int option = 0;     // 0 firmware and configuration, 1 firmware, 2 configuration
    bool read_back = true;
    QString Path_Master;  // the firmware images' folder
    QString Path_Project; // the project folder, bank files in its bin folder
};

// The device identities an update of the converter type is meant for, as written in
// the job file ("0x" and upper-case hexadecimal digits).
QStringList Job_Protections(int converter_type);

// Writes the job file whole at `path`, replacing any earlier one, through a temporary
// file and a rename, readable and writable by its owner only. The images it names are
// not checked.
std::optional<platform::File_Error> Write_Job_File(const Job_Inputs& job, const QString& path);

} // namespace compiler
