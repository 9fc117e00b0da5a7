#pragma once

#include "compiler/compile.h"
#include "platform/set_lock.h"

#include <QString>
#include <optional>

namespace compiler {

// Bytes of the converter's project range, which the serial and USB updaters write
// bank.bin into.
constexpr qsizetype Serial_Project_Range = 16384;

// Writes the images into the project's bin folder (created when missing) as one set
// (platform::save_file_set): a failure, or the program's end at any moment, leaves the
// whole old set or, completed by the next update, the whole new one. A file the images do
// not hold, and everything else in the folder, is left untouched. Under the lock `held`
// where the caller holds it, else under one taken for the write.
std::optional<platform::File_Error> Write_Bin_Files(const Images& images,
                                                    const QString& project_folder,
                                                    const platform::Set_Lock* held = nullptr);

// Refuses a bank.bin larger than the converter's project range.
std::optional<platform::File_Error> Check_Serial_Image(const Images& images,
                                                       const QString& project_folder);

// The update step's compile: first completes a write of the bank files that was ended
// (platform::finish_file_set), so that a compile that fails leaves a whole set; then
// compiles the project for the converter type, checks bank.bin against the project range
// when the update goes through the serial or USB updater, and writes the bank files.
// Nothing is written unless every image was built. All of it under the lock of the bank
// files: `held`, taken by the caller for the whole update, or one taken here.
std::optional<platform::File_Error> Compile_Bin(int converter_type, const QString& project_folder,
                                                bool serial_update);
std::optional<platform::File_Error> Compile_Bin(int converter_type, const QString& project_folder,
                                                bool serial_update, const platform::Set_Lock& held);

} // namespace compiler
