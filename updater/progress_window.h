#pragma once

#include "updater/boot_link.h"

#include <QProgressBar>
#include <QTimer>
#include <QWidget>

namespace updater {

// Progress of a service-panel transfer, with its Cancel button.
class TFprogress : public QWidget {
    Q_OBJECT
public:
    explicit TFprogress(milliseconds interval = milliseconds(100), QWidget* parent = nullptr);

    // Shows the window and follows `link` until it is idle.
    void watch(Tarm_SER* link);
    // Closes the window and forgets the link (before the link goes away).
    void forget();

    void Timer1Timer();
    void BitBtn1Click();

signals:
    // The watched link has gone idle; the window has just closed.
    void transfer_ended();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QProgressBar* ProgressBar1;
    QTimer Timer1;
    Tarm_SER* link_ = nullptr;
};

} // namespace updater
