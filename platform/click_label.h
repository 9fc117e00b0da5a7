#pragma once

#include <QLabel>

namespace platform {

// A label (text or picture) that acts on a left click, as the configurator's links and
// language pictures do.
class Click_Label : public QLabel {
    Q_OBJECT
public:
    explicit Click_Label(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

} // namespace platform
