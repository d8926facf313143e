#include "menu_item.h"

#include <QAction>
#include <QMenu>

namespace varnholt {

namespace {

void ShowAction(QAction* item, const QAction* action, const QString& caption) {
    item->setText(caption.isEmpty() ? action->text() : caption);
    item->setIcon(action->icon());
    item->setShortcut(action->shortcut());
    item->setEnabled(action->isEnabled());
    item->setVisible(action->isVisible());
}

}  // namespace

QAction* AddMenuItem(QMenu* menu, const QString& objectName, QAction* action,
                     const QString& caption) {
    auto* item = new QAction(menu);
    item->setObjectName(objectName);
    // Two window-wide shortcuts for one key would make both ambiguous.
    item->setShortcutContext(Qt::WidgetShortcut);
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
