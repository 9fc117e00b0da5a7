#include "project/pargen_file.h"
#include "round_trip.h"
#include "shell/project_file_limits.h"

// The first byte picks the converter type; the rest is ParGen.xml.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = fuzz_files::typed_file(data, size);
    if (!input)
        return 0;
    const int type = input->type;
    const QByteArray& bytes = input->bytes;
    fuzz_files::document_round_trip(bytes, shell::ParGen_File_Limits);
    fuzz_files::model_round_trip(
        bytes, "ParGen.xml", shell::ParGen_File_Limits,
        [type](const QString& path) -> std::optional<project::ParGen_Values> {
            project::ParGen_Read read = project::read_pargen(path, type);
            if (read.error)
                return std::nullopt;
            return read.values;
        },
        [type](const project::ParGen_Values& values, const QString& path) {
            return project::write_pargen(path, values, type);
        },
        [type](const project::ParGen_Values& values, const pugi::xml_node& root) {
            QStringList texts;
            for (const project::ParGen_Element element : project::written_order(type))
                if (const auto& info = project::element_info(element);
                    info.edit && root.child(info.name))
                    texts += values.*info.edit;
            return texts;
        });
    return 0;
}
