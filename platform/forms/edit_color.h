// The class library's Color of an edit: its background. A disabled edit
// keeps its text readable on it (Qt's disabled grey on the scroll-bar grey
// reads at 1.1:1); the text is darkened or lightened just enough for 4.5:1.
#pragma once

#include <QColor>

class QLineEdit;

namespace platform::forms {

void SetEditColor(QLineEdit& edit, const QColor& background);

// The contrast of two colours as WCAG 2 measures it: 1 (none) to 21.
double ContrastRatio(const QColor& a, const QColor& b);
// text when it reads on background at 4.5:1 or more; else text moved toward
// black or white (whichever reads better there) until it does.
QColor ReadableOn(const QColor& text, const QColor& background);

}  // namespace platform::forms
