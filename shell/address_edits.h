#pragma once

#include <span>

class QEvent;
class QLineEdit;
class QObject;

namespace shell {

// For the event filter of the four edits of an IPv4 address: a "." typed in one of them
// moves the focus to the next one (when it is enabled and shown) and never lands in the
// edit. True when the event was such a key in one of the edits, and so is taken.
bool take_address_dot(QObject* watched, QEvent* event, std::span<QLineEdit* const> octets);

} // namespace shell
