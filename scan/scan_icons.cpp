#include "scan_icons.h"

#include <QPainter>
#include <QPixmap>

namespace scan {
namespace {

constexpr int Side = 16;
const QColor Outline(0x40, 0x40, 0x40);

// A transparent square image painted by draw.
template <typename Draw> QIcon painted(Draw draw) {
    QPixmap pixmap(Side, Side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    return QIcon(pixmap);
}

// A meter: a grey case with a display of three digits and a round dial below it.
void meter(QPainter& p) {
    p.setPen(QPen(Outline, 1));
    p.setBrush(QColor(0xD8, 0xE0, 0xEA));
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 3.5, 9, 4));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x20, 0x20));
    for (int digit = 0; digit < 3; ++digit)
        p.drawRect(QRectF(4.5 + 2.7 * digit, 4.5, 1.6, 2));
    p.setBrush(QColor(0x30, 0x70, 0xC0));
    p.drawEllipse(QRectF(6, 9.5, 4, 4));
}

// A record: a blue value tag with two lines of figures.
void record(QPainter& p) {
    p.setPen(QPen(QColor(0x20, 0x4A, 0x80), 1));
    p.setBrush(QColor(0x30, 0x70, 0xC0));
    p.drawRoundedRect(QRectF(2.5, 3.5, 11, 9), 1.5, 1.5);
    p.setPen(QPen(Qt::white, 1.2));
    p.drawLine(QPointF(5, 6.5), QPointF(11, 6.5));
    p.drawLine(QPointF(5, 9.5), QPointF(9, 9.5));
}

// A detail line: a small grey bullet.
void detail(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x80, 0x80, 0x80));
    p.drawEllipse(QRectF(5, 5, 6, 6));
}

} // namespace

QIcon padlock_icon(bool closed) {
    return painted([closed](QPainter& p) {
        p.setPen(QPen(Outline, 1.5));
        p.drawArc(closed ? QRectF(4, 1, 8, 9) : QRectF(7, 0, 8, 9), 0, 180 * 16);
        p.drawLine(closed ? QPointF(4, 5.5) : QPointF(7, 5.5),
                   closed ? QPointF(4, 8) : QPointF(7, 4));
        p.drawLine(closed ? QPointF(12, 5.5) : QPointF(15, 5.5),
                   closed ? QPointF(12, 8) : QPointF(15, 8));
        p.setBrush(closed ? QColor(0xC0, 0x30, 0x30) : QColor(0x30, 0xA0, 0x30));
        p.drawRect(QRectF(2, 7.5, 12, 7.5));
    });
}

std::array<QIcon, 3> tree_level_icons() {
    return {painted(meter), painted(record), painted(detail)};
}

} // namespace scan
