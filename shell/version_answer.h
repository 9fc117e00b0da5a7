#pragma once

#include <QStringView>

namespace shell {

// The number of a version text: the part after the first blank ("VER. 3.008" gives
// "3.008"), trimmed. A single-digit major reads as its first character joined to the
// three characters after the second, as the integer reader takes them ("3.007" gives
// 3007); "major.minor" with a longer major and exactly three minor digits gives
// major x 1000 + minor ("10.000" gives 10000). -1 when it cannot be read.
int Conv_Version(QStringView Ver_str);

// Whether the version service's answer names a version newer than `local_version`.
// An empty answer and "VER. 0.000" (the service knows no version) are never newer.
bool answer_is_newer(QStringView answer, QStringView local_version);

} // namespace shell
