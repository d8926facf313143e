#include "menu_item.h"

#include <QAction>
#include <QMenu>

namespace varnholt {

namespace {

// The menu draws what follows a tab in its shortcut column. The item shows the
// action's shortcut so but holds none itself: a second shortcut on the same
// key would make both ambiguous wherever the two match at once (the menu bar
// keeps the focus after a menu is dismissed, and there the item's matched too).
QString CaptionWithShortcut(const QString& caption, const QKeySequence& shortcut) {
    if (shortcut.isEmpty()) return caption;
    return caption + u'\t' + shortcut.toString(QKeySequence::NativeText);
}

void ShowAction(QAction* item, const QAction* action, const QString& caption) {
    item->setText(CaptionWithShortcut(caption.isEmpty() ? action->text() : caption,
                                      action->shortcut()));
    item->setIcon(action->icon());
    item->setEnabled(action->isEnabled());
    item->setVisible(action->isVisible());
}

}  // namespace

QAction* AddMenuItem(QMenu* menu, const QString& objectName, QAction* action,
                     const QString& caption) {
    auto* item = new QAction(menu);
    item->setObjectName(objectName);
    ShowAction(item, action, caption);
    QObject::connect(action, &QAction::changed, item,
                     [item, action, caption] { ShowAction(item, action, caption); });
    QObject::connect(item, &QAction::triggered, action, [action] {
        if (action->isEnabled()) action->trigger();
    });
    menu->addAction(item);
    return item;
}

}  // namespace varnholt
