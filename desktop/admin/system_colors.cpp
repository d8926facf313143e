/*
 * clWindow follows the application palette's active base colour; clScrollBar is a fixed light
 * grey, (200, 200, 200).
 */
#include "system_colors.h"

#include <QApplication>
#include <QPalette>

namespace varnholt::admin {

QColor clWindow() { return QApplication::palette().color(QPalette::Active, QPalette::Base); }

QColor clScrollBar() { return QColor(200, 200, 200); }

}  // namespace varnholt::admin
