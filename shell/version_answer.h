#pragma once

#include <QStringView>

namespace shell {

// The number of a version text: the part after the first blank ("VER. 3.008" gives
// "3.008"), trimmed. It reads first as the converters' own tools read it, its first
// character joined to its third to fifth by the integer reader ("3.007" gives 3007);
// when that is no number, "major.minor" with exactly three minor digits gives
// major x 1000 + minor ("10.000" gives 10000). -1 when it cannot be read.
int Conv_Version(QStringView Ver_str);

// Whether the version service's answer names a version newer than `local_version`.
// An empty answer and "VER. 0.000" (the service knows no version) are never newer.
bool answer_is_newer(QStringView answer, QStringView local_version);

} // namespace shell
