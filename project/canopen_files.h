#pragma once

#include "platform/file_error.h"
#include "project/canopen_tables.h"

#include <QString>
#include <optional>

namespace project {

// Reads an access file (File_PDO, File_SDO_Client or File_SDO_Server) the way its editor
// does: the first element is the root, whatever its name; each group is found by name;
// every child element of a group is a row, whatever its name, and each of its attributes
// is found by name. A missing file gives empty tables and no error. A file is taken whole
// or not at all: on an error (not XML, a group or an attribute missing, more rows than
// the table holds) `tables` is left empty, so that OK never writes back half a file.
std::optional<platform::File_Error> read_access_file(Access_File file, const QString& path,
                                                     Access_Tables& tables);

// Replaces the file by both tables. Each table is written up to its first row with a
// blank first cell, every attribute of a row with its cell text unchanged, and the
// "SW_VERSION = " comment of the CANopen model follows the root. Refused, with the file
// untouched, when a table would lose values (text below the row that ends it, more rows
// than the table holds, a row with another number of cells than the table has columns,
// a cell holding a character no XML file can carry).
std::optional<platform::File_Error> write_access_file(Access_File file, const Access_Tables& tables,
                                                      const QString& path);

} // namespace project
