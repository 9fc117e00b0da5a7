#include "compile.h"

#include "compiler/compile_state.h"
#include "platform/paths.h"
#include "project/network_file.h"
#include "shell/project_file_limits.h"

namespace compiler {
namespace {

platform::File_Error folder_error(const QString& folder, const platform::Message& message) {
    return platform::File_Error{.file = folder, .message = message};
}

Images images_of(int type, Compile_State& s, const QString& project_folder) {
    Images out;
    switch (type) {
    case 1:
        Compile_DeviceNet(s);
        out.bank = s.Image_A;
        break;
    case 2:
        Compile_EtherNetIP(s);
        out = {s.Image_A, s.Image_B, s.Image_C};
        break;
    case 3:
        Compile_PROFIBUS(s);
        out = {s.Image_A, s.Image_B, s.Image_C};
        break;
    case 6: {
        const CANopen_Files files(project_folder);
        Compile_CANopen(s, files);
        out.bank1 = s.Image_C;
        out.bank2 = s.Image_A;
        break;
    }
    default: // 4 and 5
        Compile_wMBus(s);
        out.bank1 = s.Image_C;
        out.bank2 = s.Image_A;
        out.bank1_holds_keys = true;
        break;
    }
    return out;
}

// The compile takes the network only as the network editor reads it, so that a file the
// editor refuses (an element in it that is no node, a node without its description, a
// value that does not fit its field ...) never becomes an image of part of it, and every
// image is built from that one reading.
project::Node_List read_network_model(const Project_File& mbus, int converter_type) {
    if (!mbus.exists())
        return {};
    project::Network_Read network =
        project::read_network_document(mbus.document(), mbus.path(), converter_type);
    if (network.error)
        throw platform::File_Failure(*network.error);
    return std::move(network.nodes);
}

} // namespace

Compile_Result compile(int converter_type, const QString& project_folder) {
    if (converter_type < 1 || converter_type > 6)
        return {std::nullopt,
                folder_error(project_folder,
                             platform::Message(u"there is no converter type %1", converter_type))};
    try {
        const Project_File pargen(platform::join_path({project_folder, ParGen_File_Name}),
                                  shell::ParGen_File_Limits);
        const Project_File mbus(platform::join_path({project_folder, MBus_File_Name}),
                                shell::MBus_File_Limits);
        const project::Node_List network = read_network_model(mbus, converter_type);
        Compile_State state(converter_type, pargen, mbus, network);
        return {images_of(converter_type, state, project_folder), std::nullopt};
    } catch (const platform::File_Failure& failure) {
        return {std::nullopt, failure.error()};
    }
}

} // namespace compiler
