#pragma once

#include <span>

class QEvent;
class QLineEdit;
class QObject;

namespace shell {

// A "." typed: the key that ends an octet in an address edit.
bool is_dot_key(const QEvent* event);

// Moves the focus from `from` to the next edit of the chain `octets`, when there is one
// and it is enabled and shown, with its whole text selected: typing a whole address over
// a filled one replaces each octet instead of adding to it.
void focus_next_octet(const QObject* from, std::span<QLineEdit* const> octets);

// For the event filter of the four edits of an IPv4 address: a "." typed in one of them
// moves the focus to the next one (focus_next_octet) and never lands in the edit. True
// when the event was such a key in one of the edits, and so is taken.
bool take_address_dot(QObject* watched, QEvent* event, std::span<QLineEdit* const> octets);

} // namespace shell
