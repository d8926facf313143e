/*
 * Draws the program's icons in code, with each picture written once for a 32 by 32 space. Render
 * runs one drawing at six pixmap sizes, scaling the painter so the same coordinates fill each
 * pixmap, and gathers the pixmaps into one icon. Private helpers draw the shared shapes and the
 * public functions combine them, later shapes lying over earlier ones.
 */
#include "pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QRadialGradient>
#include <cmath>
#include <functional>

namespace varnholt {

namespace {

// Each picture is drawn on a 32 x 32 canvas and scaled to the pixmap's size.
using Drawing = std::function<void(QPainter&)>;

QIcon Render(const Drawing& draw) {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // At 16 pixels the factor is 0.5 and at 128 it is 4, so every size is drawn anew rather
        // than resampled.
        painter.scale(size / 32.0, size / 32.0);
        draw(painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// The gradient varies along y only, so a shape gets the same colour across its whole width.
QLinearGradient Vertical(qreal top, qreal bottom, const QColor& from, const QColor& to) {
    QLinearGradient gradient(0, top, 0, bottom);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    return gradient;
}

// The side runs down the left edge, round the lower half of the bottom ellipse and back up the
// right edge; the top cap, drawn last, covers its upper end.
void DrawCylinder(QPainter& p, const QRectF& body, qreal capHeight) {
    const QColor edge(0x1d, 0x4e, 0x89);
    QPainterPath side;
    side.moveTo(body.left(), body.top() + capHeight / 2);
    side.lineTo(body.left(), body.bottom() - capHeight / 2);
    // arcTo takes degrees, so a start of 180 with a sweep of 180 gives the lower half, while
    // drawArc below counts sixteenths of a degree, hence 180 * 16.
    side.arcTo(QRectF(body.left(), body.bottom() - capHeight, body.width(), capHeight), 180, 180);
    side.lineTo(body.right(), body.top() + capHeight / 2);
    side.closeSubpath();
    QLinearGradient across(body.left(), 0, body.right(), 0);
    across.setColorAt(0, QColor(0x3f, 0x7f, 0xc9));
    across.setColorAt(0.45, QColor(0x9c, 0xc8, 0xf2));
    across.setColorAt(1, QColor(0x2d, 0x66, 0xaa));
    p.setPen(QPen(edge, 1));
    p.setBrush(across);
    p.drawPath(side);
    // Bands that mark the stacked disks of the store.
    for (qreal y : {body.top() + body.height() * 0.38, body.top() + body.height() * 0.68})
        p.drawArc(QRectF(body.left(), y - capHeight / 2, body.width(), capHeight), 180 * 16, 180 * 16);
    p.setBrush(Vertical(body.top(), body.top() + capHeight, QColor(0xd6, 0xea, 0xff),
                        QColor(0x7c, 0xb2, 0xea)));
    p.drawEllipse(QRectF(body.left(), body.top(), body.width(), capHeight));
}

// The frame is moved to (23, 23) and turned, so the handle points down-right and the head up-left;
// restore keeps the turn out of later drawing.
void DrawWrench(QPainter& p) {
    p.save();
    p.translate(23, 23);
    p.rotate(-45);
    QPainterPath wrench;
    wrench.addRoundedRect(QRectF(-1.6, -2, 3.2, 11), 1.2, 1.2);
    QPainterPath head;
    head.addEllipse(QPointF(0, -4), 4.6, 4.6);
    QPainterPath jaw;
    jaw.addRect(QRectF(-1.7, -9.5, 3.4, 5.5));
    // Handle and head merge first, then the jaw is cut out: the head reaches up to y = -8.6 and
    // the jaw starts at -9.5, so the cut opens through the rim.
    wrench = wrench.united(head).subtracted(jaw);
    p.setPen(QPen(QColor(0x44, 0x44, 0x44), 1));
    p.setBrush(Vertical(-9, 9, QColor(0xf4, 0xf4, 0xf4), QColor(0x9a, 0x9a, 0x9a)));
    p.drawPath(wrench);
    p.restore();
}

// Each tooth adds four points, on the inner radius at ±0.28 of a step from its angle and on the
// outer radius at ±0.16. With 8 teeth the step is 45 degrees, so the flanks sit at ±12.6 degrees
// and the tips at ±7.2, and the line on to the next tooth forms the root between them.
QPainterPath GearPath(QPointF centre, qreal outer, qreal inner, qreal hole, int teeth) {
    QPainterPath gear;
    const qreal step = 2 * M_PI / teeth;
    for (int i = 0; i < teeth; ++i) {
        const qreal a = i * step;
        const qreal angles[] = {a - step * 0.28, a - step * 0.16, a + step * 0.16, a + step * 0.28};
        const qreal radii[] = {inner, outer, outer, inner};
        for (int k = 0; k < 4; ++k) {
            QPointF point(centre.x() + radii[k] * std::cos(angles[k]),
                          centre.y() + radii[k] * std::sin(angles[k]));
            if (i == 0 && k == 0) gear.moveTo(point);
            else gear.lineTo(point);
        }
    }
    gear.closeSubpath();
    QPainterPath centreHole;
    centreHole.addEllipse(centre, hole, hole);
    return gear.subtracted(centreHole);
}

void DrawGlobe(QPainter& p, const QRectF& r) {
    QRadialGradient sea(r.center() - QPointF(r.width() * 0.2, r.height() * 0.2), r.width() * 0.7);
    sea.setColorAt(0, QColor(0x8f, 0xd3, 0xff));
    sea.setColorAt(1, QColor(0x1f, 0x6f, 0xc4));
    p.setPen(QPen(QColor(0x15, 0x4f, 0x8f), 1));
    p.setBrush(sea);
    p.drawEllipse(r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 170), 0.9));
    p.drawEllipse(QRectF(r.center().x() - r.width() * 0.22, r.top(), r.width() * 0.44, r.height()));
    p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
    p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
    // The upper half of one flat ellipse and the lower half of another curve as latitude lines
    // above and below the equator.
    p.drawArc(QRectF(r.left() + 2, r.top() + r.height() * 0.18, r.width() - 4, r.height() * 0.3),
              0, 180 * 16);
    p.drawArc(QRectF(r.left() + 2, r.bottom() - r.height() * 0.48, r.width() - 4, r.height() * 0.3),
              180 * 16, 180 * 16);
}

void DrawDownArrow(QPainter& p) {
    const QPolygonF arrow{{21, 13}, {27, 13}, {27, 21}, {31, 21}, {24, 30}, {17, 21}, {21, 21}};
    p.setPen(QPen(QColor(0x1b, 0x5e, 0x20), 1.2));
    p.setBrush(Vertical(13, 30, QColor(0x9c, 0xe8, 0x7a), QColor(0x2e, 0x9b, 0x32)));
    p.drawPolygon(arrow);
}

void DrawQuestionDisc(QPainter& p) {
    QRadialGradient disc(QPointF(12, 10), 20);
    disc.setColorAt(0, QColor(0x6f, 0xb4, 0xff));
    disc.setColorAt(1, QColor(0x0d, 0x4f, 0xb5));
    p.setPen(QPen(QColor(0x0a, 0x3a, 0x85), 1));
    p.setBrush(disc);
    p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
    QPainterPath mark;
    // The hook arches from (11, 12) over to (21, 12), then bends down to (16, 19.5), just above
    // the dot.
    mark.moveTo(11, 12);
    mark.cubicTo(11, 6.5, 21, 6.5, 21, 12);
    mark.cubicTo(21, 15.5, 16, 15.5, 16, 19.5);
    p.setPen(QPen(Qt::white, 3.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mark);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 24.5), 2.1, 2.1);
}

}  // namespace

QIcon RemoteAdminPicture() {
    return Render([](QPainter& p) {
        DrawCylinder(p, QRectF(3, 2, 20, 26), 7);
        DrawWrench(p);
    });
}

QIcon OptionsPicture() {
    return Render([](QPainter& p) {
        p.setPen(QPen(QColor(0x3a, 0x3f, 0x47), 1));
        p.setBrush(Vertical(2, 30, QColor(0xd9, 0xde, 0xe6), QColor(0x6c, 0x76, 0x85)));
        // Radii of 14.5 and 10.5 give teeth 4 units deep, and the 4.5 hole stays open.
        p.drawPath(GearPath(QPointF(16, 16), 14.5, 10.5, 4.5, 8));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 255, 255, 120), 1));
        p.drawEllipse(QPointF(16, 16), 7.5, 7.5);
    });
}

QIcon UpdatesPicture() {
    return Render([](QPainter& p) {
        DrawGlobe(p, QRectF(1.5, 1.5, 24, 24));
        DrawDownArrow(p);
    });
}

QIcon HelpPicture() { return Render(DrawQuestionDisc); }

QIcon ProgramIcon() {
    return Render([](QPainter& p) {
        p.setPen(QPen(QColor(0x0f, 0x3d, 0x3e), 1));
        p.setBrush(Vertical(1, 31, QColor(0x2f, 0x9e, 0x94), QColor(0x12, 0x52, 0x58)));
        p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
        const QPolygonF v{{6, 6}, {11.5, 6}, {16, 20}, {20.5, 6}, {26, 6}, {18.5, 27}, {13.5, 27}};
        p.setPen(QPen(QColor(0x0b, 0x2f, 0x30), 0.8));
        p.setBrush(Vertical(6, 27, QColor(0xff, 0xff, 0xff), QColor(0xd8, 0xf0, 0xec)));
        p.drawPolygon(v);
    });
}

}  // namespace varnholt
