// Menu items bound to actions as the class library binds them: the item is an
// object of its own (with its own designer name) that shows the action's
// caption, shortcut, image and enabled state, and executes the action.
#pragma once

#include <QString>

class QAction;
class QMenu;

namespace varnholt {

// Adds to menu an item named objectName bound to action; a non-empty caption
// replaces the action's. The action keeps the one working shortcut: the item
// only shows it.
QAction* AddMenuItem(QMenu* menu, const QString& objectName, QAction* action,
                     const QString& caption = {});

}  // namespace varnholt
