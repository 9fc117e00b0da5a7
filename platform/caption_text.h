#pragma once

#include <QString>
#include <QStringView>

namespace platform {

// The text a label or a window title shows for a caption: a doubled ampersand
// ("Scan && Decode") shows as one. Buttons, check boxes and tabs do this themselves.
QString shown_caption(QStringView caption);

} // namespace platform
