// The two system colours the desktop program's fields switch between: the
// window colour of a field in use and the scroll-bar grey of one that is not.
#pragma once

#include <QColor>

namespace varnholt::admin {

// The background of an edit or grid in use (the style's base colour).
QColor clWindow();
// The light grey the class library's clScrollBar gives an unused field.
QColor clScrollBar();

}  // namespace varnholt::admin
