#include "program_state.h"

#include "platform/paths.h"

namespace shell {

void Set_Files(Program_State& state) {
    using platform::join_path;
    state.File_ParGen = join_path({state.Path_Project, QStringLiteral("ParGen.xml")});
    state.File_MBus = join_path({state.Path_Project, QStringLiteral("M_Bus.xml")});
    state.File_SDO_Server =
        join_path({state.Path_Project, QStringLiteral("SDO_Server_CANopen.xml")});
    state.File_SDO_Client =
        join_path({state.Path_Project, QStringLiteral("SDO_Client_CANopen.xml")});
    state.File_PDO = join_path({state.Path_Project, QStringLiteral("PDO_CANopen.xml")});
}

} // namespace shell
