#include "shell/address_edits.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

namespace shell {

bool take_address_dot(QObject* watched, QEvent* event, std::span<QLineEdit* const> octets) {
    if (event->type() != QEvent::KeyPress ||
        static_cast<QKeyEvent*>(event)->text() != QStringLiteral("."))
        return false;
    const auto at = std::find(octets.begin(), octets.end(), watched);
    if (at == octets.end())
        return false;
    if (at + 1 != octets.end() && (*(at + 1))->isEnabled() && (*(at + 1))->isVisible())
        (*(at + 1))->setFocus();
    return true;
}

} // namespace shell
