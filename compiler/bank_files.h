#pragma once

#include "compiler/compile.h"

#include <QString>
#include <optional>
#include <vector>

namespace compiler {

// Bytes of the converter's project range, which the serial and USB updaters write
// bank.bin into.
constexpr qsizetype Serial_Project_Range = 16384;

// Writes the images into the project's bin folder (created when missing) as one set
// (platform::save_file_set): a failure, or the program's end at any moment, leaves the
// whole old set or the whole new one. A file the images do not hold is left untouched.
// `notes` (when given) receives what the user is told of a write that succeeded.
std::optional<platform::File_Error>
Write_Bin_Files(const Images& images, const QString& project_folder,
                std::vector<platform::File_Error>* notes = nullptr);

// Refuses a bank.bin larger than the converter's project range.
std::optional<platform::File_Error> Check_Serial_Image(const Images& images,
                                                       const QString& project_folder);

// The update step's compile: compiles the project for the converter type, checks bank.bin
// against the project range when the update goes through the serial or USB updater,
// and writes the bank files (with `notes` as Write_Bin_Files takes them). Nothing is written
// unless every image was built.
std::optional<platform::File_Error> Compile_Bin(int converter_type, const QString& project_folder,
                                                bool serial_update,
                                                std::vector<platform::File_Error>* notes = nullptr);

} // namespace compiler
