#pragma once

#include <QStringView>

namespace platform {

// The rule for a name that becomes one part of a path (a project folder, a language or
// any other file-name part a user types or a file carries), so that the name can never
// reach outside its folder and stays a valid name on every system the files travel to.
// Refused: the empty name, "." and "..", a separator ("/" or "\"), a control character,
// a character that an XML file cannot carry (U+FFFE, U+FFFF, a lone surrogate), one of
// < > : " | ? *, a blank at either end or a dot at the end, and the device names
// CON, PRN, AUX, NUL, COM1 to COM9 and LPT1 to LPT9 in any letter case. Dots inside a
// name ("Plant v1..2") are plain characters.
bool is_valid_file_name(QStringView name);

} // namespace platform
