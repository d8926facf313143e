/*
 * Extends QAction with a designer name, one hint for tooltip and status bar, and an Execute that
 * checks Enabled. It also ties push buttons to actions; the binding is stored on the button as a
 * dynamic property, so a later BindButton can find it and drop it.
 */
#include "action.h"

#include <QAbstractButton>

namespace platform::forms {

TAction::TAction(const QString& objectName, const QString& caption, QObject* parent)
    : QAction(caption, parent) {
    setObjectName(objectName);
}

void TAction::SetHint(const QString& hint) {
    setToolTip(hint);
    setStatusTip(hint);
}

bool TAction::Execute() {
    if (!isEnabled()) return false;
    trigger();
    return true;
}

namespace {

const char* const kBoundAction = "boundAction";

void ShowAction(QAbstractButton* button, QAction* action) {
    button->setText(action->text());
    button->setToolTip(action->toolTip());
    button->setEnabled(action->isEnabled());
    button->setVisible(action->isVisible());
}

}  // namespace

void BindButton(QAbstractButton* button, QAction* action) {
    // Both directions of the old binding are cut: changed to the button, and clicked to the
    // action.
    if (auto* old = button->property(kBoundAction).value<QAction*>()) {
        QObject::disconnect(old, nullptr, button, nullptr);
        QObject::disconnect(button, nullptr, old, nullptr);
    }
    button->setProperty(kBoundAction, QVariant::fromValue(action));
    ShowAction(button, action);
    // The lambda's context object is button, so the connection ends when the button is destroyed.
    QObject::connect(action, &QAction::changed, button, [button, action] { ShowAction(button, action); });
    QObject::connect(button, &QAbstractButton::clicked, action, &QAction::trigger);
}

}  // namespace platform::forms
