// The Remote Administrator: the window from which the operator reaches one
// running Tollmere service, configures its database, creates the first
// administrator, logs in and manages the administrator accounts.
#pragma once

#include "form.h"

#include <QList>
#include <QPixmap>
#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QModelIndex;
class QPushButton;
class QTabWidget;
class QTableView;

namespace platform::forms {
class TAction;
}
namespace tollmere::contract {
class TDatabaseConfig;
class TTollmereUserRecord;
}

namespace varnholt::admin {

class ITollmereService;
class TAdminsDataSet;
class TLabeledEdit;

class TTollmereAdminForm : public platform::forms::TForm {
    Q_OBJECT
public:
    explicit TTollmereAdminForm(QWidget* owner = nullptr);
    ~TTollmereAdminForm() override;

    // The window's client, made and pinged on first need; null when the
    // address is refused or the service cannot be reached. A std::logic_error
    // (a programming error) passes on to the exception box.
    std::shared_ptr<ITollmereService> GetService();
    // The log-in dialog, then GetSessionIDLogIn; true when a session was obtained.
    bool LogIn();
    void ShowConnectionStatus(bool connected);
    void ShowDatabaseConfig(const tollmere::contract::TDatabaseConfig* config);
    // Refills the list; with no client or no session it stays empty and grey.
    void LoadAdministrators(ITollmereService* service);
    bool GetNewAdministrator(tollmere::contract::TTollmereUserRecord& record);
    bool AskDatabaseConfig(tollmere::contract::TDatabaseConfig& config);
    // The database dialog, then SetDatabaseConfig, whose answer replaces config.
    void ConfigureDatabase(std::unique_ptr<tollmere::contract::TDatabaseConfig>& config, ITollmereService& service);
    void GetSelectedAdministrator(tollmere::contract::TTollmereUserRecord* record);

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
    void SetConnectAction(platform::forms::TAction* action);
    void SetGridColor(const QColor& color);
    void OpenSession(std::unique_ptr<tollmere::contract::TDatabaseConfig>& config, ITollmereService& service);
    bool CreateFirstAdministrator(const tollmere::contract::TTollmereUserRecord& admin, ITollmereService& service);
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

    platform::forms::TAction* actConnect;
    platform::forms::TAction* actDisconnect;
    platform::forms::TAction* actBuildConnStr;
    platform::forms::TAction* actAddAdmin;
    platform::forms::TAction* actDeleteAdmin;
    platform::forms::TAction* actHelp;
    platform::forms::TAction* actClose;
};

}  // namespace varnholt::admin
