#pragma once

#include <QObject>

namespace platform {

// While it lives, the application's windows keep painting and running their timers but
// take no input: mouse, keyboard, wheel, touch and tablet events and requests to close
// a window are dropped, not kept for later. The pointer shows the wait cursor.
class Input_Block final : public QObject {
public:
    Input_Block();
    ~Input_Block() override;
    Input_Block(const Input_Block&) = delete;
    Input_Block& operator=(const Input_Block&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace platform
