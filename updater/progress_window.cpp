#include "progress_window.h"

#include "updater/status_lines.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace updater {

TFprogress::TFprogress(milliseconds interval, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FProgress"));
    setWindowTitle(QStringLiteral("Progress"));
    auto* layout = new QVBoxLayout(this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("BitBtn1"));
    layout->addWidget(ProgressBar1);
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    connect(cancel, &QPushButton::clicked, this, &TFprogress::BitBtn1Click);
    Timer1.setInterval(interval);
    connect(&Timer1, &QTimer::timeout, this, &TFprogress::Timer1Timer);
}

void TFprogress::watch(Tarm_SER* link) {
    link_ = link;
    ProgressBar1->setValue(0);
    show();
    Timer1.start();
}

void TFprogress::forget() {
    Timer1.stop();
    link_ = nullptr;
    hide();
}

void TFprogress::Timer1Timer() {
    if (!link_) {
        Timer1.stop();
        return;
    }
    ProgressBar1->setValue(progress_percent(link_->Cur_Addr, link_->Start_Addr, link_->End_Addr));
    if (link_->State.load() == Idle) {
        Timer1.stop();
        close();
        emit transfer_ended();
    }
}

void TFprogress::BitBtn1Click() {
    if (link_)
        link_->Stop();
}

void TFprogress::closeEvent(QCloseEvent* event) {
    if (link_)
        link_->Stop();
    Timer1.stop();
    event->accept();
}

} // namespace updater
