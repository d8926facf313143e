// The main window of Varnholt: menus, tool bar, status-bar clock, the start-up
// timers, and the operations other windows reach through FormMain.
#pragma once

#include "html_help.h"

#include <QMainWindow>

class TFormMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormMain(QWidget* owner = nullptr);
    ~TFormMain() override;

    // The server-address check the Remote Administrator asks before it connects.
    bool CheckServiceURL(const QString& url);
    // Fills popup for a text pop-up over the top centre of control.
    void PrepareHelpPopup(HH_POPUP& popup, int stringId, QWidget* control);

public slots:
    // Also run by the options dialog's Check Now, with a null sender.
    void ActionCheckForUpdatesExecute(QObject* sender = nullptr);
};

// The program's main window, made by the program entry.
extern TFormMain* FormMain;
