/*
 * Runs arbitrary bytes through the M_Bus.xml code, first as a bare document and then as a node
 * list read and written for one converter type. The lambdas capture that type, so reading and
 * writing agree on it. The last one lists the texts of the nodes and their variables.
 */
#include "project/network_file.h"
#include "round_trip.h"
#include "shell/project_file_limits.h"

// The first byte picks the converter type (4 and 5 write the wireless attributes); the
// rest is M_Bus.xml.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Input that yields no type and file is skipped.
    const auto input = fuzz_files::typed_file(data, size);
    if (!input)
        return 0;
    const int type = input->type;
    const QByteArray& bytes = input->bytes;
    fuzz_files::document_round_trip(bytes, shell::MBus_File_Limits);
    fuzz_files::model_round_trip(
        bytes, "M_Bus.xml", shell::MBus_File_Limits,
        [type](const QString& path) -> std::optional<project::Node_List> {
            project::Network_Read read = project::read_network(path, type);
            if (read.error)
                return std::nullopt;
            // The move is needed to avoid a copy, since a member of a local is not moved on return
            // by itself.
            return std::move(read.nodes);
        },
        [type](const project::Node_List& nodes, const QString& path) {
            return project::write_network(path, nodes, type);
        },
        [](const project::Node_List& nodes, const pugi::xml_node&) {
            QStringList texts;
            for (const project::TNodo& node : nodes) {
                texts << node.Description << node.wMBus_ManID << node.wMBus_Add << node.wMBus_Ver
                      << node.wMBus_DevType;
                texts += QStringList(node.wMBus_Key.begin(), node.wMBus_Key.end());
                for (const project::TVariabile& v : node.Var_List) {
                    texts << v.Description << v.VIF_ASCII;
                    // Added only when set, so a node list that loses or gains this text also
                    // changes the length of the list.
                    if (v.Image.Scale_Not_A_Number)
                        texts << *v.Image.Scale_Not_A_Number;
                }
            }
            return texts;
        });
    return 0;
}
