/*
 * Runs arbitrary bytes through the access-file code twice: first as a bare XML document, then
 * through the project model's reader and writer. The lambdas adapt those two functions to the
 * shared harness and list the cell texts of the tables.
 */
#include "project/canopen_files.h"
#include "round_trip.h"
#include "shell/project_file_limits.h"

// Built once per CANopen file: ACCESS_FILE names the kind, ACCESS_FILE_NAME the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Being constexpr, it can be used in the lambdas below without a capture.
    constexpr project::Access_File kind = project::Access_File::ACCESS_FILE;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    fuzz_files::document_round_trip(bytes, shell::Access_File_Limits);
    fuzz_files::model_round_trip(
        bytes, ACCESS_FILE_NAME, shell::Access_File_Limits,
        [](const QString& path) -> std::optional<project::Access_Tables> {
            project::Access_Tables tables;
            // The reader returns an error when it fails, so a true result means there is no model
            // to hand on.
            if (project::read_access_file(kind, path, tables))
                return std::nullopt;
            return tables;
        },
        [](const project::Access_Tables& tables, const QString& path) {
            return project::write_access_file(kind, tables, path);
        },
        [](const project::Access_Tables& tables, const pugi::xml_node&) {
            QStringList cells;
            // Cells go in table, row and column order: two rows of three cells give six strings.
            for (const project::Table_Rows& table : tables.tables)
                for (const project::Table_Row& row : table)
                    cells += QStringList(row.begin(), row.end());
            return cells;
        });
    return 0;
}
