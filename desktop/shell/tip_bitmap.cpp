/*
 * Draws a 30 by 40 light bulb on a flat key colour, and copies a bitmap onto a canvas while
 * skipping every pixel of a chosen key colour. TipBitmap's background is that key colour, so
 * passing it as the key leaves only the bulb on the canvas.
 */
#include "tip_bitmap.h"

#include <QPainter>

namespace varnholt {

namespace {

// A background that no part of the bulb uses, so it can be keyed out.
const QColor kBackground(0, 128, 128);
const QColor kOutline(64, 64, 0);
const QColor kGlass(255, 255, 0);
const QColor kShine(255, 255, 255);
const QColor kBase(128, 128, 128);
const QColor kThread(192, 192, 192);
const QColor kFoot(0, 0, 0);

void DrawGlass(QPainter& p) {
    p.setPen(kOutline);
    p.setBrush(kGlass);
    p.drawEllipse(4, 1, 21, 21);
    // The neck is outlined, then refilled without a pen one pixel inward and one row higher, which
    // wipes the lines where it meets the globe.
    p.drawRect(10, 19, 9, 5);
    p.setPen(Qt::NoPen);
    p.drawRect(11, 18, 8, 6);
    p.setBrush(kShine);
    p.drawRect(9, 6, 2, 5);
    p.drawRect(11, 4, 3, 2);
    // The filament.
    p.setPen(kOutline);
    p.drawLine(12, 18, 14, 12);
    p.drawLine(14, 12, 16, 18);
}

void DrawBase(QPainter& p) {
    p.setPen(kOutline);
    p.setBrush(kBase);
    p.drawRect(10, 24, 9, 9);
    p.setPen(kThread);
    // Thread lines at y = 26, 28 and 30.
    for (int y = 26; y <= 31; y += 2) p.drawLine(11, y, 18, y);
    p.setPen(Qt::NoPen);
    p.setBrush(kFoot);
    p.drawRect(12, 34, 6, 3);
    p.drawRect(6, 37, 18, 2);
}

}  // namespace

QImage TipBitmap() {
    QImage bitmap(30, 40, QImage::Format_RGB32);
    bitmap.fill(kBackground);
    QPainter painter(&bitmap);
    // Crisp edges: a blended pixel would keep a trace of the keyed-out background.
    painter.setRenderHint(QPainter::Antialiasing, false);
    DrawGlass(painter);
    DrawBase(painter);
    return bitmap;
}

void DrawTransparentBitmap(QImage& canvas, int x, int y, const QColor& transparent,
                           const QImage& bitmap) {
    const QRgb key = transparent.rgb();
    for (int row = 0; row < bitmap.height(); ++row) {
        for (int column = 0; column < bitmap.width(); ++column) {
            QRgb pixel = bitmap.pixel(column, row);
            // Alpha is dropped before comparing, so only red, green and blue must match the key.
            if (qRgb(qRed(pixel), qGreen(pixel), qBlue(pixel)) == key) continue;
            if (canvas.valid(x + column, y + row)) canvas.setPixel(x + column, y + row, pixel);
        }
    }
}

}  // namespace varnholt
