/*
 * Builds and runs the program's main window. The constructor creates the parts in dependency
 * order: the image list, then actions that take their icons from it, then menus and tool buttons
 * that show those actions. It then adds the status bar, the timers and the tip dialog, connects
 * their signals, centres the window, creates the options store and registers itself as the
 * server-address check. A one-second timer keeps the clock in the status bar current. The first
 * showing may start one-shot timers for the tips and the update check. The destructor withdraws
 * the registration and frees the options store, which saves the settings.
 */
#include "form_main.h"

#include "action.h"
#include "als_tip_dlg.h"
#include "application.h"
#include "date_time_text.h"
#include "form_about.h"
#include "form_check_for_updates.h"
#include "form_options.h"
#include "image_list.h"
#include "menu_item.h"
#include "message_dialogs.h"
#include "options.h"
#include "pictures.h"
#include "publisher.h"
#include "shell_open.h"
#include "string_table.h"
#include "tollmere_admin_form.h"
#include "varnholt_tips.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

using namespace platform::datetime;
using namespace platform::help;
using namespace platform::forms;
using namespace platform::dialogs;
using namespace platform::shellopen;
using namespace varnholt::admin;

namespace varnholt {

// The destructor resets this only while it still points at this window, so a window made later is
// never cleared by an older one going away.
TFormMain* FormMain = nullptr;

namespace {

// Indexes of ImageList1, as the actions name them.
constexpr int kImageOptions = 3;
constexpr int kImageHelp = 7;
constexpr int kImageCheckForUpdates = 15;
constexpr int kImageRemoteAdmin = 24;

// Help context that ActionHelpExecute sets, and through it the Help Index command as well.
constexpr int kHelpTopicMain = 3608;

// String resources of the tool buttons' context help.
constexpr int kPopupHelp = 1701;
constexpr int kPopupOptions = 1707;
constexpr int kPopupCheckForUpdates = 1744;
constexpr int kPopupRemoteAdmin = 1759;

// CheckServiceURL looks for this text anywhere in a URL, in any letter case, not only at its end.
const char* const kServiceURLTail = "tollmere.dll/soap/ITollmereService";

// An empty hint leaves the action's own hint alone, while an empty icon or key sequence is still
// set. The owner becomes the action's parent, so the action is deleted with the window.
TAction* NewAction(const QString& name, const QString& caption, const QString& hint,
                   const QIcon& image, const QKeySequence& shortcut, QObject* owner) {
    auto* action = new TAction(name, caption, owner);
    if (!hint.isEmpty()) action->SetHint(hint);
    action->setIcon(image);
    action->setShortcut(shortcut);
    return action;
}

// The timer is returned stopped and is not single-shot, so it repeats until stopped. The tip and
// update handlers stop their timers on the first timeout.
QTimer* NewTimer(const QString& name, int intervalMs, QObject* owner) {
    auto* timer = new QTimer(owner);
    timer->setObjectName(name);
    timer->setInterval(intervalMs);
    return timer;
}

// Panels go into the bar left to right in call order, at a fixed width, and belong to the bar.
QLabel* NewStatusPanel(const QString& name, int width, QStatusBar* bar) {
    auto* panel = new QLabel(bar);
    panel->setObjectName(name);
    panel->setFixedWidth(width);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bar->addWidget(panel);
    return panel;
}

}  // namespace

// Order matters: CreateActions reads icons from ImageList1, the menus and tool bar add the
// actions, Wire connects everything already made, and FormCreate creates the AppOptions that
// FormShow later reads.
TFormMain::TFormMain(QWidget* owner) : QMainWindow(owner) {
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Varnholt"));
    // Neither the frame nor its tool bar offers Qt's tool-bar menu on a right-click.
    setContextMenuPolicy(Qt::NoContextMenu);
    // What is left of the command line; the program entry gives the full count.
    paramCount_ = std::max<int>(0, QCoreApplication::arguments().size() - 1);

    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(MdiArea);

    CreateImages();
    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    CreateTimers();
    CreateTipDialog();
    Wire();
    PlaceOnScreen();
    FormCreate();
    // Registered only once the window is fully built, so a server check never reaches a half-made
    // window.
    SetServiceUrlCheck(this);
}

TFormMain::~TFormMain() {
    // The registration is withdrawn before FormDestroy, so no check arrives while the options are
    // being freed. It is cleared only if this window is still the one registered.
    if (ServiceUrlCheck() == this) SetServiceUrlCheck(nullptr);
    FormDestroy();
    if (FormMain == this) FormMain = nullptr;
}

void TFormMain::CreateImages() {
    // 32×32 images; this size is also the icon size of the tool bar and of its buttons.
    ImageList1 = new TImageList(QStringLiteral("ImageList1"), QSize(32, 32), this);
    ImageList1->SetImage(kImageOptions, OptionsPicture());
    ImageList1->SetImage(kImageHelp, HelpPicture());
    ImageList1->SetImage(kImageCheckForUpdates, UpdatesPicture());
    ImageList1->SetImage(kImageRemoteAdmin, RemoteAdminPicture());
}

void TFormMain::CreateActions() {
    // Each call fetches one icon by index; the indexes are the k-constants above.
    const auto image = [this](int index) { return ImageList1->Image(index); };
    // No hint and no shortcut; the tool button's tool tip comes from CreateToolBar instead.
    ActionConfigTollmere = NewAction("ActionConfigTollmere", "Tollmere Server Remote Administrator...",
                                     {}, image(kImageRemoteAdmin), {}, this);
    ActionOptions = NewAction("ActionOptions", "O&ptions...", "Options", image(kImageOptions),
                              QKeySequence(Qt::CTRL | Qt::Key_P), this);
    ActionCheckForUpdates =
        NewAction("ActionCheckForUpdates", "Check For &Updates...", "Check For Updates",
                  image(kImageCheckForUpdates), QKeySequence(Qt::CTRL | Qt::Key_U), this);
    ActionHelp = NewAction("ActionHelp", "&Help...", "Help", image(kImageHelp),
                           QKeySequence(Qt::Key_F1), this);
    // Help, Help Index and Tips all show the help picture.
    ActionHelpIndex = NewAction("ActionHelpIndex", "Help &Index", {}, image(kImageHelp), {}, this);
    ActionTips = NewAction("ActionTips", "Tips...", {}, image(kImageHelp), {}, this);
    // The action list belongs to the window: its shortcuts work wherever the focus is in it.
    addActions({ActionConfigTollmere, ActionOptions, ActionCheckForUpdates, ActionHelp,
                ActionHelpIndex, ActionTips});
}

void TFormMain::CreateMenus() {
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File2"));
    Exit2 = file->addAction(QStringLiteral("E&xit"));
    Exit2->setObjectName(QStringLiteral("Exit2"));
    Exit2->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_X));

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("Tools1"));
    AddMenuItem(tools, QStringLiteral("CheckForUpdates1"), ActionCheckForUpdates);
    AddMenuItem(tools, QStringLiteral("Options12"), ActionOptions);

    QMenu* tollmere = menuBar()->addMenu(QString::fromUtf8("&Tollmere\u2122"));
    tollmere->setObjectName(QStringLiteral("Tollmere1"));
    // This item is given a caption of its own, with the trademark sign, in place of the action's.
    AddMenuItem(tollmere, QStringLiteral("ConfigureTollmere1"), ActionConfigTollmere,
                QString::fromUtf8("Tollmere\u2122 Server Remote Administrator..."));

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    AddMenuItem(help, QStringLiteral("HelpOnTopic"), ActionHelp);
    AddMenuItem(help, QStringLiteral("Index1"), ActionHelpIndex);
    AddMenuItem(help, QStringLiteral("Tips1"), ActionTips);
    help->addSeparator();
    // A plain menu command with no action or tool button; Wire connects it to About1Click.
    About1 = help->addAction(QStringLiteral("&About..."));
    About1->setObjectName(QStringLiteral("About1"));
}

void TFormMain::CreateToolBar() {
    // A fixed bar at the top that cannot be moved or floated. Its icons use the image list's size.
    ToolBar1 = new QToolBar(QStringLiteral("Tool Bar"), this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(ImageList1->ImageSize());
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    // Each button takes its icon, text and enabled state from its default action. The custom
    // context-menu policy turns a right-click into customContextMenuRequested, which Wire routes
    // to a context-help pop-up instead of a menu. The fixed 39×38 size keeps every button the same
    // size.
    const auto button = [this](const char* name, QAction* action) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setDefaultAction(action);
        b->setAutoRaise(true);
        b->setIconSize(ImageList1->ImageSize());
        b->setFixedSize(39, 38);
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        ToolBar1->addWidget(b);
        return b;
    };
    ToolButtonTollmereAdmin = button("ToolButtonTollmereAdmin", ActionConfigTollmere);
    ToolBar1->addSeparator();
    ToolButtonOptions = button("ToolButtonOptions", ActionOptions);
    ToolButtonChkUpdates = button("ToolButtonChkUpdates", ActionCheckForUpdates);
    ToolBar1->addSeparator();
    ToolButtonHelp = button("ToolButtonHelp", ActionHelp);

    // The button's own hint; the tool button takes the action's again whenever the action changes.
    const QString adminHint = QStringLiteral("Open the Tollmere Remote Administrator");
    ToolButtonTollmereAdmin->setToolTip(adminHint);
    // The hint is captured by value, so the text outlives this function and is set again after
    // each change to the action.
    connect(ActionConfigTollmere, &QAction::changed, ToolButtonTollmereAdmin,
            [this, adminHint] { ToolButtonTollmereAdmin->setToolTip(adminHint); });
}

void TFormMain::CreateStatusBar() {
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);
    // Panel 0, 500 pixels wide, receives the clock text from TimerStatusNowTimer.
    StatusPanel0 = NewStatusPanel(QStringLiteral("StatusPanel0"), 500, StatusBar1);
    StatusPanel1 = NewStatusPanel(QStringLiteral("StatusPanel1"), 50, StatusBar1);
}

void TFormMain::CreateTimers() {
    // Delays are 250 ms before the tips and 15 s before the update check. Only the clock starts
    // here; FormShow starts the other two.
    TipTimer = NewTimer(QStringLiteral("TipTimer"), 250, this);
    TimerStatusNow = NewTimer(QStringLiteral("TimerStatusNow"), 1000, this);
    TimerCheckForUpdates = NewTimer(QStringLiteral("TimerCheckForUpdates"), 15000, this);
    // The panel stays empty for the first second, until the first timeout fills it.
    TimerStatusNow->start();
}

void TFormMain::CreateTipDialog() {
    ALSTipDlg1 = new TALSTipDlg(this);
    ALSTipDlg1->setObjectName(QStringLiteral("ALSTipDlg1"));
    ALSTipDlg1->DlgCaption = QStringLiteral("Varnholt Tips");
    ALSTipDlg1->TipTitle = QStringLiteral("Did you know...");
    // The standard dialog font: "MS Sans Serif" at 11 pixels, or what the
    // system puts in its place.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    ALSTipDlg1->SetTitleFont(font);
    ALSTipDlg1->SetTipFont(font);
    ALSTipDlg1->RegistryKey = QStringLiteral("\\Software\\Wardenfell\\Harlmoor\\Tips");
    ALSTipDlg1->PanelColor = QApplication::palette().color(QPalette::Base);
    ALSTipDlg1->CRLFSubstitute = QStringLiteral("nl;");
    ALSTipDlg1->Position = posScreenCenter;
    // The dialog shows the texts VarnholtTips returns.
    ALSTipDlg1->SetTipValues(VarnholtTips());
}

void TFormMain::Wire() {
    connect(TimerStatusNow, &QTimer::timeout, this, &TFormMain::TimerStatusNowTimer);
    connect(TipTimer, &QTimer::timeout, this, &TFormMain::TipTimerTimer);
    connect(TimerCheckForUpdates, &QTimer::timeout, this, &TFormMain::TimerCheckForUpdatesTimer);

    connect(ActionConfigTollmere, &QAction::triggered, this, &TFormMain::ActionConfigTollmereExecute);
    connect(ActionOptions, &QAction::triggered, this, &TFormMain::ActionOptionsExecute);
    // The action itself is passed as the sender; the options dialog's Check Now passes null
    // instead.
    connect(ActionCheckForUpdates, &QAction::triggered, this,
            [this] { ActionCheckForUpdatesExecute(ActionCheckForUpdates); });
    connect(ActionHelp, &QAction::triggered, this, &TFormMain::ActionHelpExecute);
    connect(ActionHelpIndex, &QAction::triggered, this, &TFormMain::ActionHelpIndexExecute);
    connect(ActionTips, &QAction::triggered, this, &TFormMain::ActionTipsExecute);
    connect(About1, &QAction::triggered, this, &TFormMain::About1Click);
    connect(Exit2, &QAction::triggered, this, &TFormMain::Exit2Click);

    // Each tool button's right-click shows the help text for that button; see ShowContextHelp.
    connect(ToolButtonTollmereAdmin, &QWidget::customContextMenuRequested, this,
            &TFormMain::ToolButtonTollmereAdminContextPopup);
    connect(ToolButtonOptions, &QWidget::customContextMenuRequested, this,
            &TFormMain::ToolButtonOptionsContextPopup);
    connect(ToolButtonChkUpdates, &QWidget::customContextMenuRequested, this,
            &TFormMain::ToolButtonChkUpdatesContextPopup);
    connect(ToolButtonHelp, &QWidget::customContextMenuRequested, this,
            &TFormMain::ToolButtonHelpContextPopup);
}

void TFormMain::PlaceOnScreen() {
    // The window gets a fixed starting size and is then centred in the primary screen's available
    // area. For example, a 1920×1040 area puts the top left near (566, 191). With no primary
    // screen, the window stays where Qt places it.
    resize(789, 659);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

bool TFormMain::event(QEvent* event) {
    // The status bar belongs to the clock: hints show as tool tips only.
    if (event->type() == QEvent::StatusTip) return true;
    return QMainWindow::event(event);
}

void TFormMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window. Only a show from the program itself reaches FormShow.
    if (!event->spontaneous()) FormShow();
}

void TFormMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // An ActivationChange arrives both on gaining and on losing activation; only gaining it raises
    // the window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

// The application's main window: closing it ends the program whatever other
// window is still open; the windows then go and the settings are saved.
void TFormMain::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    // Terminate is called only when the base class accepted the close and an application object
    // exists.
    if (event->isAccepted() && Application()) Application()->Terminate();
}

// The window owns the options store through this raw pointer; FormDestroy frees it.
void TFormMain::FormCreate() { AppOptions = new TOptions; }

void TFormMain::FormShow() {
    // Only the first showing does anything; every later call returns at once.
    if (!firstShow_) return;
    // Cleared whatever path the first showing takes, also when a step raises.
    struct ClearFlag {
        bool& flag;
        ~ClearFlag() { flag = false; }
    } clear{firstShow_};
    // When the program starts with any parameters, neither the tips nor the update check run.
    if (paramCount_ > 0) return;
    if (AppOptions->ShowTipsOnStartUp()) TipTimer->start();
    // The update check needs both the option to be on and the due date to have passed. It then
    // runs once, 15 s later.
    if (AppOptions->CheckUpdates() && UpdateCheckDue()) TimerCheckForUpdates->start();
}

bool TFormMain::UpdateCheckDue() const {
    // Dates are day counts. For example, a last check at 100.6 with a 7-day setting gives 107.6.
    // When today is 107.0 the check is not due; when today is 108.0 it is due.
    const TDateTime due = AppOptions->LastUpdateCheck() + AppOptions->CheckUpdatesDays();
    const TDateTime today = std::trunc(NowLocal());
    return due < today;
}

void TFormMain::FormActivate() { raise(); }

void TFormMain::FormDestroy() {
    // The pointer is taken and nulled in one step, so a second call finds nothing and returns.
    TOptions* options = std::exchange(AppOptions, nullptr);
    if (!options) return;
    try {
        delete options;  // saves every setting once more
    } catch (...) {
        // An error from saving is passed to the application's handler, so it does not leave the
        // destructor.
        if (Application()) Application()->HandleException(std::current_exception());
    }
}

void TFormMain::TimerStatusNowTimer() {
    // Both clocks are redrawn on each one-second tick.
    StatusPanel0->setText(QStringLiteral("UTC: %1  (local time: %2)")
                              .arg(DateTimeToStr(NowUTC()), DateTimeToStr(NowLocal())));
}

void TFormMain::TipTimerTimer() {
    // The timer is stopped before the dialog opens, so the tips show once; otherwise it would fire
    // again every 250 ms.
    TipTimer->stop();
    ActionTipsExecute();
}

void TFormMain::TimerCheckForUpdatesTimer() {
    TimerCheckForUpdates->stop();
    // The same stop-first step makes the automatic update check run once per start.
    ActionCheckForUpdates->Execute();
}

// Each opening starts a fresh Remote Administrator: no session, no client.
void TFormMain::ActionConfigTollmereExecute() {
    auto form = std::make_unique<TTollmereAdminForm>();
    form->ShowModal();
}

void TFormMain::ActionOptionsExecute() {
    // The dialog is refilled from the options each time it opens. Only OK writes the controls
    // back, so Cancel leaves every setting untouched.
    FormOptions->LoadFromOptions();
    if (FormOptions->ShowModal() == mrOk) FormOptions->StoreToOptions();
}

void TFormMain::ActionCheckForUpdatesExecute(QObject* /*sender*/) {
    // A fresh dialog is created on each call and deleted on return. OK then opens the login page
    // on the publisher's host over http.
    auto dialog = std::make_unique<TFormCheckForUpdates>(this);
    // The desktop's answer is not examined: it shows its own errors.
    if (dialog->ShowModal() == mrOk) ShellOpen("http://" + PublisherHost() + "/Clients/Login.asp");
}

// Whatever Execute returns becomes the setting for showing tips at start-up.
void TFormMain::ActionTipsExecute() { AppOptions->SetShowTipsOnStartUp(ALSTipDlg1->Execute()); }

void TFormMain::About1Click() { FormAbout->ShowModal(); }

void TFormMain::ActionHelpExecute() {
    // The topic is set first, then the contents are opened.
    Application()->HelpContext(kHelpTopicMain);
    Application()->HelpContents();
}

// The same topic with the contents pane (not the index), as Help shows it.
void TFormMain::ActionHelpIndexExecute() { ActionHelpExecute(); }

// Ends the program the same way closing the window does.
void TFormMain::Exit2Click() { Application()->Terminate(); }

bool TFormMain::CheckServiceURL(const QString& url) {
    const QString expected = QString::fromLatin1(kServiceURLTail);
    // Any URL that contains the expected text passes at once, even with more text after it. Any
    // other URL needs the user to confirm it.
    if (url.contains(expected, Qt::CaseInsensitive)) return true;
    const QString text =
        QStringLiteral("The Tollmere Server URL provided (%1) does not appear to be a valid URL "
                       "to the Tollmere Server Web-Service interface.")
            .arg(url) +
        QStringLiteral("\n\nA correct Tollmere Server web-service interface URL will probably end "
                       "in \"") +
        expected + QStringLiteral("\".") +
        QStringLiteral("\nClick \"Yes\" to try the provided URL anyway or \"No\" to cancel and "
                       "edit the URL.");
    // Only Yes accepts the URL; No or closing the dialog returns false, so the caller does not
    // connect.
    return MessageDlg(text, mtWarning, {mbYes, mbNo}, 0) == mrYes;
}

void TFormMain::PrepareHelpPopup(HH_POPUP& popup, int stringId, QWidget* control) {
    const QPoint topCentre(control->x() + control->width() / 2, control->y());
    const QWidget* parent = control->parentWidget();
    // Every field is reset first, so unset fields are zero. The -1 colours and margins leave them
    // to the help system's defaults.
    popup = HH_POPUP{};
    popup.cbStruct = 52;
    popup.hinst = static_cast<quintptr>(effectiveWinId());
    // The pop-up text comes from the string resource stringId.
    popup.pszText = LoadStr(stringId);
    popup.pt = parent ? parent->mapToGlobal(topCentre) : topCentre;
    popup.clrForeground = -1;
    popup.clrBackground = -1;
    popup.rcMargins.setCoords(-1, -1, -1, -1);
}

void TFormMain::ShowContextHelp(int stringId, QWidget* control) {
    HH_POPUP popup;
    PrepareHelpPopup(popup, stringId, control);
    // No help file is named: the pop-up shows the text held in popup.
    HtmlHelp(QString(), HH_DISPLAY_TEXT_POPUP, 0, &popup);
}

// Each tool button shows its own string resource, above its top centre.
void TFormMain::ToolButtonTollmereAdminContextPopup() {
    ShowContextHelp(kPopupRemoteAdmin, ToolButtonTollmereAdmin);
}

void TFormMain::ToolButtonOptionsContextPopup() { ShowContextHelp(kPopupOptions, ToolButtonOptions); }

void TFormMain::ToolButtonChkUpdatesContextPopup() {
    ShowContextHelp(kPopupCheckForUpdates, ToolButtonChkUpdates);
}

void TFormMain::ToolButtonHelpContextPopup() { ShowContextHelp(kPopupHelp, ToolButtonHelp); }

}  // namespace varnholt
