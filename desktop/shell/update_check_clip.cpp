/*
 * Paints the update-check animation one frame at a time. Each frame is a transparent ARGB image
 * with the computer on the left, a dotted path whose packet moves right, and a globe on the right
 * whose meridians change width with the frame number. UpdateCheckClip collects the frames in order
 * and sets the rate.
 */
#include "update_check_clip.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

using namespace platform::animate;

namespace varnholt {

namespace {

constexpr int kFrames = 29;
constexpr QSize kFrameSize(80, 50);

void DrawComputer(QPainter& p) {
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(QColor(200, 200, 200));
    // Half-pixel coordinates put the 1-pixel pen's strokes on pixel centres, which keeps them
    // sharp under antialiasing.
    p.drawRoundedRect(QRectF(3.5, 11.5, 24, 18), 2, 2);
    p.setBrush(QColor(40, 90, 160));
    p.drawRect(QRectF(6.5, 14.5, 18, 12));
    p.setBrush(QColor(170, 170, 170));
    p.drawRect(QRectF(12.5, 29.5, 6, 4));
    p.drawRoundedRect(QRectF(6.5, 33.5, 18, 4), 1, 1);
}

// The globe turns once over the clip: meridians slide across its face.
void DrawGlobe(QPainter& p, int frame) {
    const QPointF centre(64, 25);
    const double radius = 13;
    p.setPen(QPen(QColor(20, 60, 110), 1));
    p.setBrush(QColor(90, 150, 220));
    p.drawEllipse(centre, radius, radius);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(230, 240, 255), 1));
    p.drawLine(QPointF(centre.x() - radius, centre.y()), QPointF(centre.x() + radius, centre.y()));
    for (int m = 0; m < 3; ++m) {
        double angle = std::numbers::pi * (frame / double(kFrames) + m / 3.0);
        // Example: frame 0 gives meridian widths of 13, 6.5 and 6.5. The abs keeps a width
        // positive where the cosine turns negative.
        double half = radius * std::cos(angle);
        p.drawEllipse(centre, std::abs(half), radius);
    }
}

// A packet runs along the dotted line from the computer to the globe.
void DrawPath(QPainter& p, int frame) {
    const double left = 31, right = 49, y = 25;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 150, 150));
    for (double x = left; x <= right; x += 3) p.drawEllipse(QPointF(x, y), 1, 1);
    // Frame 0 puts the packet at x 31 and frame 28 puts it at x 49, on the last of the dots 31,
    // 34, …, 49.
    double x = left + (right - left) * frame / double(kFrames - 1);
    p.setBrush(QColor(30, 160, 60));
    p.drawEllipse(QPointF(x, y), 3, 3);
}

QImage Frame(int frame) {
    QImage image(kFrameSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    DrawComputer(p);
    DrawPath(p, frame);
    // The globe is drawn last, so it covers the packet's right edge at the end of the run.
    DrawGlobe(p, frame);
    return image;
}

}  // namespace

AnimationClip UpdateCheckClip() {
    AnimationClip clip;
    for (int frame = 0; frame < kFrames; ++frame) clip.frames.append(Frame(frame));
    // 29 frames at 6 a second last about 4.8 seconds.
    clip.framesPerSecond = 6;
    return clip;
}

}  // namespace varnholt
