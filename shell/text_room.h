#pragma once

class QWidget;

namespace shell {

// Translations run longer than the English texts the windows were laid out for. This
// widens the labels, check boxes, radio buttons and push buttons of a window that cut
// their texts, and the lists (combo boxes) too narrow for their widest item, where the
// window has room: into the free space beside them, or by moving
// the controls beside them in their row along with the columns those stand in, so that
// columns stay aligned and rows keep their spacing; a wide text field at the edge gives
// up some of its width. Run it again after a
// window's texts or layout changed: it first puts every widget it moved or widened back
// where the window placed it (take_back_texts_room).
void give_texts_room(QWidget* window);

// Puts every widget that give_texts_room moved or widened back to the geometry the window
// gave it, unless the window has placed it since. A window that places its controls
// relative to where they stand calls this first, and give_texts_room after.
void take_back_texts_room(QWidget* window);

// How much wider `container` would have to be for each of its shown texts (and each list's
// widest item) to show whole, with the controls beyond it moved along and widened for their
// own texts; 0 when they all fit.
int texts_overflow(const QWidget* container);

// Gives the window's texts room each time it is shown, after its own show handling.
void keep_texts_in_room(QWidget* window);

} // namespace shell
