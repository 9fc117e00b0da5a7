#include "shell/address_edits.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

namespace shell {

bool is_dot_key(const QEvent* event) {
    return event->type() == QEvent::KeyPress &&
           static_cast<const QKeyEvent*>(event)->text() == QStringLiteral(".");
}

void focus_next_octet(const QObject* from, std::span<QLineEdit* const> octets) {
    const auto at = std::find(octets.begin(), octets.end(), from);
    if (at == octets.end() || at + 1 == octets.end())
        return;
    QLineEdit* next = *(at + 1);
    if (!next->isEnabled() || !next->isVisible())
        return;
    next->setFocus(Qt::TabFocusReason);
    // A line edit selects its text on a Tab focus only while its window is active and
    // nothing in it is selected yet; the dot always selects.
    next->selectAll();
}

bool take_address_dot(QObject* watched, QEvent* event, std::span<QLineEdit* const> octets) {
    if (!is_dot_key(event) || std::find(octets.begin(), octets.end(), watched) == octets.end())
        return false;
    focus_next_octet(watched, octets);
    return true;
}

} // namespace shell
