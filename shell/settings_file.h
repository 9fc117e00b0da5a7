#pragma once

#include "platform/xml_document.h"
#include "shell/program_state.h"

#include <QString>
#include <optional>

namespace shell {

// Path_Exe/Kombra.xml
QString settings_file_path(const Program_State& state);

// Reads the settings file into the state, each value in its own step, falling back to
// its default when it cannot be read. A missing file gives every default silently.
// A file that cannot be read as XML also gives the defaults; its error is returned so
// that it can be shown once, and the file is kept: the next Save_Setting first renames
// it to Kombra.xml.bad.
std::optional<platform::File_Error> Read_Settings(Program_State& state);

// Rewrites the settings file whole from the state. Returns the error when it cannot.
std::optional<platform::File_Error> Save_Setting(Program_State& state);

// A value that names a file or folder part rather than a path: not ".", and no
// separator, no "..", no control character.
bool is_plain_name(const QString& value);

} // namespace shell
