/*
 * Runs the options dialog, a page control with four tabs: start-up, update checking, server
 * addresses and proxy settings. The constructor builds the controls, sets their defaults and
 * connects their handlers. On each opening the main window calls LoadFromOptions to copy
 * AppOptions into the controls, and after OK calls StoreToOptions to write them back as one batch
 * that saves once. The handlers keep edits enabled only while their checkbox is set, and check the
 * proxy port whenever the focus leaves its edit. The server list is edited through three actions;
 * Edit and Delete are enabled only while a line is selected.
 */
#include "form_options.h"

#include "action.h"
#include "application.h"
#include "datetime.h"
#include "edit_color.h"
#include "form_main.h"
#include "html_help.h"
#include "message_dialogs.h"
#include "named.h"
#include "options.h"
#include "password_char.h"
#include "str_to_int.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace platform::forms;
using namespace platform::datetime;
using namespace platform::help;
using namespace platform::dialogs;
using namespace platform::sysutils;

namespace varnholt {

// The main window's options command loads, shows and stores through this pointer.
TFormOptions* FormOptions = nullptr;

// Background for enabled edits; ScrollBarColour below gives the background for disabled ones. Both
// come from the active palette.
QColor WindowColour() { return QApplication::palette().color(QPalette::Active, QPalette::Base); }

QColor ScrollBarColour() {
    return QApplication::palette().color(QPalette::Active, QPalette::Midlight);
}

namespace {

// The entries are added to the combo in this order, so an entry's position is also its combo
// index. DaysToFrequencyIndex and FrequencyIndexToDays convert between the two.
struct Frequency { const char* item; int days; };
const Frequency kFrequencies[] = {
    {"Day", 1}, {"Week", 7}, {"Two Weeks", 14},
    {"Month", 30}, {"Two Months", 60}, {"Three Months", 90},
};
// The position of the "Week" entry. Stored day counts that match no entry show as Week. For
// example, a stored 10 shows as Week and is saved back as 7 after OK.
constexpr int kWeekIndex = 1;
constexpr int kWeekDays = 7;
// Replaces a port that does not convert, both in the edit after the warning and when storing.
constexpr int kDefaultProxyPort = 80;

// LastUpdateCheck holds this date until a check has succeeded.
constexpr TDateTime kNoCheckYet = 36526.0;  // 2000-01-01

// Help topics of the pages, in page order.
constexpr int kPageTopics[] = {4026, 3517, 3681, 3941};

// %1 receives the rejected text.
const char* const kPortWarning =
    "The value (%1) is not a valid proxy port number.  Please check \nthe port number you "
    "should use, or ask your system \nadministrator for assistance.";

// Enabled state and background change together, so a disabled edit also looks disabled.
void SetEditEnabled(QLineEdit* edit, bool enabled) {
    edit->setEnabled(enabled);
    SetEditColor(*edit, enabled ? WindowColour() : ScrollBarColour());
}

// Only the exact "no check yet" value shows as Unknown; any other date is shown in the locale's
// short format.
QString DateText(TDateTime value) {
    if (value == kNoCheckYet) return "Unknown";
    DateTimeFields f = DecodeDateTime(value);
    return QLocale().toString(QDate(f.year, f.month, f.day), QLocale::ShortFormat);
}

// Right-clicking a group emits customContextMenuRequested, which WireContextPopups turns into a
// help pop-up for that group.
QGroupBox* NewGroup(const QString& name, const QString& title) {
    auto* group = Named<QGroupBox>(name, title);
    group->setContextMenuPolicy(Qt::CustomContextMenu);
    return group;
}

// True when the text converts to a 32-bit integer. No range is applied here, so "-5" or "70000"
// also return true.
bool PortConverts(const QString& text, int32_t& port) {
    return TryStrToInt(text.toStdString(), port);
}

}  // namespace

// Defaults are set before Wire, so setting them does not run the toggled handlers. For that reason
// SetInitialState sets the enabled states itself.
TFormOptions::TFormOptions(QWidget* owner) : TForm(owner) {
    setObjectName("FormOptions");
    setWindowTitle("Varnholt Options");
    BuildControls();
    SetInitialState();
    Wire();
}

// ---- building -------------------------------------------------------------

void TFormOptions::BuildControls() {
    PageControlOpt = Named<QTabWidget>("PageControlOpt");
    // Every tab stays in sight: the dialog grows to hold them rather than scroll them.
    PageControlOpt->tabBar()->setUsesScrollButtons(false);
    PageControlOpt->addTab(BuildStartUpPage(), "Start Up");
    PageControlOpt->addTab(BuildUpdatesPage(), "Check For Updates");
    PageControlOpt->addTab(BuildServerPage(), "Tollmere Connections");
    PageControlOpt->addTab(BuildProxyPage(), "Proxy Server");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControlOpt);
    layout->addLayout(BuildBottomButtons());
    // A fixed border; the pages decide when they need more than the usual size.
    setFixedSize(sizeHint().expandedTo(QSize(410, 348)));
}

QWidget* TFormOptions::BuildStartUpPage() {
    TabSheetStartUpOpt = Named<QWidget>("TabSheetStartUpOpt");
    GroupBoxStartUp = NewGroup("GroupBoxStartUp", "Start-Up Options");
    CheckBoxShowTipsOnStartUp = Named<QCheckBox>("CheckBoxShowTipsOnStartUp", "Show Tips on Start-Up");
    (new QVBoxLayout(GroupBoxStartUp))->addWidget(CheckBoxShowTipsOnStartUp);
    auto* page = new QVBoxLayout(TabSheetStartUpOpt);
    page->addWidget(GroupBoxStartUp);
    page->addStretch();
    return TabSheetStartUpOpt;
}

QWidget* TFormOptions::BuildUpdatesPage() {
    TabSheetUpdatesOpt = Named<QWidget>("TabSheetUpdatesOpt");
    GroupBoxChkUpdate = NewGroup("GroupBoxChkUpdate", "Check For Updates");
    Label2 = Named<QLabel>("Label2", "Last Successful Update Check: ");
    LabelLastCheck = Named<QLabel>("LabelLastCheck");
    RadioButtonNeverCheck = Named<QRadioButton>("RadioButtonNeverCheck", "Never Check");
    RadioButtonCheckAuto = Named<QRadioButton>("RadioButtonCheckAuto", "Check Automatically Every:");
    ComboBoxUpdateFreq = Named<QComboBox>("ComboBoxUpdateFreq");
    for (const Frequency& f : kFrequencies) ComboBoxUpdateFreq->addItem(f.item);
    ButtonCheckNow = Named<QPushButton>("ButtonCheckNow", "Check &Now...");

    // Row 0 holds the last-check date, rows 1 and 2 the two radios with the frequency beside
    // Automatic, and row 3 Check Now. Column 1 takes the spare width.
    auto* grid = new QGridLayout(GroupBoxChkUpdate);
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(LabelLastCheck, 0, 1);
    grid->addWidget(RadioButtonNeverCheck, 1, 0);
    grid->addWidget(RadioButtonCheckAuto, 2, 0);
    grid->addWidget(ComboBoxUpdateFreq, 2, 1);
    grid->addWidget(ButtonCheckNow, 3, 0, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    auto* page = new QVBoxLayout(TabSheetUpdatesOpt);
    page->addWidget(GroupBoxChkUpdate);
    page->addStretch();
    return TabSheetUpdatesOpt;
}

QWidget* TFormOptions::BuildServerPage() {
    tsZKServer = Named<QWidget>("tsZKServer");
    gbKnownZKURLs = NewGroup("gbKnownZKURLs", "Known Tollmere Server URL's");
    lbTollmereURLs = Named<QListWidget>("lbTollmereURLs");
    lbTollmereURLs->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lbTollmereURLs->setSelectionMode(QAbstractItemView::SingleSelection);
    // The dialog owns these actions. Edit and Delete get their enabled state from their Update
    // handlers.
    actAddZKServer = new TAction("actAddZKServer", "Add...", this);
    actEditZKServer = new TAction("actEditZKServer", "Edit...", this);
    actDeleteZKServer = new TAction("actDeleteZKServer", "Delete", this);
    auto* buttons = new QVBoxLayout;
    // Each button is bound to its action, so the two share caption and enabled state.
    for (auto [name, action] : {std::pair{"btnAddZKServer", actAddZKServer},
                                {"btnEditZKServer", actEditZKServer},
                                {"btnDeleteZKServer", actDeleteZKServer}}) {
        auto* button = Named<QPushButton>(name);
        BindButton(button, action);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    auto* known = new QHBoxLayout(gbKnownZKURLs);
    known->addWidget(lbTollmereURLs);
    known->addLayout(buttons);

    cbRememberZKLogIn = Named<QCheckBox>("cbRememberZKLogIn", "Remember Tollmere Log-In");
    gbRememberLogIn = NewGroup("gbRememberLogIn", "");
    auto* login = new QGridLayout(gbRememberLogIn);
    leZKUserName = AddLabeledEdit(login, "leZKUserName", "User Name:");
    leZKPassword = AddLabeledEdit(login, "leZKPassword", "Password:");
    SetPasswordChar(*leZKPassword, '*');

    auto* page = new QVBoxLayout(tsZKServer);
    // The address list takes all spare height on the page.
    page->addWidget(gbKnownZKURLs, 1);
    page->addWidget(cbRememberZKLogIn);
    page->addWidget(gbRememberLogIn);
    return tsZKServer;
}

QWidget* TFormOptions::BuildProxyPage() {
    tsProxyServer = Named<QWidget>("tsProxyServer");
    cbUseProxy = Named<QCheckBox>("cbUseProxy",
                                  "Use HTTP proxy server to check for updates / connect to Tollmere");
    gbProxy = NewGroup("gbProxy", "");
    auto* grid = new QGridLayout(gbProxy);
    leProxyServer = AddLabeledEdit(grid, "leProxyServer", "Proxy Server");
    lePSPort = AddLabeledEdit(grid, "lePSPort", "Port");
    cbUsePSAuthentication =
        Named<QCheckBox>("cbUsePSAuthentication", "Proxy Server Uses Authentication");
    // The checkbox spans both columns of the next free row, between the port and the proxy
    // credentials.
    grid->addWidget(cbUsePSAuthentication, grid->rowCount(), 0, 1, 2);
    lePSUserName = AddLabeledEdit(grid, "lePSUserName", "Proxy Server User Name");
    lePSUserPassword = AddLabeledEdit(grid, "lePSUserPassword", "Proxy Server User Password");
    SetPasswordChar(*lePSUserPassword, '*');

    auto* page = new QVBoxLayout(tsProxyServer);
    page->addWidget(cbUseProxy);
    page->addWidget(gbProxy);
    page->addStretch();
    return tsProxyServer;
}

// An edit with its caption beside it, as one row of a two-column grid.
QLineEdit* TFormOptions::AddLabeledEdit(QGridLayout* grid, const QString& name,
                                        const QString& caption) {
    auto* edit = Named<QLineEdit>(name);
    auto* label = Named<QLabel>(name + "Label", caption);
    label->setBuddy(edit);
    // Each call appends at the current row count, so rows follow the order of the calls.
    int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

QLayout* TFormOptions::BuildBottomButtons() {
    Button1 = Named<QPushButton>("Button1", "&OK");
    // Enter presses OK.
    Button1->setDefault(true);
    Button3 = Named<QPushButton>("Button3", "&Cancel");
    actHelp = new TAction("actHelp", "&Help...", this);
    actHelp->setShortcut(Qt::Key_F1);
    actHelp->setShortcutContext(Qt::WindowShortcut);
    // The action is added to the dialog, so F1 opens the help wherever the focus is in the dialog.
    addAction(actHelp);
    ButtonHelp = Named<QPushButton>("ButtonHelp");
    BindButton(ButtonHelp, actHelp);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(Button1);
    row->addWidget(Button3);
    row->addWidget(ButtonHelp);
    return row;
}

void TFormOptions::SetInitialState() {
    // Defaults before any load: tips on, automatic weekly checks, and all proxy fields disabled.
    CheckBoxShowTipsOnStartUp->setChecked(true);
    RadioButtonCheckAuto->setChecked(true);
    ComboBoxUpdateFreq->setCurrentIndex(kWeekIndex);
    for (QLineEdit* edit : {leProxyServer, lePSPort, lePSUserName, lePSUserPassword})
        SetEditEnabled(edit, false);
    cbUsePSAuthentication->setEnabled(false);
}

void TFormOptions::Wire() {
    // The chosen result is what ActionOptionsExecute compares with mrOk.
    connect(Button1, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(Button3, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(actHelp, &QAction::triggered, this, [this] { actHelpExecute(actHelp); });
    // A change of choice toggles both radios, one on and one off. Since the handler reads only the
    // Automatic radio, both calls give the same result.
    for (QRadioButton* radio : {RadioButtonNeverCheck, RadioButtonCheckAuto})
        connect(radio, &QRadioButton::toggled, this, [this, radio] { RadioButtonCheckClick(radio); });
    connect(ButtonCheckNow, &QPushButton::clicked, this,
            [this] { ButtonCheckNowClick(ButtonCheckNow); });
    connect(cbRememberZKLogIn, &QCheckBox::toggled, this,
            [this] { cbRememberZKLogInClick(cbRememberZKLogIn); });
    connect(actAddZKServer, &QAction::triggered, this,
            [this] { actAddZKServerExecute(actAddZKServer); });
    connect(actEditZKServer, &TAction::Update, this,
            [this] { actEditZKServerUpdate(actEditZKServer); });
    connect(actEditZKServer, &QAction::triggered, this,
            [this] { actEditZKServerExecute(actEditZKServer); });
    connect(actDeleteZKServer, &TAction::Update, this,
            [this] { actDeleteZKServerUpdate(actDeleteZKServer); });
    connect(actDeleteZKServer, &QAction::triggered, this,
            [this] { actDeleteZKServerExecute(actDeleteZKServer); });
    connect(cbUseProxy, &QCheckBox::toggled, this, [this] { cbUseProxyClick(cbUseProxy); });
    connect(cbUsePSAuthentication, &QCheckBox::toggled, this,
            [this] { cbUsePSAuthenticationClick(cbUsePSAuthentication); });
    // Focus-out events of the port edit pass through eventFilter first.
    lePSPort->installEventFilter(this);
    WireContextPopups();
}

void TFormOptions::WireContextPopups() {
    // Each group is paired with its handler; the lambda calls the handler through the member
    // pointer with the group as sender.
    const std::pair<QGroupBox*, void (TFormOptions::*)(QObject*)> popups[] = {
        {GroupBoxStartUp, &TFormOptions::GroupBoxStartUpContextPopup},
        {GroupBoxChkUpdate, &TFormOptions::GroupBoxChkUpdateContextPopup},
        {gbKnownZKURLs, &TFormOptions::gbKnownZKURLsContextPopup},
        {gbRememberLogIn, &TFormOptions::gbRememberLogInContextPopup},
        {gbProxy, &TFormOptions::gbProxyContextPopup},
    };
    for (auto [group, handler] : popups)
        connect(group, &QWidget::customContextMenuRequested, this,
                [this, group, handler] { (this->*handler)(group); });
}

// The focus leaving the port edit for another control of the dialog; the
// window losing the focus to another window is no exit. The edit ends its own
// focus-out first, so that the selection the check makes stays.
bool TFormOptions::eventFilter(QObject* watched, QEvent* event) {
    if (watched != lePSPort || event->type() != QEvent::FocusOut)
        return TForm::eventFilter(watched, event);
    auto reason = static_cast<QFocusEvent*>(event)->reason();
    static_cast<QObject*>(lePSPort)->event(event);
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return true;
    // When the user is switching tabs, the check is queued until the switch is over; otherwise it
    // runs at once.
    if (PortPageLeaving())
        QMetaObject::invokeMethod(this, &TFormOptions::CheckPortOnItsPage, Qt::QueuedConnection);
    else
        lePSPortExit(lePSPort);
    return true;
}

// Another tab was chosen (a click, Ctrl+Tab) while the focus was in the port
// edit: the tabs already name the new page while the port's is still shown.
bool TFormOptions::PortPageLeaving() const {
    return PageControlOpt->currentWidget() == tsProxyServer &&
           PageControlOpt->tabBar()->currentIndex() != PageControlOpt->indexOf(tsProxyServer);
}

// The check of a port left for another page, once the switch is over: a bad
// port brings its own page back, so that the warning shows over it and the
// focus can return to the edit.
void TFormOptions::CheckPortOnItsPage() {
    int32_t port = 0;
    // Does nothing if the dialog has closed in the meantime or the port converts.
    if (!isVisible() || PortConverts(lePSPort->text(), port)) return;
    PageControlOpt->setCurrentWidget(tsProxyServer);
    lePSPortExit(lePSPort);
}

// ---- load and store -------------------------------------------------------

void TFormOptions::LoadFromOptions() {
    CheckBoxShowTipsOnStartUp->setChecked(AppOptions->ShowTipsOnStartUp());
    RadioButtonCheckAuto->setChecked(AppOptions->CheckUpdates());
    // Both radios are set, so the state is correct even when neither was checked before.
    RadioButtonNeverCheck->setChecked(!AppOptions->CheckUpdates());
    ComboBoxUpdateFreq->setCurrentIndex(DaysToFrequencyIndex(AppOptions->CheckUpdatesDays()));
    ShowLastCheck();
    cbUseProxy->setChecked(AppOptions->UseProxy());
    leProxyServer->setText(AppOptions->ProxyName());
    lePSPort->setText(QString::number(AppOptions->ProxyPort()));
    cbUsePSAuthentication->setChecked(AppOptions->UseProxyAuth());
    lePSUserName->setText(AppOptions->ProxyUserName());
    lePSUserPassword->setText(AppOptions->ProxyPassword());
    LoadServerURLs();
    cbRememberZKLogIn->setChecked(AppOptions->RememberLogInTollmere());
    // Called directly because setChecked emits toggled only when the state changes. Without this
    // call the user-name and password edits could keep a stale enabled state.
    cbRememberZKLogInClick(cbRememberZKLogIn);
    if (AppOptions->RememberLogInTollmere()) {
        leZKUserName->setText(AppOptions->TollmereUserName());
        leZKPassword->setText(AppOptions->TollmerePassword());
    }
    // Each opening starts on the Start Up tab.
    PageControlOpt->setCurrentWidget(TabSheetStartUpOpt);
}

void TFormOptions::StoreToOptions() {
    // While FUpdating is set, the setters hold back their saves. The flag is cleared on both the
    // normal and the error path, and then one save follows; an error is rethrown after saving.
    AppOptions->FUpdating = true;
    try {
        StoreControls();
    } catch (...) {
        AppOptions->FUpdating = false;
        AppOptions->SaveToRegistry();
        throw;
    }
    AppOptions->FUpdating = false;
    AppOptions->SaveToRegistry();
}

// The setters of the store's batch; none of them saves while the batch is open.
void TFormOptions::StoreControls() {
    AppOptions->SetShowTipsOnStartUp(CheckBoxShowTipsOnStartUp->isChecked());
    AppOptions->SetCheckUpdates(RadioButtonCheckAuto->isChecked());
    AppOptions->SetCheckUpdatesDays(FrequencyIndexToDays());
    AppOptions->SetUseProxy(cbUseProxy->isChecked());
    AppOptions->SetProxyName(leProxyServer->text());
    int32_t port = kDefaultProxyPort;
    // Text that does not convert, such as "abc", is stored as 80.
    if (!PortConverts(lePSPort->text(), port)) port = kDefaultProxyPort;
    AppOptions->SetProxyPort(port);
    AppOptions->SetUseProxyAuth(cbUsePSAuthentication->isChecked());
    AppOptions->SetProxyUserName(lePSUserName->text());
    AppOptions->SetProxyPassword(lePSUserPassword->text());
    StoreServerURLs();
    AppOptions->SetRememberLogInTollmere(cbRememberZKLogIn->isChecked());
    AppOptions->SetTollmereUserName(leZKUserName->text());
    AppOptions->SetTollmerePassword(leZKPassword->text());
}

// A linear search of the table; 14 gives index 2, and any unlisted count gives the Week index.
int TFormOptions::DaysToFrequencyIndex(int days) const {
    for (int i = 0; i < int(std::size(kFrequencies)); ++i)
        if (kFrequencies[i].days == days) return i;
    return kWeekIndex;
}

int TFormOptions::FrequencyIndexToDays() const {
    int index = ComboBoxUpdateFreq->currentIndex();
    // An empty selection (-1) counts as 7 days.
    return index >= 0 ? kFrequencies[index].days : kWeekDays;
}

void TFormOptions::LoadServerURLs() {
    lbTollmereURLs->clear();
    lbTollmereURLs->addItems(AppOptions->TollmereURLs());
    // No row is current after loading, so Edit and Delete start disabled.
    lbTollmereURLs->setCurrentRow(-1);
}

void TFormOptions::StoreServerURLs() {
    // The stored list is replaced in place by the dialog's lines, in list order.
    QStringList& urls = AppOptions->TollmereURLs();
    urls.clear();
    for (int i = 0; i < lbTollmereURLs->count(); ++i) urls.append(lbTollmereURLs->item(i)->text());
    AppOptions->SaveToRegistry();
}

void TFormOptions::ShowLastCheck() { LabelLastCheck->setText(DateText(AppOptions->LastUpdateCheck())); }

// The selected line of the address list, or -1; the current row alone, which
// the list moves on its own, is no selection.
int TFormOptions::SelectedURLIndex() const {
    QListWidgetItem* item = lbTollmereURLs->currentItem();
    return item && item->isSelected() ? lbTollmereURLs->row(item) : -1;
}

// ---- event handlers -------------------------------------------------------

void TFormOptions::RadioButtonCheckClick(QObject*) {
    // The frequency can be chosen only while Automatic is selected.
    ComboBoxUpdateFreq->setEnabled(RadioButtonCheckAuto->isChecked());
}

void TFormOptions::ButtonCheckNowClick(QObject*) {
    // The main window's update check runs with a null sender. LastUpdateCheck is read again
    // afterwards, so the label shows any date the check recorded.
    FormMain->ActionCheckForUpdatesExecute(nullptr);
    ShowLastCheck();
}

void TFormOptions::cbRememberZKLogInClick(QObject*) {
    // Unchecking also empties both edits, so OK then stores an empty user name and password.
    bool remember = cbRememberZKLogIn->isChecked();
    SetEditEnabled(leZKUserName, remember);
    SetEditEnabled(leZKPassword, remember);
    if (!remember) {
        leZKUserName->clear();
        leZKPassword->clear();
    }
}

void TFormOptions::actAddZKServerExecute(QObject*) {
    QString url;
    // Only OK adds the text, and it is added exactly as typed; empty or repeated entries are not
    // filtered out.
    if (InputQuery("New Tollmere Server URL",
                   "Enter the full HTTP path to a tollmere server. This URL will then be "
                   "available as a selection in the Varnholt.",
                   url))
        lbTollmereURLs->addItem(url);
}

void TFormOptions::actEditZKServerUpdate(QObject*) {
    // Enabled only while a line is actually selected, per SelectedURLIndex.
    actEditZKServer->setEnabled(SelectedURLIndex() >= 0);
}

void TFormOptions::actEditZKServerExecute(QObject*) {
    int index = SelectedURLIndex();
    if (index < 0) return;
    QListWidgetItem* item = lbTollmereURLs->item(index);
    // The line is replaced by whatever text InputBox returns.
    item->setText(InputBox("Edit Tollmere Server URL",
                           "Enter the full HTTP path to this tollmere server. This URL will then "
                           "be available as a selection in the Varnholt.",
                           item->text()));
}

void TFormOptions::actDeleteZKServerUpdate(QObject*) {
    actDeleteZKServer->setEnabled(SelectedURLIndex() >= 0);
}

void TFormOptions::actDeleteZKServerExecute(QObject*) {
    int index = SelectedURLIndex();
    if (index < 0) return;
    QString text = QString("Are you sure you wish to delete this URL from the list?\nIf you delete "
                           "it from this list it can always be added again later.\n\nDelete %1?")
                       .arg(lbTollmereURLs->item(index)->text());
    // Only Yes deletes; Cancel or closing the dialog keeps the line.
    if (MessageDlg(text, mtConfirmation, {mbYes, mbCancel}) != mrYes) return;
    // takeItem removes the item from the list and hands it back, and delete frees it. No row is
    // current afterwards, so Edit and Delete turn off again.
    delete lbTollmereURLs->takeItem(index);
    lbTollmereURLs->setCurrentRow(-1);
}

void TFormOptions::cbUseProxyClick(QObject*) {
    bool use = cbUseProxy->isChecked();
    SetEditEnabled(leProxyServer, use);
    SetEditEnabled(lePSPort, use);
    cbUsePSAuthentication->setEnabled(use);
    // Unchecking authentication emits toggled, whose handler then disables the proxy user name and
    // password edits as well.
    if (!use) cbUsePSAuthentication->setChecked(false);
}

void TFormOptions::cbUsePSAuthenticationClick(QObject*) {
    bool use = cbUsePSAuthentication->isChecked();
    SetEditEnabled(lePSUserName, use);
    SetEditEnabled(lePSUserPassword, use);
}

void TFormOptions::lePSPortExit(QObject*) {
    int32_t port = 0;
    if (PortConverts(lePSPort->text(), port)) return;
    // A bad entry brings a warning, is reset to 80, and the focus returns to the edit with the
    // text selected.
    MessageDlg(QString(kPortWarning).arg(lePSPort->text()), mtWarning, {mbOK});
    lePSPort->setText(QString::number(kDefaultProxyPort));
    lePSPort->selectAll();
    lePSPort->setFocus();
}

void TFormOptions::actHelpExecute(QObject*) {
    // currentIndex is -1 when the page control has no tabs, and no help is shown then.
    int page = PageControlOpt->currentIndex();
    if (page < 0) return;
    Application()->HelpContext(kPageTopics[page]);
}

void TFormOptions::ShowGroupPopup(QGroupBox* group, int stringId) {
    HH_POPUP popup;
    // Uses the main window's pop-up setup, so the text appears above the top centre of the group.
    FormMain->PrepareHelpPopup(popup, stringId, group);
    HtmlHelp({}, HH_DISPLAY_TEXT_POPUP, 0, &popup);
}

// Each group shows its own string resource.
void TFormOptions::GroupBoxStartUpContextPopup(QObject*) { ShowGroupPopup(GroupBoxStartUp, 1734); }
void TFormOptions::GroupBoxChkUpdateContextPopup(QObject*) { ShowGroupPopup(GroupBoxChkUpdate, 1749); }
void TFormOptions::gbKnownZKURLsContextPopup(QObject*) { ShowGroupPopup(gbKnownZKURLs, 1766); }
void TFormOptions::gbRememberLogInContextPopup(QObject*) { ShowGroupPopup(gbRememberLogIn, 1767); }
void TFormOptions::gbProxyContextPopup(QObject*) { ShowGroupPopup(gbProxy, 1768); }

}  // namespace varnholt
