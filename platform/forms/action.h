// An action of an action list: caption, hint, shortcut and image shared by the
// menu items and buttons bound to it, and an update run whenever the program is idle.
#pragma once

#include <QAction>

class QAbstractButton;

namespace platform::forms {

class TAction : public QAction {
    Q_OBJECT
public:
    // objectName is the designer name (actConnect); caption may hold "&".
    TAction(const QString& objectName, const QString& caption, QObject* parent);

    void SetHint(const QString& hint);

    // Runs the execute handlers when the action is enabled; returns whether it ran.
    bool Execute();

signals:
    // Emitted by TApplication::ProcessIdle; handlers set Enabled and the like.
    void Update();
};

// Binds a push button to an action as the class library does: the button
// shows the action's caption, hint and enabled state, and a click executes it.
// Rebinding a button to another action first drops the old binding.
void BindButton(QAbstractButton* button, QAction* action);

}  // namespace platform::forms
