#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace test_support {

// Sends a left-button mouse event to a widget, at a point of the widget.
inline void send_mouse(QWidget* target, QEvent::Type type, QPoint at) {
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

inline void click_at(QWidget* target, QPoint at) {
    send_mouse(target, QEvent::MouseButtonPress, at);
    send_mouse(target, QEvent::MouseButtonRelease, at);
}

inline void double_click_at(QWidget* target, QPoint at) {
    click_at(target, at);
    send_mouse(target, QEvent::MouseButtonPress, at);
    send_mouse(target, QEvent::MouseButtonDblClick, at);
    send_mouse(target, QEvent::MouseButtonRelease, at);
}

inline void click(QWidget& widget) {
    click_at(&widget, widget.rect().center());
}

inline void press_key(QWidget* target, Qt::Key key, const QString& text = {}) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &event);
}

} // namespace test_support
