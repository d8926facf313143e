// The tip dialog's picture: the light bulb, and drawing a bitmap whose
// background colour shows the canvas beneath it.
#pragma once

#include <QColor>
#include <QImage>

namespace varnholt {

// The light bulb on its base, 30 by 40 pixels; its bottom-left pixel has the
// background colour, which the dialog draws transparent.
QImage TipBitmap();

// Copies bitmap onto canvas at (x, y), except its pixels of colour transparent,
// where the canvas keeps its own. Pixels falling outside the canvas are dropped.
void DrawTransparentBitmap(QImage& canvas, int x, int y, const QColor& transparent,
                           const QImage& bitmap);

}  // namespace varnholt
