/*
 * Builds the dialog for choosing the service's database. It holds a description panel, an Access
 * group with one file-name field, a SQL Server group with four fields in a two-column grid, and
 * OK, Cancel and Help buttons bound to actions. The two radio buttons share a QButtonGroup, so
 * checking one unchecks the other. Each click runs SetAccessEnabled and SetSQLServerEnabled to
 * enable one group and disable the other. GetConnectionString fills the format of the checked
 * kind. The constructor must create the groups and buttons before the button group, the starting
 * state and Wire use their pointers.
 */
#include "db_config_form.h"

#include "action.h"
#include "application.h"
#include "format_text.h"
#include "labeled_edit.h"
#include "named.h"
#include "password_char.h"
#include "system_colors.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace platform::dialogs;
using namespace platform::forms;

namespace varnholt::admin {

namespace {

// The help topic number that the Help action passes to Application()->HelpContext.
constexpr int kHelpTopic = 3706;

// FormatS fills the single %s with the file name as typed.
constexpr const char* kAccessFormat = "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%s;Persist Security Info=False";
// The four %s take, in order, password, user name, database name and server name;
// GetConnectionString passes its list in that order.
constexpr const char* kSQLServerFormat =
    "Provider=SQLOLEDB.1;Password=%s;Persist Security Info=True;User ID=%s;Initial Catalog=%s;Data Source=%s";

// Disabling a field also greys its background, so an unused group looks inactive.
void SwitchEdit(TLabeledEdit* edit, bool on) {
    edit->setEnabled(on);
    edit->SetColor(on ? clWindow() : clScrollBar());
}

}  // namespace

TDBConfigForm::TDBConfigForm(QWidget* owner) : TForm(owner) {
    setObjectName("DBConfigForm");
    setWindowTitle("Tollmere Database Connection Configuration");
    auto* panel = Named<QFrame>("Panel1", this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Label1 = Named<QLabel>("Label1", "Choose the Tollmere database data source type and configure any options.", panel);
    Label1->setWordWrap(true);
    (new QVBoxLayout(panel))->addWidget(Label1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(CreateAccessGroup());
    layout->addWidget(CreateSQLServerGroup());
    layout->addStretch();
    layout->addLayout(CreateButtons());
    auto* kinds = new QButtonGroup(this);
    kinds->addButton(rbUseAccess);
    kinds->addButton(rbUseSQLServer);
    // Starting state: Access checked with the default file name, and the SQL Server fields empty
    // and disabled.
    rbUseAccess->setChecked(true);
    SetAccessEnabled(true);
    SetSQLServerEnabled(false);
    // Grows only where this platform's fonts need more room than the design.
    setFixedSize(QSize(487, 386).expandedTo(sizeHint()));
    Wire();
}

QWidget* TDBConfigForm::CreateAccessGroup() {
    auto* group = Named<QGroupBox>("GroupBox1", this);
    rbUseAccess = Named<QRadioButton>("rbUseAccess", "Microsoft Access", group);
    leAccessFileName = new TLabeledEdit(
        "leAccessFileName",
        QString("Enter the path to the \"%1\" (relative to Tollmere.dll on the server)").arg(kDefaultAccessFileName),
        group);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(rbUseAccess);
    leAccessFileName->AddTo(layout);
    return group;
}

QWidget* TDBConfigForm::CreateSQLServerGroup() {
    auto* group = Named<QGroupBox>("GroupBox2", this);
    rbUseSQLServer = Named<QRadioButton>("rbUseSQLServer", "Microsoft SQL Server", group);
    leSQLServerServerName = new TLabeledEdit("leSQLServerServerName", "Server Name", group);
    leSQLServerDatabaseName = new TLabeledEdit("leSQLServerDatabaseName", "Database Name", group);
    leSQLServerUserName = new TLabeledEdit("leSQLServerUserName", "Connect as: User Name", group);
    leSQLServerPassword = new TLabeledEdit("leSQLServerPassword", "Password", group);
    SetPasswordChar(*leSQLServerPassword, '*');
    auto* grid = new QGridLayout(group);
    grid->addWidget(rbUseSQLServer, 0, 0, 1, 2);
    grid->addWidget(leSQLServerServerName->EditLabel(), 1, 0);
    grid->addWidget(leSQLServerServerName, 2, 0);
    grid->addWidget(leSQLServerDatabaseName->EditLabel(), 1, 1);
    grid->addWidget(leSQLServerDatabaseName, 2, 1);
    grid->addWidget(leSQLServerUserName->EditLabel(), 3, 0);
    grid->addWidget(leSQLServerUserName, 4, 0);
    grid->addWidget(leSQLServerPassword->EditLabel(), 3, 1);
    grid->addWidget(leSQLServerPassword, 4, 1);
    return group;
}

QLayout* TDBConfigForm::CreateButtons() {
    auto* actions = Named<QObject>("ActionList1", this);
    actOK = new TAction("actOK", "&OK", actions);
    actCancel = new TAction("actCancel", "&Cancel", actions);
    actHelp = new TAction("actHelp", "&Help", actions);
    auto* layout = new QHBoxLayout;
    layout->addStretch();
    // Buttons are named Button1 to Button3 in action order, so Button1 is OK.
    int number = 1;
    for (TAction* action : {actOK, actCancel, actHelp}) {
        auto* button = new QPushButton(this);
        button->setObjectName(QString("Button%1").arg(number++));
        BindButton(button, action);
        layout->addWidget(button);
    }
    // findChild finds Button1 only because the loop above gave that name to a button parented to
    // this form; if the name changes, this call dereferences null.
    findChild<QPushButton*>("Button1")->setDefault(true);
    return layout;
}

void TDBConfigForm::Wire() {
    connect(rbUseAccess, &QRadioButton::clicked, this, &TDBConfigForm::rbUseAccessClick);
    connect(rbUseSQLServer, &QRadioButton::clicked, this, &TDBConfigForm::rbUseSQLServerClick);
    connect(actOK, &QAction::triggered, this, &TDBConfigForm::actOKExecute);
    connect(actCancel, &QAction::triggered, this, &TDBConfigForm::actCancelExecute);
    connect(actHelp, &QAction::triggered, this, &TDBConfigForm::actHelpExecute);
}

// Every return to Access puts the default file name back.
void TDBConfigForm::SetAccessEnabled(bool on) {
    leAccessFileName->setText(on ? kDefaultAccessFileName : "");
    SwitchEdit(leAccessFileName, on);
}

// Leaving SQL Server empties its fields; coming back keeps them as they are.
void TDBConfigForm::SetSQLServerEnabled(bool on) {
    for (TLabeledEdit* edit :
         {leSQLServerServerName, leSQLServerDatabaseName, leSQLServerUserName, leSQLServerPassword}) {
        if (!on) edit->clear();
        SwitchEdit(edit, on);
    }
}

QString TDBConfigForm::GetConnectionString() const {
    // Example: the default entry gives "Provider=Microsoft.Jet.OLEDB.4.0;Data
    // Source=Tollmere.mdb;Persist Security Info=False".
    if (rbUseAccess->isChecked()) return FormatS(kAccessFormat, {leAccessFileName->text()});
    // This branch is taken whenever Access is not checked. The argument order follows
    // kSQLServerFormat, password first, not the order of the fields on screen.
    return FormatS(kSQLServerFormat, {leSQLServerPassword->text(), leSQLServerUserName->text(),
                                      leSQLServerDatabaseName->text(), leSQLServerServerName->text()});
}

bool TDBConfigForm::UseAccess() const { return rbUseAccess->isChecked(); }

bool TDBConfigForm::UseSQLServer() const { return rbUseSQLServer->isChecked(); }

void TDBConfigForm::rbUseAccessClick() {
    // clicked also fires on the already-checked button, and isChecked is then still true, so
    // clicking Access again resets the file name to the default.
    SetAccessEnabled(rbUseAccess->isChecked());
    SetSQLServerEnabled(!rbUseAccess->isChecked());
}

void TDBConfigForm::rbUseSQLServerClick() {
    // Clicking SQL Server empties the Access file name and enables the four SQL Server fields,
    // keeping any text they hold.
    SetAccessEnabled(!rbUseSQLServer->isChecked());
    SetSQLServerEnabled(rbUseSQLServer->isChecked());
}

void TDBConfigForm::actOKExecute() { SetModalResult(mrOk); }

void TDBConfigForm::actCancelExecute() { SetModalResult(mrCancel); }

// Help opens the topic in kHelpTopic and leaves the dialog open.
void TDBConfigForm::actHelpExecute() { Application()->HelpContext(kHelpTopic); }

}  // namespace varnholt::admin
