// The main window of Varnholt: menus, tool bar, status-bar clock, the start-up
// timers, and the operations other windows reach through FormMain.
#pragma once

#include "html_help.h"
#include "service_url_check.h"

#include <QMainWindow>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;

namespace platform::forms {
class TAction;
}

namespace varnholt {

class TALSTipDlg;
class TImageList;

class TFormMain : public QMainWindow, public admin::IServiceUrlCheck {
    Q_OBJECT
public:
    explicit TFormMain(QWidget* owner = nullptr);
    ~TFormMain() override;

    // The server-address check the Remote Administrator asks before it connects;
    // the window offers it while it exists.
    bool CheckServiceURL(const QString& url) override;
    // Fills popup for a text pop-up over the top centre of control.
    void PrepareHelpPopup(platform::help::HH_POPUP& popup, int stringId, QWidget* control);

    // The number of command-line parameters the program was started with; with
    // any, the first showing starts neither the tips nor the update check. The
    // program entry sets it from its own count, taken before Qt removes the
    // options it understands (-style, -platform...) from the arguments.
    void SetParamCount(int count) { paramCount_ = count; }

    // Event handlers, named as the designer names them.
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormDestroy();
    void TimerStatusNowTimer();
    void TipTimerTimer();
    void TimerCheckForUpdatesTimer();
    void ActionConfigTollmereExecute();
    void ActionOptionsExecute();
    void ActionHelpExecute();
    void ActionHelpIndexExecute();
    void ActionTipsExecute();
    void About1Click();
    void Exit2Click();
    void ToolButtonTollmereAdminContextPopup();
    void ToolButtonOptionsContextPopup();
    void ToolButtonChkUpdatesContextPopup();
    void ToolButtonHelpContextPopup();

public slots:
    // Also run by the options dialog's Check Now, with a null sender.
    void ActionCheckForUpdatesExecute(QObject* sender = nullptr);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateImages();
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void CreateTimers();
    void CreateTipDialog();
    void Wire();
    void PlaceOnScreen();
    bool UpdateCheckDue() const;
    void ShowContextHelp(int stringId, QWidget* control);

    TImageList* ImageList1 = nullptr;
    platform::forms::TAction* ActionConfigTollmere = nullptr;
    platform::forms::TAction* ActionOptions = nullptr;
    platform::forms::TAction* ActionCheckForUpdates = nullptr;
    platform::forms::TAction* ActionHelp = nullptr;
    platform::forms::TAction* ActionHelpIndex = nullptr;
    platform::forms::TAction* ActionTips = nullptr;
    QAction* Exit2 = nullptr;
    QAction* About1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolButton* ToolButtonTollmereAdmin = nullptr;
    QToolButton* ToolButtonOptions = nullptr;
    QToolButton* ToolButtonChkUpdates = nullptr;
    QToolButton* ToolButtonHelp = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;
    QMdiArea* MdiArea = nullptr;
    QTimer* TipTimer = nullptr;
    QTimer* TimerStatusNow = nullptr;
    QTimer* TimerCheckForUpdates = nullptr;
    TALSTipDlg* ALSTipDlg1 = nullptr;

    int paramCount_ = 0;
    bool firstShow_ = true;
};

// The program's main window, made by the program entry.
extern TFormMain* FormMain;

}  // namespace varnholt
