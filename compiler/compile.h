#pragma once

#include "platform/file_error.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace compiler {

// The bank files that one compile produces; a file that the converter type does not
// write is absent, and is left as it is on disk.
struct Images {
    std::optional<QByteArray> bank;  // bin/bank.bin
    std::optional<QByteArray> bank1; // bin/bank1.bin
    std::optional<QByteArray> bank2; // bin/bank2.bin
    bool bank1_holds_keys = false;   // the wireless meters' keys: readable by the owner only
};

// Either the images of every file, or the error that stopped the compile.
struct Compile_Result {
    std::optional<Images> images;
    std::optional<platform::File_Error> error;
};

// Compiles the project in `project_folder` (its ParGen.xml and M_Bus.xml, and for the
// CANopen model its three access files) into the images of `converter_type`. Reads
// nothing but those files and writes nothing; the
// error names the file and the element, attribute, node or variable that stopped it.
Compile_Result compile(int converter_type, const QString& project_folder);

} // namespace compiler
