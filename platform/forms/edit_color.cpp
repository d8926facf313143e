/*
 * Computes WCAG 2 luminance and contrast, and uses them to shift an edit's disabled text colour
 * until it reads on the chosen background.
 */
#include "edit_color.h"

#include <QLineEdit>
#include <QPalette>

#include <cmath>
#include <utility>

namespace platform::forms {

namespace {

constexpr double kReadable = 4.5;  // WCAG 2, normal text
constexpr int kSteps = 32;

double Linear(double channel) {
    // Turns an sRGB channel in 0..1 into linear light.
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& c) {
    return 0.2126 * Linear(c.redF()) + 0.7152 * Linear(c.greenF()) + 0.0722 * Linear(c.blueF());
}

QColor Mix(const QColor& from, const QColor& to, double share) {
    // Share 0 gives from and share 1 gives to; the result is always opaque.
    auto channel = [share](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * share)); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()));
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    double lighter = Luminance(a), darker = Luminance(b);
    if (lighter < darker) std::swap(lighter, darker);
    return (lighter + 0.05) / (darker + 0.05);
}

QColor ReadableOn(const QColor& text, const QColor& background) {
    // Black wins a tie. On a white background black scores 21 and white 1, so the target is black.
    QColor target = ContrastRatio(Qt::black, background) >= ContrastRatio(Qt::white, background)
                        ? QColor(Qt::black) : QColor(Qt::white);
    // Shares go up by 1/32 from 0: step 0 tests text unchanged and the last tests 31/32 of the
    // way. If none reaches 4.5:1, the pure target is returned.
    for (int step = 0; step < kSteps; ++step) {
        QColor moved = Mix(text, target, double(step) / kSteps);
        if (ContrastRatio(moved, background) >= kReadable) return moved;
    }
    return target;
}

void SetEditColor(QLineEdit& edit, const QColor& background) {
    QPalette palette = edit.palette();
    palette.setColor(QPalette::Base, background);
    // Only the disabled text role is adjusted; enabled text keeps the palette's colour.
    QColor disabledText = palette.color(QPalette::Disabled, QPalette::Text);
    palette.setColor(QPalette::Disabled, QPalette::Text, ReadableOn(disabledText, background));
    edit.setPalette(palette);
}

}  // namespace platform::forms
