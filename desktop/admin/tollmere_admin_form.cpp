// The window itself, Connect, log-in, Disconnect and Close, and the steps that
// Connect shares with the account actions (tollmere_admin_accounts.cpp).
#include "tollmere_admin_form.h"

#include "action.h"
#include "admins_data_set.h"
#include "connection_icons.h"
#include "create_admin_tollmere_form.h"
#include "db_config_form.h"
#include "format_text.h"
#include "frm_log_in_tollmere.h"
#include "labeled_edit.h"
#include "named.h"
#include "options.h"
#include "service_url_check.h"
#include "string_table.h"
#include "system_colors.h"
#include "tollmere_client_factory.h"
#include "tollmere_client_intf.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <stdexcept>

using namespace platform::dialogs;
using namespace tollmere::contract;
using namespace platform::forms;

namespace varnholt::admin {

namespace {

// Both are string-table ids read with LoadStr. The prompt's text is also compared in
// actConnectUpdate, so the prompt itself never counts as an address.
constexpr int kPromptString = 9519;
// ShowConnectionError loads this string and has FormatS fill it with the text now in the address
// box.
constexpr int kConnectionErrorString = 9523;

// actConnectExecute asks this only when the service answers with ConfigFileExists false. Yes runs
// ConfigureDatabase.
const char* const kDatabaseQuestion =
    "The Tollmere server was contacted successfully, but the database has not been configured.\n"
    "You should immediately configure the database for security reasons.\n\n"
    "Would you like to configure the database now?";
// OpenSession asks this only when AnAdminExists returns false. Yes opens the create-administrator
// dialog.
const char* const kAdministratorQuestion =
    "The database has been configured for this Tollmere server - \n"
    "but no Administrator exists. You should immediately configure an \n"
    "Administrator for this server. Not doing so immediately is a \n"
    "security risk.\n\nDo you wish to create an administrator account now?";
// The %s takes the server's ErrorMessage, or empty text when no answer object came back.
const char* const kFirstAdministratorFailed =
    "Failed to create administrator.  Server returned error message: %s";
const char* const kLogInFailed =
    "Log in failed.\n\nCheck your User Name and Password in the Tollmere database and try again.";
// LoadAdministrators shows this as a warning when the list call answers Success false. The grid
// then stays empty and grey.
const char* const kListFailed = "Failed to get administrator records. Error message from server (%s)";

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Order matters here. The data set must exist before CreateAdministratorsPage gives it to the
// grid, the actions must exist before the groups bind buttons to them, and Wire runs last, once
// the grid's selection model exists.
TTollmereAdminForm::TTollmereAdminForm(QWidget* owner) : TForm(owner) {
    setObjectName("TollmereAdminForm");
    setWindowTitle("Tollmere Server Remote Administrator");
    // Index 0 is the connected icon and index 1 the not-connected one; ShowConnectionStatus picks
    // between them by that order.
    ImageListDBConnectionIcons = {ConnectedIcon(), NotConnectedIcon()};
    cdsAdmins = new TAdminsDataSet(this);
    cdsAdmins->setObjectName("cdsAdmins");
    // Runs before the widget groups, because BindButton reads actConnect and the other action
    // members, which are unset until here.
    CreateActions();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(CreateServerGroup());
    layout->addWidget(CreateDatabaseGroup());
    pcRemoteAdmin = Named<QTabWidget>("pcRemoteAdmin", this);
    pcRemoteAdmin->addTab(CreateAdministratorsPage(), "Tollmere Administrators");
    layout->addWidget(pcRemoteAdmin, 1);
    layout->addLayout(CreateBottomButtons());
    // Grows only where this platform's fonts need more room than the design.
    setFixedSize(QSize(711, 526).expandedTo(sizeHint()));

    // The list of known addresses is copied once: later changes show when the window opens again.
    cbServerURL->addItems(AppOptions->TollmereURLs());
    // The box opens showing the prompt. While its text equals the prompt, actConnectUpdate keeps
    // Connect disabled.
    cbServerURL->setEditText(LoadStr(kPromptString));
    // The window opens with the focus in the box; selected, as an edit box
    // that takes the focus has its text, the prompt gives way to the address typed.
    cbServerURL->lineEdit()->selectAll();
    // Starts in the disconnected look: a null config shows "no database", and a null service
    // returns before any service call, leaving the grid empty and grey.
    ShowDatabaseConfig(nullptr);
    LoadAdministrators(nullptr);
    pcRemoteAdmin->setCurrentWidget(tsAdministrators);
    Wire();
}

TTollmereAdminForm::~TTollmereAdminForm() = default;

void TTollmereAdminForm::CreateActions() {
    // Each entry holds a reference to an action member, so the loop assigns the form's own pointer
    // fields.
    struct Def { TAction*& action; const char* name; const char* caption; const char* hint; };
    const Def defs[] = {
        {actConnect, "actConnect", "&Connect", "Connect to the Tollmere server..."},
        {actDisconnect, "actDisconnect", "&Disconnect", "Disconnect from the Tollmere server"},
        {actBuildConnStr, "actBuildConnStr", "C&onfigure...",
         "Configure Tollmere server side database connection string..."},
        {actAddAdmin, "actAddAdmin", "&Add...", "Add an administrator account to this Tollmere server"},
        {actDeleteAdmin, "actDeleteAdmin", "&Delete...", "Delete administrator account on the Tollmere server..."},
        {actHelp, "actHelp", "&Help...", "Get help configuring the Tollmere server..."},
        {actClose, "actClose", "&Close", "Close"},
    };
    for (const Def& d : defs) {
        d.action = new TAction(d.name, d.caption, this);
        d.action->SetHint(d.hint);
    }
    // Adding the action to the form lets F1 work wherever the focus is in the window.
    actHelp->setShortcut(Qt::Key_F1);
    addAction(actHelp);
}

QWidget* TTollmereAdminForm::CreateServerGroup() {
    auto* group = new QGroupBox("Tollmere Server", this);
    lblZKURL = Named<QLabel>("lblZKURL", "URL: ", group);
    cbServerURL = Named<QComboBox>("cbServerURL", group);
    cbServerURL->setEditable(true);
    // Pressing Enter does not add typed addresses to the list. Only RememberAddress stores one, in
    // the options, and only after a log-in.
    cbServerURL->setInsertPolicy(QComboBox::NoInsert);
    lblZKURL->setBuddy(cbServerURL);
    btnConnect = Named<QPushButton>("btnConnect", "Co&nnect", group);
    // SetConnectAction later rebinds this same button to Disconnect and back.
    BindButton(btnConnect, actConnect);
    ImageDBConnection = Named<QLabel>("ImageDBConnection", group);
    ImageDBConnection->setFixedSize(32, 32);
    ImageDBConnection->setAlignment(Qt::AlignCenter);
    // This icon is not in ImageListDBConnectionIcons; the first ShowConnectionStatus call replaces
    // it with one of those two.
    ImageDBConnection->setPixmap(NotLoggedInIcon());
    ImageDBConnection->setToolTip("Not Logged In");
    auto* line = new QHBoxLayout(group);
    line->addWidget(lblZKURL);
    line->addWidget(cbServerURL, 1);
    line->addWidget(btnConnect);
    line->addWidget(ImageDBConnection);
    return group;
}

QWidget* TTollmereAdminForm::CreateDatabaseGroup() {
    auto* group = new QGroupBox("Database Configuration", this);
    auto* panel = new QFrame(group);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lblZKDBConnStatus = Named<QLabel>("lblZKDBConnStatus", panel);
    (new QHBoxLayout(panel))->addWidget(lblZKDBConnStatus);
    leZKConnStr = new TLabeledEdit("leZKConnStr", "Server side connection string", group);
    leZKConnStr->setReadOnly(true);
    auto* btnBuildConnStr = Named<QPushButton>("btnBuildConnStr", group);
    BindButton(btnBuildConnStr, actBuildConnStr);
    auto* field = new QHBoxLayout;
    field->addWidget(leZKConnStr, 1);
    field->addWidget(btnBuildConnStr);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(panel);
    // The labeled edit's caption is placed in its own row above the field and its Configure
    // button.
    layout->addWidget(leZKConnStr->EditLabel());
    layout->addLayout(field);
    return group;
}

QWidget* TTollmereAdminForm::CreateAdministratorsPage() {
    tsAdministrators = new QWidget;
    tsAdministrators->setObjectName("tsAdministrators");
    auto* btnAddAdmin = Named<QPushButton>("btnAddAdmin", tsAdministrators);
    BindButton(btnAddAdmin, actAddAdmin);
    auto* btnDeleteAdmin = Named<QPushButton>("btnDeleteAdmin", tsAdministrators);
    BindButton(btnDeleteAdmin, actDeleteAdmin);

    // Column captions are set before the data set becomes the grid's model.
    cdsAdmins->SetDisplayLabel(TAdminsDataSet::fUserID, "ID");
    cdsAdmins->SetDisplayLabel(TAdminsDataSet::fTollmereUserName, "User Name");
    cdsAdmins->SetDisplayLabel(TAdminsDataSet::fPasswordHash, "Password Hash");
    dbgAdmins = Named<QTableView>("dbgAdmins", tsAdministrators);
    dbgAdmins->setModel(cdsAdmins);
    dbgAdmins->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgAdmins->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgAdmins->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgAdmins->setShowGrid(true);
    dbgAdmins->verticalHeader()->hide();
    dbgAdmins->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    dbgAdmins->horizontalHeader()->setStretchLastSection(false);
    // Widths go in column order 0, 1 and 2, one for each data-set field.
    const int widths[] = {42, 312, 312};
    for (int column = 0; column < TAdminsDataSet::kFieldCount; ++column)
        dbgAdmins->setColumnWidth(column, widths[column]);
    QPalette p = dbgAdmins->palette();
    p.setColor(QPalette::Text, QColor(0, 0, 128));  // navy
    dbgAdmins->setPalette(p);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnAddAdmin);
    buttons->addWidget(btnDeleteAdmin);
    buttons->addStretch();
    // Narrow margins leave the grid the width of its three columns.
    auto* layout = new QVBoxLayout(tsAdministrators);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(buttons);
    layout->addWidget(dbgAdmins, 1);
    return tsAdministrators;
}

QLayout* TTollmereAdminForm::CreateBottomButtons() {
    auto* btnClose = Named<QPushButton>("btnClose", this);
    BindButton(btnClose, actClose);
    auto* btnHelp = Named<QPushButton>("btnHelp", this);
    BindButton(btnHelp, actHelp);
    auto* layout = new QHBoxLayout;
    layout->addStretch();
    layout->addWidget(btnClose);
    layout->addWidget(btnHelp);
    return layout;
}

void TTollmereAdminForm::Wire() {
    connect(actConnect, &TAction::Update, this, &TTollmereAdminForm::actConnectUpdate);
    connect(actConnect, &QAction::triggered, this, &TTollmereAdminForm::actConnectExecute);
    connect(actDisconnect, &QAction::triggered, this, &TTollmereAdminForm::actDisconnectExecute);
    connect(actClose, &QAction::triggered, this, &TTollmereAdminForm::actCloseExecute);
    connect(actBuildConnStr, &TAction::Update, this, &TTollmereAdminForm::actBuildConnStrUpdate);
    connect(actBuildConnStr, &QAction::triggered, this, &TTollmereAdminForm::actBuildConnStrExecute);
    connect(actAddAdmin, &TAction::Update, this, &TTollmereAdminForm::actAddAdminUpdate);
    connect(actAddAdmin, &QAction::triggered, this, &TTollmereAdminForm::actAddAdminExecute);
    connect(actDeleteAdmin, &TAction::Update, this, &TTollmereAdminForm::actDeleteAdminUpdate);
    connect(actDeleteAdmin, &QAction::triggered, this, &TTollmereAdminForm::actDeleteAdminExecute);
    connect(actHelp, &QAction::triggered, this, &TTollmereAdminForm::actHelpExecute);
    connect(dbgAdmins, &QTableView::clicked, this, &TTollmereAdminForm::dbgAdminsCellClick);
    // The grid's current row and the data set's are one.
    connect(dbgAdmins->selectionModel(), &QItemSelectionModel::currentRowChanged, cdsAdmins,
            [this](const QModelIndex& current) { cdsAdmins->SetRecNo(current.row()); });
    // Rows below 0 mean no record, and the grid keeps its selection.
    connect(cdsAdmins, &TAdminsDataSet::RecNoChanged, dbgAdmins, [this](int row) {
        if (row >= 0) dbgAdmins->selectRow(row);
    });
}

void TTollmereAdminForm::ShowConnectionError() {
    MessageDlg(FormatS(LoadStr(kConnectionErrorString), {cbServerURL->currentText()}), mtError, {mbOK});
}

void TTollmereAdminForm::SetConnectAction(TAction* action) { BindButton(btnConnect, action); }

void TTollmereAdminForm::SetGridColor(const QColor& color) {
    QPalette p = dbgAdmins->palette();
    p.setColor(QPalette::Base, color);
    dbgAdmins->setPalette(p);
}

// The client is cached in FTollmereService, so later calls reuse it without a new ping until
// actConnectExecute resets it. A null from the factory, or any exception except std::logic_error
// from the factory or the ping, leaves the member null and returns null, and callers then call
// ShowConnectionError.
std::shared_ptr<ITollmereService> TTollmereAdminForm::GetService() {
    if (!FTollmereService) {
        try {
            FTollmereService = GetTollmereService(
                cbServerURL->currentText().trimmed().toStdString(), AppOptions->UseProxy(), AppOptions->UseProxyAuth(),
                AppOptions->ProxyName().toStdString(), AppOptions->ProxyPort(),
                AppOptions->ProxyUserName().toStdString(), AppOptions->ProxyPassword().toStdString());
            // Either answer means the service was reached.
            if (FTollmereService) FTollmereService->PingService();
        } catch (const std::logic_error&) {
            // A programming error is no connection failure: the exception box shows it.
            FTollmereService.reset();
            // The member is reset before rethrowing, so the next call builds a new client.
            throw;
        } catch (...) {
            // The caller shows the connection error naming the address.
            FTollmereService.reset();
        }
    }
    return FTollmereService;
}

void TTollmereAdminForm::ShowConnectionStatus(bool connected) {
    // e.g. right after Connect, before log-in, this is called with true while FSessionID is empty,
    // so the tooltip reads {NONE}.
    ImageDBConnection->setPixmap(ImageListDBConnectionIcons[connected ? 0 : 1]);
    ImageDBConnection->setToolTip(
        connected ? FormatS("Connected to Tollmere server.\nSessionID: %s", {FSessionID.empty() ? "{NONE}" : Q(FSessionID)})
                  : "Not connected to Tollmere server");
    ImageDBConnection->update();
}

void TTollmereAdminForm::ShowDatabaseConfig(const TDatabaseConfig* config) {
    // Both conditions are needed: a null config and an answer whose ConfigFileExists is false both
    // show as unconfigured, with an empty, disabled, grey field.
    bool configured = config && config->ConfigFileExists;
    lblZKDBConnStatus->setText(configured ? "Database configured correctly for this Tollmere server"
                                          : "There is no database currently configured for this Tollmere server.");
    leZKConnStr->setText(configured ? Q(config->ConnectionString) : QString());
    leZKConnStr->setCursorPosition(0);  // the provider first
    leZKConnStr->setEnabled(configured);
    leZKConnStr->SetColor(configured ? clWindow() : clScrollBar());
}

void TTollmereAdminForm::LoadAdministrators(ITollmereService* service) {
    // The grid turns grey and empty before any check, so every early return leaves it that way;
    // only a full load reaches the white colour at the end.
    SetGridColor(clScrollBar());
    cdsAdmins->EmptyDataSet();
    // AnAdminExists is itself a service call. With no administrator, the list is never requested.
    if (!service || FSessionID.empty() || !service->AnAdminExists()) return;
    std::unique_ptr<TTollmereUserRecords> answer = service->GetAllAdministrators(FSessionID);
    // A null answer returns without any message, unlike an answer with Success false.
    if (!answer) return;
    if (!answer->Success) {
        MessageDlg(FormatS(kListFailed, {Q(answer->ErrorMessage)}), mtWarning, {mbOK});
        return;
    }
    // Counted by the array, whatever NumRecords says.
    for (const auto& admin : answer->TollmereUserRecordArray)
        if (admin) cdsAdmins->AppendRecord(admin->TollmereUserID, Q(admin->TollmereUserName), Q(admin->PasswordHash));
    SetGridColor(clWindow());
}

bool TTollmereAdminForm::GetNewAdministrator(TTollmereUserRecord& record) {
    TCreateAdminTollmereForm dialog;
    if (dialog.ShowModal() != mrOk) return false;
    // Only these fields are set; any other field of the record keeps what the caller passed in.
    record.TollmereUserID = -1;
    record.IsAdministrator = true;
    record.TollmereUserName = dialog.UserName().toStdString();
    record.Password = dialog.Password().toStdString();
    record.PrimaryEMail.clear();
    record.Deleted = false;
    return true;
}

bool TTollmereAdminForm::AskDatabaseConfig(TDatabaseConfig& config) {
    TDBConfigForm dialog;
    if (dialog.ShowModal() != mrOk) return false;
    // If the dialog reports neither choice, DBDataSourceType keeps its value from the record
    // passed in.
    if (dialog.UseAccess())
        config.DBDataSourceType = zkdstAccess;
    else if (dialog.UseSQLServer())
        config.DBDataSourceType = zkdstSQLServer;
    config.ConnectionString = dialog.GetConnectionString().toStdString();
    return true;
}

void TTollmereAdminForm::ConfigureDatabase(std::unique_ptr<TDatabaseConfig>& config, ITollmereService& service) {
    TDatabaseConfig request;
    if (!AskDatabaseConfig(request)) return;
    // config is emptied before the call. If the answer is null, config stays null, and
    // actConnectExecute then shows no database and skips the session step.
    config.reset();
    // When called from actConnectExecute, FSessionID is empty here, because Connect cleared it at
    // the start.
    config = service.SetDatabaseConfig(request.ConnectionString, request.DBDataSourceType, FSessionID);
    if (config && config->Success)
        MessageDlg("Database configured successfully.", mtInformation, {mbOK});
    else
        MessageDlg(FormatS("Set connnection string failed. Error message from server: %s",
                           {config ? Q(config->ErrorMessage) : QString()}),
                   mtWarning, {mbOK});
}

bool TTollmereAdminForm::LogIn() {
    TfrmLogInTollmere dialog;
    // Cancelling leaves FSessionID unchanged. After OK it is cleared first, so every failure below
    // ends with no session.
    if (dialog.ShowModal() != mrOk) return false;
    FSessionID.clear();
    // Reuses the cached client, so this makes no new ping unless none is cached yet.
    std::shared_ptr<ITollmereService> service = GetService();
    if (!service) {
        ShowConnectionError();
        return false;
    }
    auto answer = service->GetSessionIDLogIn(dialog.UserName().toStdString(), dialog.Password().toStdString());
    if (!answer || !answer->Success) {
        MessageDlg(kLogInFailed, mtError, {mbOK});
        return false;
    }
    FSessionID = answer->SessionID;
    // Only an address that led to a successful log-in is added to the known list.
    RememberAddress();
    return true;
}

// The address of a log-in through the dialog joins the known addresses once.
void TTollmereAdminForm::RememberAddress() {
    QString address = cbServerURL->currentText();
    // The list is changed through this reference, which bypasses SetTollmereURLs, so the save is
    // called explicitly below.
    QStringList& known = AppOptions->TollmereURLs();
    if (known.contains(address, Qt::CaseInsensitive)) return;
    known.append(address);
    AppOptions->SaveToRegistry();
}

void TTollmereAdminForm::actConnectUpdate() {
    QString text = cbServerURL->currentText();
    // Connect is enabled only while the box holds text and that text is not the prompt.
    actConnect->setEnabled(!text.isEmpty() && text != LoadStr(kPromptString));
}

// Service calls other than the ping are not caught here: their failure reaches
// the application's exception box, and what was shown so far stays.
void TTollmereAdminForm::actConnectExecute() {
    // The window is reset to disconnected before any check, so any later return leaves this look
    // unless a step below changes it.
    ShowConnectionStatus(false);
    ShowDatabaseConfig(nullptr);
    LoadAdministrators(nullptr);
    FSessionID.clear();
    // An address that CheckServiceURL refuses contacts no service; selecting the text lets the
    // operator type over it.
    if (!ServiceUrlCheck()->CheckServiceURL(cbServerURL->currentText())) {
        cbServerURL->lineEdit()->selectAll();
        return;
    }
    FTollmereService.reset();  // each Connect talks to the address now in the box
    std::shared_ptr<ITollmereService> service = GetService();
    if (!service) {
        ShowConnectionError();
        return;
    }
    // The status shows connected and the button becomes Disconnect before any log-in; the check at
    // the end undoes both when no session results.
    ShowConnectionStatus(true);
    SetConnectAction(actDisconnect);
    // The first question is asked without a session, as an empty session id.
    std::unique_ptr<TDatabaseConfig> config = service->TestDatabaseConfig("");
    // Short-circuit order: the question is asked only when an answer came back and it reports no
    // config file.
    if (config && !config->ConfigFileExists && MessageDlg(kDatabaseQuestion, mtWarning, {mbYes, mbNo}) == mrYes)
        ConfigureDatabase(config, *service);
    // Shows what ConfigureDatabase returned if it ran; otherwise shows the first test's answer.
    ShowDatabaseConfig(config.get());
    // The session step runs only once a config file exists, either from the start or after
    // ConfigureDatabase just succeeded.
    if (config && config->ConfigFileExists) {
        OpenSession(config, *service);
        // Shown again because OpenSession may have replaced config with the answer fetched under
        // the new session.
        ShowDatabaseConfig(config.get());
        LoadAdministrators(service.get());
        pcRemoteAdmin->setCurrentWidget(tsAdministrators);
    }
    // e.g. cancelling the log-in dialog: the status goes back to not connected and the button to
    // Connect, while the database panel keeps what it showed.
    if (FSessionID.empty()) {
        ShowConnectionStatus(false);
        SetConnectAction(actConnect);
    }
}

// On a configured service: the first administrator when none exists, else
// the log-in dialog; with a session the database record is fetched again.
void TTollmereAdminForm::OpenSession(std::unique_ptr<TDatabaseConfig>& config, ITollmereService& service) {
    TTollmereUserRecord admin;
    // ready becomes true only when an administrator exists or one is created here. A No, a
    // cancelled dialog or a failed creation leaves it false, and no log-in is offered.
    bool ready = service.AnAdminExists();
    if (!ready && MessageDlg(kAdministratorQuestion, mtWarning, {mbYes, mbNo}) == mrYes && GetNewAdministrator(admin))
        ready = CreateFirstAdministrator(admin, service);
    // The empty check skips the dialog when CreateFirstAdministrator's own log-in already set a
    // session. If that log-in failed, FSessionID is empty and the dialog appears.
    if (ready && FSessionID.empty() && LogIn()) {
        // A null answer leaves config null, and actConnectExecute then shows no database
        // configured.
        config = service.TestDatabaseConfig(FSessionID);
        SetConnectAction(actDisconnect);
        ShowConnectionStatus(true);
    }
}

// The set-up rule admits this call without a session; the new account then
// logs in with what was just typed.
bool TTollmereAdminForm::CreateFirstAdministrator(const TTollmereUserRecord& admin, ITollmereService& service) {
    // FSessionID is empty at this point, because actConnectExecute cleared it before the session
    // step.
    auto answer = service.AddTollmereUserRecord(admin, FSessionID);
    if (!answer || !answer->Success) {
        MessageDlg(FormatS(kFirstAdministratorFailed, {answer ? Q(answer->ErrorMessage) : QString()}), mtWarning,
                   {mbOK});
        return false;
    }
    MessageDlg("Administrator created.", mtInformation, {mbOK});
    auto login = service.GetSessionIDLogIn(admin.TollmereUserName, admin.Password);
    // A failed log-in still returns true, with the session empty, so OpenSession falls through to
    // the log-in dialog.
    FSessionID = login && login->Success ? login->SessionID : std::string();
    // This shows connected even with an empty session; actConnectExecute's final check switches it
    // back if no session follows.
    ShowConnectionStatus(true);
    return true;
}

// The cached client is kept; the next Connect resets it anyway before contacting the address.
void TTollmereAdminForm::actDisconnectExecute() {
    FSessionID.clear();
    ShowConnectionStatus(false);
    ShowDatabaseConfig(nullptr);
    LoadAdministrators(nullptr);
    SetConnectAction(actConnect);
    // With the prompt back in the box, actConnectUpdate disables Connect until an address is
    // typed.
    cbServerURL->setEditText(LoadStr(kPromptString));
}

// Closing sets the modal result to OK, whatever state the connection is in.
void TTollmereAdminForm::actCloseExecute() { SetModalResult(mrOk); }

}  // namespace varnholt::admin
