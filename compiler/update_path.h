#pragma once

#include "platform/file_error.h"
#include "shell/program_state.h"

#include <optional>

namespace compiler {

struct Serial_Update_Check {
    bool serial = false; // serial or USB port rather than Ethernet
    // ParGen.xml cannot be read, or its Hardware_Type is no model of the device list.
    std::optional<platform::File_Error> error;
};

// Whether the PROFIBUS model is updated over a serial or USB port: true exactly when
// ParGen.xml holds a Hardware_Type other than 2, the model with an Ethernet port. The
// number is held to the device list, as the compile holds it; a missing file or element
// means Ethernet.
Serial_Update_Check Check_Update_Serial_118(const shell::Program_State& state);

// The update dialog's Form_Type: 0 for a serial or USB update, 1 for one over Ethernet.
constexpr int Boot_Form_Serial = 0;
constexpr int Boot_Form_Ethernet = 1;

struct Update_Path {
    int Form_Type = Boot_Form_Ethernet;
    std::optional<platform::File_Error> error; // the update dialog must not open
};

// The DeviceNet model updates over a serial port, the PROFIBUS model as its ParGen.xml
// says, every other model over Ethernet.
Update_Path Choose_Update_Path(const shell::Program_State& state);

} // namespace compiler
