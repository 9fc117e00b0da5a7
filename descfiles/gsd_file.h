#pragma once

#include "platform/file_error.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace descfiles {

// The module plan of the PROFIBUS GSD file.
struct GSD_Plan {
    int GSD_Input_Len = 0;  // input bytes: PROFI_NB_IN in block mode, the module sum otherwise
    int GSD_Output_Len = 0; // output bytes, 0 to 255 as read
    int GSD_Input_Modules = 0;
    int GSD_Output_Modules = 0;
    int GSD_Per_Variable = 0; // PROFI_GSD as read: 0 block mode, else one module per variable
    std::vector<int> GSD_Module_Sizes; // per-variable mode: bytes of each input module, in order
    std::uint8_t GSD_Enable_TX = 0;    // Enable_TX, low 8 bits
    std::uint8_t GSD_Working_Mode = 0; // Working_mode, low 8 bits

    // Output data exist with Enable Tx on or in working mode Single Slave.
    bool output_enabled() const { return GSD_Enable_TX == 1 || GSD_Working_Mode == 1; }
    bool per_variable() const { return GSD_Per_Variable != 0; }
    bool operator==(const GSD_Plan&) const = default;
};

// PROFIBUS DP carries at most this many input bytes and as many output bytes.
inline constexpr int DP_Max_Bytes = 244;
// The one identifier byte of a per-variable module counts 1 to 16 bytes.
inline constexpr int Max_Module_Bytes = 16;

struct GSD_Calc {
    bool pargen_found = false; // false when the project has no ParGen.xml
    GSD_Plan plan;
    // A project file that cannot be read, or a plan that no GSD file can describe: a
    // block length of 0 or less, a module outside 1 to 16 bytes, lengths beyond DP's.
    std::optional<platform::File_Error> error;
};

// Computes the module plan from the project folder's ParGen.xml and, in per-variable
// mode, its M_Bus.xml, each read through a document of its own.
GSD_Calc Calc_GSD_Modules(const QString& project_folder);

// The whole GSD file of an accepted plan: lines ended by CR LF, in Windows-1252.
QByteArray GSD_Text(const GSD_Plan& plan);

// The chosen name with ".gsd" appended unless it ends so, in any letter case.
QString GSD_File_Name(const QString& chosen);

} // namespace descfiles
