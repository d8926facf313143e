// The main window: the start-up timers against a set clock, the server-address
// check, help and context-help pop-ups, the status-bar clock, Exit.
#include "application.h"
#include "datetime.h"
#include "form_main.h"
#include "options.h"
#include "private_settings.h"
#include "recording_help_viewer.h"
#include "scripted_dialogs.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using namespace platform::datetime;
using namespace platform::dialogs;
using namespace platform::forms;
using namespace platform::help;
using namespace varnholt;

namespace {

// 2026-06-15 09:30 UTC; the tests run in UTC unless they name another zone.
const TDateTime kNow = EncodeDateTime({2026, 6, 15, 9, 30, 0, 0});
// Midnight of the fixed day. Case offsets are whole days from it, and a fraction adds a time of
// day, so +0.99 is late that day.
const TDateTime kToday = EncodeDateTime({2026, 6, 15});

template <typename T>
T* Child(QObject& form, const char* name) {
    // A missing child is recorded as a non-fatal failure naming the object, and the test goes on
    // with the result.
    T* child = form.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

class MainWindow : public ::testing::Test {
protected:
    PrivateSettings settings;

    // Started with a parameter unless the test says otherwise, so that a
    // showing starts neither the tips nor the update check.
    std::unique_ptr<TFormMain> NewForm(int paramCount = 1) {
        auto form = std::make_unique<TFormMain>();
        // Replaces the real command-line count, which decides whether the first showing may start
        // anything.
        form->SetParamCount(paramCount);
        return form;
    }
};

TEST_F(MainWindow, FirstShowingStartsTheTimersWhoseConditionsHold) {
    struct Case {
        const char* name;
        bool tips, check;
        int days;
        TDateTime lastCheck;
        int params;
        bool tipTimer, checkTimer;
    } cases[] = {
        {"first run with the defaults", true, true, 7, EncodeDateTime({2000, 1, 1}), 0, true, true},
        {"due equals today", true, true, 7, kToday - 7, 0, true, false},
        {"one day past due", true, true, 7, kToday - 8, 0, true, true},
        {"past due late in the day", true, true, 7, kToday - 8 + 0.99, 0, true, true},
        {"checked yesterday, daily", true, true, 1, kToday - 1, 0, true, false},
        {"checked later today than due", true, true, 0, kToday + 0.2, 0, true, false},
        {"checks switched off", true, false, 7, EncodeDateTime({2000, 1, 1}), 0, true, false},
        {"tips switched off", false, true, 7, kToday - 30, 0, false, true},
        {"a command-line parameter", true, true, 7, EncodeDateTime({2000, 1, 1}), 1, false, false},
    };
    SetTestClock(kNow);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = NewForm(c.params);
        // The options are set after construction but before show, because the decision is made
        // when the window is first shown.
        AppOptions->SetShowTipsOnStartUp(c.tips);
        AppOptions->SetCheckUpdates(c.check);
        AppOptions->SetCheckUpdatesDays(c.days);
        AppOptions->SetLastUpdateCheck(c.lastCheck);
        form->show();
        EXPECT_EQ(Child<QTimer>(*form, "TipTimer")->isActive(), c.tipTimer);
        EXPECT_EQ(Child<QTimer>(*form, "TimerCheckForUpdates")->isActive(), c.checkTimer);
    }
}

// A settings file in the registry editor's other export forms governs the
// start as the program's own does, and the window's final save keeps its form.
TEST_F(MainWindow, SettingsInTheEditorsOtherFormsGovernTheStart) {
    // Both options are switched off, so neither timer may start. The header line and the encoding
    // vary per case.
    const QString section = "\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wardenfell\\Harlmoor\\Options]\r\n"
                            "\"ShowTips\"=dword:00000000\r\n\"CheckUpdates\"=dword:00000000\r\n";
    struct Case {
        QString text;
        QStringConverter::Encoding encoding;
    } cases[] = {
        {"REGEDIT4" + section, QStringConverter::Latin1},
        {"Windows Registry Editor Version 5.00" + section, QStringConverter::Utf16LE},
    };
    SetTestClock(kNow);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QStringEncoder encode(c.encoding, QStringConverter::Flag::WriteBom);
        const QByteArray before = encode(c.text);
        QFile file(QDir(settings.Folder()).filePath("current_user.reg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(before);
        file.close();
        ScriptedDialogs dialogs;
        auto form = NewForm(0);
        form->show();
        EXPECT_FALSE(Child<QTimer>(*form, "TipTimer")->isActive());
        EXPECT_FALSE(Child<QTimer>(*form, "TimerCheckForUpdates")->isActive());
        form.reset();  // saves every setting
        // The streamed message is only evaluated on failure, when there is at least one message.
        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text.toStdString();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        file.close();
        // The save must keep the original bytes, including the header and any BOM, and add its
        // values after them.
        EXPECT_TRUE(saved.startsWith(before));
        const QString text = QStringDecoder(c.encoding)(saved);
        // Decoding with the case's encoding and finding a CRLF-ended dword line shows that the
        // added values use the file's own form.
        EXPECT_TRUE(text.contains("\r\n\"ProxyPort\"=dword:00000050\r\n")) << text.toStdString();
    }
}

TEST_F(MainWindow, TodayIsTheLocalDate) {
    // 23:30 UTC on the 14th is already the 15th two hours east of Greenwich.
    PrivateSettings east("<+02>-2");
    SetTestClock(EncodeDateTime({2026, 6, 14, 23, 30}));
    auto form = NewForm(0);
    AppOptions->SetCheckUpdatesDays(7);
    // At noon a week before the local day, the due date equals the UTC date, which would not start
    // the timer. It is one day before the local date, so the timer starts.
    AppOptions->SetLastUpdateCheck(EncodeDateTime({2026, 6, 7, 12, 0}));
    form->show();
    EXPECT_TRUE(Child<QTimer>(*form, "TimerCheckForUpdates")->isActive());
}

TEST_F(MainWindow, OnlyTheFirstShowingStartsAnything) {
    SetTestClock(kNow);
    for (int params : {0, 1}) {
        auto form = NewForm(params);
        AppOptions->SetLastUpdateCheck(EncodeDateTime({2000, 1, 1}));
        form->show();
        auto* tips = Child<QTimer>(*form, "TipTimer");
        auto* check = Child<QTimer>(*form, "TimerCheckForUpdates");
        tips->stop();
        check->stop();
        // Showing the window again, now with no parameter, must start nothing, whether or not the
        // first showing had one.
        form->hide();
        form->SetParamCount(0);
        form->show();
        EXPECT_FALSE(tips->isActive());
        EXPECT_FALSE(check->isActive());
    }
}

TEST_F(MainWindow, CheckServiceURLWarnsUnlessTheAddressNamesTheSoapInterface) {
    const QString wsdl = "http://server/tollmere.dll/wsdl/ITollmereService";
    struct Case {
        QString url;
        std::optional<int> answer;  // none: no box expected
        // A URL containing the SOAP interface path, matched without regard to case and even with
        // more path or a query after it, passes silently. Any other URL, the empty one included,
        // asks Yes or No, and the answer becomes the result.
        bool result;
    } cases[] = {
        {"http://server/tollmere.dll/soap/ITollmereService", std::nullopt, true},
        {"HTTPS://SERVER/TOLLMERE.DLL/SOAP/itollmereservice", std::nullopt, true},
        {"http://server/tollmere.dll/soap/ITollmereService/more?x=1", std::nullopt, true},
        {wsdl, mrYes, true},
        {wsdl, mrNo, false},
        {"", mrNo, false},
        {"", mrYes, true},
    };
    auto form = NewForm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        ScriptedDialogs dialogs;
        // The answer is queued before the call, so the box reads it while CheckServiceURL runs.
        if (c.answer) dialogs.messageAnswers.push_back(*c.answer);
        EXPECT_EQ(form->CheckServiceURL(c.url), c.result);
        ASSERT_EQ(dialogs.messages.size(), c.answer ? 1u : 0u);
        if (!c.answer) continue;
        const MessageBoxRequest& box = dialogs.messages[0];
        EXPECT_EQ(box.type, mtWarning);
        EXPECT_EQ(box.buttons, (TMsgDlgButtons{mbYes, mbNo}));
        EXPECT_EQ(box.helpContext, 0);
        EXPECT_EQ(box.text,
                  "The Tollmere Server URL provided (" + c.url +
                      ") does not appear to be a valid URL to the Tollmere Server Web-Service "
                      "interface.\n\nA correct Tollmere Server web-service interface URL will "
                      "probably end in \"tollmere.dll/soap/ITollmereService\".\nClick \"Yes\" to "
                      "try the provided URL anyway or \"No\" to cancel and edit the URL.");
    }
}

TEST_F(MainWindow, PopupSitsOverTheTopCentreOfAnOddWidthControl) {
    auto form = NewForm();
    QWidget parent;
    parent.move(100, 80);
    auto* control = new QWidget(&parent);
    // The popup point is the top centre of the control: x = 10 + 39 / 2 = 29 with integer
    // division, and y = 5, mapped from the parent to global coordinates.
    control->setGeometry(10, 5, 39, 20);
    parent.show();

    HH_POPUP popup;
    popup.idString = 77;
    popup.pszFont = "left over";
    // The call sets every field again: the id is cleared, the font is emptied, and the colours and
    // margins become -1, whatever they held before.
    form->PrepareHelpPopup(popup, 1701, control);
    EXPECT_EQ(popup.pt, parent.mapToGlobal(QPoint(29, 5)));
    EXPECT_EQ(popup.cbStruct, 52);
    EXPECT_EQ(popup.idString, 0u);
    EXPECT_EQ(popup.pszText, "Help Button.\nClick this button to get help.");
    EXPECT_EQ(popup.clrForeground, -1);
    EXPECT_EQ(popup.clrBackground, -1);
    EXPECT_EQ(popup.rcMargins.left(), -1);
    EXPECT_EQ(popup.rcMargins.top(), -1);
    EXPECT_EQ(popup.rcMargins.right(), -1);
    EXPECT_EQ(popup.rcMargins.bottom(), -1);
    EXPECT_TRUE(popup.pszFont.isEmpty());

    // A context with no help text leaves the text empty.
    form->PrepareHelpPopup(popup, 4242, control);
    EXPECT_TRUE(popup.pszText.isEmpty());
}

TEST_F(MainWindow, EachToolButtonShowsItsOwnContextHelp) {
    struct Case {
        const char* button;
        void (TFormMain::*handler)();
        QString text;
    } cases[] = {
        {"ToolButtonHelp", &TFormMain::ToolButtonHelpContextPopup,
         "Help Button.\nClick this button to get help."},
        {"ToolButtonOptions", &TFormMain::ToolButtonOptionsContextPopup,
         "Options Button.\nClick this button to open the options dialog that allow to configure "
         "the Varnholt."},
        {"ToolButtonChkUpdates", &TFormMain::ToolButtonChkUpdatesContextPopup,
         "Check for Updates Button. \nClick this button to check for updates to the Wardenfell."},
        {"ToolButtonTollmereAdmin", &TFormMain::ToolButtonTollmereAdminContextPopup,
         "Tollmere Remote Administrator Button. \nClick this button to open the Tollmere Remote "
         "Adminsitrator to manage your Tollmere database"},
    };
    auto form = NewForm();
    form->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Each case expects exactly one popup, so a new viewer is made for every handler.
        RecordingHelpViewer viewer;
        ((*form).*c.handler)();
        auto* button = Child<QToolButton>(*form, c.button);
        ASSERT_EQ(viewer.popups.size(), 1u);
        EXPECT_EQ(viewer.popups[0].pszText, c.text);
        EXPECT_EQ(viewer.popups[0].pt,
                  button->mapToGlobal(QPoint(button->width() / 2, 0)));
    }
}

TEST_F(MainWindow, RightClickOnTheHelpButtonShowsItsPopup) {
    auto form = NewForm();
    form->show();
    RecordingHelpViewer viewer;
    auto* button = Child<QToolButton>(*form, "ToolButtonHelp");
    // A real context-menu event at the button must reach the same popup as the direct handler
    // call.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(button, &click);
    ASSERT_EQ(viewer.popups.size(), 1u);
    EXPECT_EQ(viewer.popups[0].pszText, "Help Button.\nClick this button to get help.");
}

TEST_F(MainWindow, HelpAndHelpIndexOpenTheMainTopicWithTheContents) {
    auto form = NewForm();
    form->show();
    // The window must be active so that the F1 key reaches it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    Application()->SetHelpFile("Help/Wardenfell_HELP.qhc");
    const std::function<void()> ways[] = {
        [&] { Child<QAction>(*form, "HelpOnTopic")->trigger(); },
        [&] { Child<QAction>(*form, "Index1")->trigger(); },
        [&] { QTest::mouseClick(Child<QToolButton>(*form, "ToolButtonHelp"), Qt::LeftButton); },
        [&] { QTest::keyClick(form.get(), Qt::Key_F1); },
    };
    for (const auto& open : ways) {
        RecordingHelpViewer viewer;
        // Starting from the temp folder shows that opening help switches the working directory to
        // the application folder.
        QDir::setCurrent(QDir::tempPath());
        open();
        // Each way opens the main topic for the help file first, then the contents.
        EXPECT_EQ(viewer.calls, (QStringList{"topic Help/Wardenfell_HELP.qhc 3608",
                                             "contents Help/Wardenfell_HELP.qhc"}));
        EXPECT_EQ(QDir::current(), QDir(QCoreApplication::applicationDirPath()));
    }
}

TEST_F(MainWindow, ClockShowsUtcAndLocalTimeInTheUsersFormats) {
    PrivateSettings east("<+02>-2");
    SetTestClock(EncodeDateTime({2026, 3, 5, 14, 7, 9, 400}));
    struct Case {
        QLocale locale;
        QString text;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates),
         "UTC: 3/5/26 2:07:09 PM  (local time: 3/5/26 4:07:09 PM)"},
        {QLocale(QLocale::German, QLocale::Germany),
         "UTC: 05.03.26 14:07:09  (local time: 05.03.26 16:07:09)"},
    };
    for (const Case& c : cases) {
        // The locale is set before the form is made, and the clock text uses the default locale's
        // formats.
        QLocale::setDefault(c.locale);
        auto form = NewForm();
        auto* panel = Child<QLabel>(*form, "StatusPanel0");
        EXPECT_TRUE(panel->text().isEmpty());
        // The panel is empty at construction and is filled by the clock timer, which the test
        // waits up to five seconds for.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->text().isEmpty(); }, 5000));
        EXPECT_EQ(panel->text(), c.text);
        EXPECT_TRUE(Child<QLabel>(*form, "StatusPanel1")->text().isEmpty());
    }
    QLocale::setDefault(QLocale::system());
}

TEST_F(MainWindow, ExitEndsTheProgramAndTheWindowSavesTheSettings) {
    auto form = NewForm();
    // Inside a batch the setter keeps the change in memory: only the final save stores it.
    AppOptions->FUpdating = true;
    AppOptions->SetCheckUpdatesDays(12);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Posting the key press through the event loop makes it arrive after exec has started, so Exit
    // ends a running loop; an exit request made before exec starts would be lost.
    QTimer::singleShot(0, form.get(),
                       [&] { QTest::keyClick(form.get(), Qt::Key_X, Qt::ControlModifier | Qt::AltModifier); });
    QTimer guard;  // a loop that Exit fails to end still ends, and the test fails
    bool timedOut = false;
    // Exit code 1 and timedOut separate a loop ended by the guard from one ended by Exit with 0.
    QObject::connect(&guard, &QTimer::timeout, [&] { timedOut = true; QCoreApplication::exit(1); });
    guard.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
    form.reset();
    // Destroying the window clears the global options, so the setting below is read back from
    // storage by a new TOptions.
    EXPECT_EQ(AppOptions, nullptr);

    TOptions reread;
    EXPECT_EQ(reread.CheckUpdatesDays(), 12);
}

TEST_F(MainWindow, AFailedFinalSaveIsShownAndTheWindowStillGoes) {
    auto form = NewForm();
    QFile damaged(QDir(settings.Folder()).filePath("current_user.reg"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Text without a registry header, so the final save fails.
    damaged.write("not a registry file\r\n");
    damaged.close();
    ScriptedDialogs dialogs;
    // Destroying the window must still clear the global options and report one error box whose
    // text names the file.
    form.reset();
    EXPECT_EQ(AppOptions, nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, "Varnholt");
    EXPECT_EQ(dialogs.messages[0].type, mtError);
    EXPECT_TRUE(dialogs.messages[0].text.contains(damaged.fileName())) << dialogs.messages[0].text.toStdString();
}

TEST_F(MainWindow, ComponentsCarryTheirDesignerNames) {
    auto form = NewForm();
    EXPECT_EQ(form->objectName(), "FormMain");
    EXPECT_EQ(form->windowTitle(), "Varnholt");
    EXPECT_NE(qobject_cast<QMdiArea*>(form->centralWidget()), nullptr);
    for (const char* name : {"ActionConfigTollmere", "ActionOptions", "ActionCheckForUpdates",
                             "ActionHelp", "ActionHelpIndex", "ActionTips", "Exit2",
                             "CheckForUpdates1", "Options12", "ConfigureTollmere1", "HelpOnTopic",
                             "Index1", "Tips1", "About1"})
        Child<QAction>(*form, name);
    for (const char* name : {"File2", "Tools1", "Tollmere1", "Help1"}) Child<QMenu>(*form, name);
    for (const char* name : {"TipTimer", "TimerStatusNow", "TimerCheckForUpdates"})
        Child<QTimer>(*form, name);
    Child<QMenuBar>(*form, "MainMenu1");
    Child<QStatusBar>(*form, "StatusBar1");
    auto* toolBar = Child<QToolBar>(*form, "ToolBar1");
    QStringList buttons;
    // Separators are recorded as "|", so the expected list fixes both the order of the buttons and
    // where the separators fall.
    for (QAction* item : toolBar->actions()) {
        QWidget* widget = toolBar->widgetForAction(item);
        buttons << (item->isSeparator() ? QString("|") : widget->objectName());
    }
    EXPECT_EQ(buttons, (QStringList{"ToolButtonTollmereAdmin", "|", "ToolButtonOptions",
                                    "ToolButtonChkUpdates", "|", "ToolButtonHelp"}));
    EXPECT_EQ(Child<QToolButton>(*form, "ToolButtonTollmereAdmin")->toolTip(),
              "Open the Tollmere Remote Administrator");
    EXPECT_EQ(Child<QToolButton>(*form, "ToolButtonChkUpdates")->toolTip(), "Check For Updates");
}

}  // namespace
