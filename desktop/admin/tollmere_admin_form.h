// The Remote Administrator: the window from which the operator reaches one
// running Tollmere service, configures its database, creates the first
// administrator, logs in and manages the administrator accounts.
#pragma once

#include "form.h"

#include <QList>
#include <QPixmap>
#include <memory>
#include <string>

class ITollmereService;
class TDatabaseConfig;
class TTollmereUserRecord;
class QComboBox;
class QLabel;
class QModelIndex;
class QPushButton;
class QTabWidget;
class QTableView;
class TAction;
class TAdminsDataSet;
class TLabeledEdit;

class TTollmereAdminForm : public TForm {
    Q_OBJECT
public:
    explicit TTollmereAdminForm(QWidget* owner = nullptr);
    ~TTollmereAdminForm() override;

    // The window's client, made and pinged on first need; null when the
    // address is refused or the service cannot be reached.
    std::shared_ptr<ITollmereService> GetService();
    // The log-in dialog, then GetSessionIDLogIn; true when a session was obtained.
    bool LogIn();
    void ShowConnectionStatus(bool connected);
    void ShowDatabaseConfig(const TDatabaseConfig* config);
    // Refills the list; with no client or no session it stays empty and grey.
    void LoadAdministrators(ITollmereService* service);
    bool GetNewAdministrator(TTollmereUserRecord& record);
    bool AskDatabaseConfig(TDatabaseConfig& config);
    // The database dialog, then SetDatabaseConfig, whose answer replaces config.
    void ConfigureDatabase(std::unique_ptr<TDatabaseConfig>& config, ITollmereService& service);
    void GetSelectedAdministrator(TTollmereUserRecord* record);

    const std::string& SessionID() const { return FSessionID; }

public slots:
    void actConnectUpdate();
    void actConnectExecute();
    void actDisconnectExecute();
    void actCloseExecute();
    void actBuildConnStrUpdate();
    void actBuildConnStrExecute();
    void actAddAdminUpdate();
    void actAddAdminExecute();
    void actDeleteAdminUpdate();
    void actDeleteAdminExecute();
    void actHelpExecute();
    void dbgAdminsCellClick(const QModelIndex& column);

private:
    void CreateActions();
    QWidget* CreateServerGroup();
    QWidget* CreateDatabaseGroup();
    QWidget* CreateAdministratorsPage();
    QLayout* CreateBottomButtons();
    void Wire();

    void ShowConnectionError();
    void SetConnectAction(TAction* action);
    void SetGridColor(const QColor& color);
    void OpenSession(std::unique_ptr<TDatabaseConfig>& config, ITollmereService& service);
    bool CreateFirstAdministrator(const TTollmereUserRecord& admin, ITollmereService& service);
    void RememberAddress();

    std::shared_ptr<ITollmereService> FTollmereService;
    std::string FSessionID;

    QLabel* lblZKURL;
    QComboBox* cbServerURL;
    QPushButton* btnConnect;
    QLabel* ImageDBConnection;
    QList<QPixmap> ImageListDBConnectionIcons;
    QLabel* lblZKDBConnStatus;
    TLabeledEdit* leZKConnStr;
    QTabWidget* pcRemoteAdmin;
    QWidget* tsAdministrators;
    QTableView* dbgAdmins;
    TAdminsDataSet* cdsAdmins;

    TAction* actConnect;
    TAction* actDisconnect;
    TAction* actBuildConnStr;
    TAction* actAddAdmin;
    TAction* actDeleteAdmin;
    TAction* actHelp;
    TAction* actClose;
};
