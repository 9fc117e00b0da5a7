#pragma once

#include "platform/file_error.h"
#include "platform/xml_scan.h"
#include "shell/program_state.h"

#include <QString>
#include <optional>

namespace shell {

// The largest settings file that is read; the program writes a few hundred bytes in a
// dozen elements.
inline constexpr platform::Xml_Limits Settings_File_Limits{.bytes = 1024 * 1024,
                                                           .nodes = 4096,
                                                           .attributes_per_element = 16,
                                                           .value_characters =
                                                               platform::field_characters};

// Path_Exe/Kombra.xml
QString settings_file_path(const Program_State& state);

// Reads the settings file into the state, each value in its own step, falling back to
// its default when it cannot be read. A missing file, or missing elements, give the
// defaults silently. A file that cannot be read as XML, and one that holds something
// the reader cannot take (an element it does not know, a name that cannot be a file
// name, a flag other than "0" or "1"), return their first error so that it can be shown
// once; such a file is kept: the next Save_Setting first sets it aside under a free
// name Kombra.xml.bad, Kombra.xml.bad1 and so on.
std::optional<platform::File_Error> Read_Settings(Program_State& state);

// Rewrites the settings file whole from the state. Returns the error when it cannot.
std::optional<platform::File_Error> Save_Setting(Program_State& state);

} // namespace shell
