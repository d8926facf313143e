/*
 * Draws the three status badges in code as 32 by 32 pixmaps. Badge fills a transparent square and
 * paints an antialiased disk of the given colour with a darker rim. It then hands the painter,
 * already set to a thick white round-capped pen and no brush, to a mark callback that draws the
 * symbol. Each public function only picks a colour and a mark.
 */
#include "connection_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace varnholt::admin {

namespace {

constexpr int kSize = 32;

// A filled disk with a white mark drawn by mark on top.
template <typename Mark>
QPixmap Badge(const QColor& fill, Mark mark) {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(fill.darker(140), 1.5));
    p.setBrush(fill);
    // The disk is inset 2 pixels on every side, 28 across, so the 1.5-wide rim stays inside the
    // pixmap.
    p.drawEllipse(QRectF(2, 2, kSize - 4, kSize - 4));
    p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    mark(p);
    return pixmap;
}

}  // namespace

QPixmap ConnectedIcon() {
    return Badge(QColor(46, 160, 67), [](QPainter& p) {
        QPainterPath tick;
        tick.moveTo(9, 16.5);
        tick.lineTo(14, 21.5);
        tick.lineTo(23, 11);
        p.drawPath(tick);
    });
}

QPixmap NotConnectedIcon() {
    return Badge(QColor(200, 45, 40), [](QPainter& p) {
        p.drawLine(QPointF(11, 11), QPointF(21, 21));
        p.drawLine(QPointF(21, 11), QPointF(11, 21));
    });
}

QPixmap NotLoggedInIcon() {
    return Badge(QColor(128, 128, 128), [](QPainter& p) {
        QFont font = p.font();
        font.setPixelSize(20);
        font.setBold(true);
        p.setFont(font);
        // The text rectangle is the whole 32-pixel square rather than the inset disk, but both
        // share the centre (16, 16), so the mark lands in the middle of the disk.
        p.drawText(QRectF(0, 0, kSize, kSize), Qt::AlignCenter, "?");
    });
}

}  // namespace varnholt::admin
