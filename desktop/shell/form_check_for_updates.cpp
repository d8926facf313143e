/*
 * Runs the update check dialog. Showing it centres it and starts the animation and a one-second
 * timer. The timer's first tick builds a query from the program's file version, sends it through
 * IdHTTP1 with the proxy from AppOptions, and shows the result. A 200 answer stamps today's date
 * into AppOptions before the body is parsed. buttonOKResult_ starts as mrCancel and becomes mrOk
 * only when the body parses as false, so OK returns mrOk only when an update is offered. Any error
 * during the check becomes the failure message.
 */
#include "form_check_for_updates.h"

#include "action.h"
#include "animate.h"
#include "application.h"
#include "datetime.h"
#include "form_position.h"
#include "line_break_label.h"
#include "named.h"
#include "options.h"
#include "publisher.h"
#include "str_to_bool.h"
#include "update_check_clip.h"
#include "version_info.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <charconv>
#include <cmath>

using namespace platform::dialogs;
using namespace platform::forms;
using namespace platform::animate;
using namespace platform::datetime;
using namespace platform::sysutils;
using namespace platform::versioninfo;

namespace varnholt {

namespace {

const char* kChecking = "Checking for updates now, please wait...";
const char* kCurrent = "You are using the most current version.\n\rNo updates are available.";
const char* kUpdateAvailable =
    "An update is available!\n\rClick OK to Login to the Wardenfell web-site and download the update.";
const char* kFailed = "Check for updates failed.\n\rCheck your internet connection and try again.";
// The help context number passed to the application's help by F1 or the Help button.
const int kHelpTopic = 3501;

// The hourglass for as long as the object lives, whatever way the scope ends.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// A decimal whole number with an optional sign, or 0.
int WholeNumberOrZero(const QString& text) {
    std::string digits = text.toStdString();
    const char* first = digits.data();
    if (!digits.empty() && digits[0] == '+') ++first;
    int value = 0;
    auto [end, error] = std::from_chars(first, digits.data() + digits.size(), value);
    // For example, "+12" gives 12 and "-3" gives -3. "12a", "", "+" and a number too big for int
    // all give 0, because parsing must succeed and must consume the whole text.
    return error == std::errc() && end == digits.data() + digits.size() && first != end ? value : 0;
}

// The part of rest before its first dot, which is removed with the dot; all
// of rest stays when it has no dot, and the part is then empty.
QString TakePart(QString& rest) {
    qsizetype dot = rest.indexOf('.');
    if (dot < 0) return QString();
    QString part = rest.left(dot);
    rest.remove(0, dot + 1);
    return part;
}

// std::floor drops the time of day, so the stored check time is the start of today.
TDateTime Today() { return std::floor(NowLocal()); }

}  // namespace

TFormCheckForUpdates::TFormCheckForUpdates(QWidget* owner) : TForm(owner) {
    setObjectName("FormCheckForUpdates");
    setWindowTitle("Checking For Updates");
    // The request headers are set once here; ApplyProxySettings later adds only the proxy fields.
    IdHTTP1.Request.Accept = "text/html, */*";
    IdHTTP1.Request.UserAgent = "Mozilla/3.0 (compatible; Indy Library)";
    CreateComponents();
    LayOut();
    Wire();
}

void TFormCheckForUpdates::CreateComponents() {
    LabelStatus = Named<TLineBreakLabel>("LabelStatus", kChecking, this);
    LabelStatus->setFixedSize(249, 49);
    LabelStatus->setWordWrap(true);
    LabelStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ButtonOK = Named<QPushButton>("ButtonOK", "&OK", this);
    ButtonCancel = Named<QPushButton>("ButtonCancel", "&Cancel", this);
    ButtonHelp = Named<QPushButton>("ButtonHelp", "&Help...", this);
    Animate1 = new TAnimate(this);
    Animate1->setObjectName("Animate1");
    Animate1->SetStopFrame(29);
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1000);
    VersionInfo1 = new TVersionInfo(this);
    VersionInfo1->setObjectName("VersionInfo1");
    actHelp = new TAction("actHelp", "&Help...", this);
    actHelp->setShortcut(Qt::Key_F1);
    // Adding the action to the form makes F1 work wherever the focus is in the dialog.
    addAction(actHelp);
    // Until an update is found, OK closes the dialog with the same result as Cancel.
    buttonOKResult_ = mrCancel;
}

void TFormCheckForUpdates::LayOut() {
    auto* panel = new QFrame(this);
    panel->setObjectName("Panel1");
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(8, 8, 8, 8);
    panelLayout->addWidget(LabelStatus);
    auto* top = new QHBoxLayout;
    top->addWidget(Animate1, 0, Qt::AlignTop);
    top->addWidget(panel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ButtonOK, ButtonCancel, ButtonHelp}) buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(top);
    layout->addLayout(buttons);
    ButtonOK->setDefault(true);
}

void TFormCheckForUpdates::Wire() {
    connect(Timer1, &QTimer::timeout, this, &TFormCheckForUpdates::Timer1Timer);
    connect(actHelp, &QAction::triggered, this, &TFormCheckForUpdates::actHelpExecute);
    connect(ButtonOK, &QPushButton::clicked, this, &TFormCheckForUpdates::ButtonOKClick);
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    BindButton(ButtonHelp, actHelp);
}

void TFormCheckForUpdates::showEvent(QShowEvent* event) {
    TForm::showEvent(event);
    if (event->spontaneous()) return;
    CentreOnScreen(*this);
    FormShow();
}

void TFormCheckForUpdates::hideEvent(QHideEvent* event) {
    // A dialog closed before the timer fires sends no request.
    Timer1->stop();
    TForm::hideEvent(event);
}

void TFormCheckForUpdates::FormShow() {
    Animate1->SetClip(UpdateCheckClip());
    Animate1->SetActive(true);
    Timer1->start();
}

void TFormCheckForUpdates::Timer1Timer() {
    WaitCursor hourglass;
    try {
        // Stopping the timer first makes the check run once per showing, even though the timer
        // repeats every second.
        Timer1->stop();
        Check();
    } catch (const std::exception& error) {
        ShowStatus(kFailed);
        // The error text goes into the tooltip after ShowStatus, because ShowStatus clears the
        // tooltip.
        LabelStatus->setToolTip(QString::fromStdString(error.what()));
    } catch (...) {
        ShowStatus(kFailed);
    }
}

void TFormCheckForUpdates::Check() {
    QString address = "http://" + PublisherHost() + "/download/updverchk.asp?" + GetVersionQuery();
    ApplyProxySettings();
    std::string body = IdHTTP1.Get(address.toStdString());
    Animate1->SetActive(false);
    // A status other than 200 shows the failure text without saving a check date.
    if (!RequestSucceeded()) {
        ShowStatus(kFailed);
        return;
    }
    // Saved before the body is read: an answer that is no boolean still counts as a check.
    AppOptions->SetLastUpdateCheck(Today());
    std::optional<bool> current =
        TryStrToBool(body, QLocale::system().decimalPoint().toStdString());
    // Only the first 80 characters of the body go into the message. Timer1Timer turns the
    // exception into the failure text and shows the message as a tooltip.
    if (!current) throw Exception("The answer \"" + body.substr(0, 80) + "\" is not a boolean");
    ShowStatus(*current ? kCurrent : kUpdateAvailable);
    if (!*current) buttonOKResult_ = mrOk;
}

void TFormCheckForUpdates::ApplyProxySettings() {
    // A missing settings object is raised as an error, which Timer1Timer shows as a failed check.
    if (!AppOptions) throw Exception("The program's settings are not loaded");
    // Without UseProxy the client's proxy fields are left as they are; the credentials are set
    // only when UseProxyAuth is also on.
    if (!AppOptions->UseProxy()) return;
    IdHTTP1.Request.ProxyServer = AppOptions->ProxyName().toStdString();
    IdHTTP1.Request.ProxyPort = AppOptions->ProxyPort();
    if (!AppOptions->UseProxyAuth()) return;
    IdHTTP1.Request.ProxyUsername = AppOptions->ProxyUserName().toStdString();
    IdHTTP1.Request.ProxyPassword = AppOptions->ProxyPassword().toStdString();
}

void TFormCheckForUpdates::ShowStatus(const QString& text) {
    LabelStatus->setText(text);
    LabelStatus->setToolTip(QString());
}

QString TFormCheckForUpdates::GetVersionQuery() {
    VersionInfo1->SetFileName(QCoreApplication::applicationFilePath());
    return VersionQuery(VersionInfo1->FileVersion());
}

QString TFormCheckForUpdates::VersionQuery(const QString& fileVersion) {
    QString rest = fileVersion;
    int numbers[4];
    for (int i = 0; i < 3; ++i) numbers[i] = WholeNumberOrZero(TakePart(rest));
    numbers[3] = WholeNumberOrZero(rest);
    return QString::asprintf("vermaj=%d&vermin=%d&vermo=%d&verday=%d", numbers[0], numbers[1],
                             numbers[2], numbers[3]);
}

void TFormCheckForUpdates::actHelpExecute() {
    // Without an application object, F1 and Help do nothing.
    if (TApplication* application = Application()) application->HelpContext(kHelpTopic);
}

void TFormCheckForUpdates::ButtonOKClick() { SetModalResult(buttonOKResult_); }

}  // namespace varnholt
