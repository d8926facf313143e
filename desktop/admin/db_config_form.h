// The dialog in which the operator chooses the kind of the service's database
// (Access or SQL Server), enters its details, and gets the connection string.
#pragma once

#include "form.h"

class QLabel;
class QPushButton;
class QRadioButton;

namespace platform::forms {
class TAction;
}

namespace varnholt::admin {

class TLabeledEdit;

// The Access file the dialog offers, relative to the service module's folder.
inline constexpr const char* kDefaultAccessFileName = "Tollmere.mdb";

class TDBConfigForm : public platform::forms::TForm {
    Q_OBJECT
public:
    explicit TDBConfigForm(QWidget* owner = nullptr);

    void SetAccessEnabled(bool on);
    void SetSQLServerEnabled(bool on);
    // The entries go in as typed: nothing is trimmed, quoted or escaped.
    QString GetConnectionString() const;
    bool UseAccess() const;
    bool UseSQLServer() const;

public slots:
    void rbUseAccessClick();
    void rbUseSQLServerClick();
    void actOKExecute();
    void actCancelExecute();
    void actHelpExecute();

private:
    QWidget* CreateAccessGroup();
    QWidget* CreateSQLServerGroup();
    QLayout* CreateButtons();
    void Wire();

    QLabel* Label1;
    QRadioButton* rbUseAccess;
    TLabeledEdit* leAccessFileName;
    QRadioButton* rbUseSQLServer;
    TLabeledEdit* leSQLServerServerName;
    TLabeledEdit* leSQLServerDatabaseName;
    TLabeledEdit* leSQLServerUserName;
    TLabeledEdit* leSQLServerPassword;
    platform::forms::TAction* actOK;
    platform::forms::TAction* actCancel;
    platform::forms::TAction* actHelp;
};

}  // namespace varnholt::admin
