#pragma once

#include <QIcon>
#include <array>

namespace scan {

// The scan window's small images, drawn here so the window needs no image files.

// The grid's last column: a closed red padlock for an encrypted meter, an open green
// one for a meter heard in clear.
QIcon padlock_icon(bool closed);

// The trees' images by the node's level: 0 a meter, 1 one of its records, 2 a detail
// line of a record.
std::array<QIcon, 3> tree_level_icons();

} // namespace scan
