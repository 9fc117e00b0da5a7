#pragma once

class QWidget;

namespace shell {

// Translations run longer than the English texts the windows were laid out for. This
// widens the labels, check boxes, radio buttons and push buttons of a window that cut
// their texts, where the window has room: into the free space beside them, or by moving
// the controls on that side along, as one column, when they all still fit. Run it again
// after a window's texts or layout changed: a widget it widened starts again from its own
// geometry unless something else placed it since.
void give_texts_room(QWidget* window);

// Gives the window's texts room each time it is shown, after its own show handling.
void keep_texts_in_room(QWidget* window);

} // namespace shell
