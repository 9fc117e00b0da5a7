#include "input_block.h"

#include <QApplication>
#include <QEvent>
#include <algorithm>
#include <array>

namespace platform {
namespace {

constexpr std::array dropped_events{
    QEvent::MouseButtonPress,
    QEvent::MouseButtonRelease,
    QEvent::MouseButtonDblClick,
    QEvent::MouseMove,
    QEvent::NonClientAreaMouseButtonPress,
    QEvent::NonClientAreaMouseButtonRelease,
    QEvent::NonClientAreaMouseButtonDblClick,
    QEvent::NonClientAreaMouseMove,
    QEvent::Wheel,
    QEvent::KeyPress,
    QEvent::KeyRelease,
    QEvent::ShortcutOverride,
    QEvent::Shortcut,
    QEvent::ContextMenu,
    QEvent::TouchBegin,
    QEvent::TouchUpdate,
    QEvent::TouchEnd,
    QEvent::TouchCancel,
    QEvent::TabletPress,
    QEvent::TabletRelease,
    QEvent::TabletMove,
    QEvent::DragEnter,
    QEvent::DragMove,
    QEvent::Drop,
};

} // namespace

Input_Block::Input_Block() {
    QApplication::instance()->installEventFilter(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

Input_Block::~Input_Block() {
    QApplication::restoreOverrideCursor();
    QApplication::instance()->removeEventFilter(this);
}

bool Input_Block::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && watched->isWindowType()) {
        // A window's close box. Qt brings a window's close() the same way, so windows
        // stay open whoever asks.
        event->ignore();
        return true;
    }
    return std::find(dropped_events.begin(), dropped_events.end(), event->type()) !=
           dropped_events.end();
}

} // namespace platform
