#pragma once

#include "compiler/compile.h"

#include <QString>
#include <optional>

namespace compiler {

// Bytes of the converter's project range, which the serial and USB updaters write
// bank.bin into.
constexpr qsizetype Serial_Project_Range = 16384;

// Writes the images into the project's bin folder (created when missing) as one set
// (platform::save_file_set): a failure, or the program's end at any moment, leaves the
// whole old set or, completed by the next update, the whole new one. A file the images do
// not hold, and everything else in the folder, is left untouched.
std::optional<platform::File_Error> Write_Bin_Files(const Images& images,
                                                    const QString& project_folder);

// Refuses a bank.bin larger than the converter's project range.
std::optional<platform::File_Error> Check_Serial_Image(const Images& images,
                                                       const QString& project_folder);

// The update step's compile: first completes a write of the bank files that was ended
// (platform::finish_file_set), so that a compile that fails leaves a whole set; then
// compiles the project for the converter type, checks bank.bin against the project range
// when the update goes through the serial or USB updater, and writes the bank files.
// Nothing is written unless every image was built.
std::optional<platform::File_Error> Compile_Bin(int converter_type, const QString& project_folder,
                                                bool serial_update);

} // namespace compiler
