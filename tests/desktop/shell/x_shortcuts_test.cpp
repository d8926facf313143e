// The shortcuts of the main window and its dialogs under a real X server with
// a window manager: real key events, in every state the focus can be in (at
// start, after a menu opened with the mouse was dismissed, on each control,
// after a dialog closed), each shortcut fires its action exactly once.
#include "action.h"
#include "application.h"
#include "form_about.h"
#include "form_check_for_updates.h"
#include "form_main.h"
#include "form_options.h"
#include "main_window_fixture.h"
#include "options.h"
#include "recording_help_viewer.h"
#include "scripted_dialogs.h"
#include "x_tools.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

using namespace platform::forms;
using namespace varnholt;

namespace {

constexpr int kWaitMs = 10000;  // generous: the machine may be busy

const char* const kHelpFile = "Help/Wardenfell_HELP.qhc";

// Qt's warnings while a test runs, such as "QAction::event: Ambiguous
// shortcut overload: F1".
class QtWarnings {
public:
    QtWarnings() { previous_ = qInstallMessageHandler(&QtWarnings::Record); }
    ~QtWarnings() { qInstallMessageHandler(previous_); }
    QtWarnings(const QtWarnings&) = delete;
    QtWarnings& operator=(const QtWarnings&) = delete;

    static QStringList& Seen() {
        static QStringList seen;
        return seen;
    }

private:
    static void Record(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg) Seen() << text;
    }
    QtMessageHandler previous_;
};

QString HelpTopic(int topic) { return QString("topic %1 %2").arg(kHelpFile).arg(topic); }

// Presses Escape in the next modal dialog as soon as the window system has
// given it the focus, so that it closes as the operator closes it.
void EscapeNextDialog() {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isActiveWindow()) return;
        timer->stop();
        timer->deleteLater();
        EscapeFrom(*modal);
    });
    timer->start();
}

class XShortcuts : public ::testing::Test {
public:  // the tables below reach the fixture
    ScriptedDialogs dialogs;
    RecordingHelpViewer help;
    QtWarnings warnings;
    std::optional<MainWindowFixture> windows;
    std::map<QString, int> shown;  // modal showings, by the form's object name

    void SetUp() override {
        Application()->SetHelpFile(kHelpFile);
        QtWarnings::Seen().clear();
        windows.emplace(MainWindowFixture::kWithDialogs);
        CountModalShowings();
        FormMain->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FormMain, kWaitMs));
    }
    void TearDown() override {
        SetModalAnswer(nullptr);
        windows.reset();
    }

    // A dialog the actions open counts as shown and closes at once.
    void CountModalShowings() {
        SetModalAnswer([this](TForm& form) { ++shown[form.objectName()]; });
    }

    QMenu* Menu(const char* name) { return FormMain->findChild<QMenu*>(name); }

    // Opens a menu of the menu bar with a click on its title, then leaves it
    // with Escape, as an operator who changed their mind does.
    void OpenAndDismissWithMouse(const char* menuName) {
        QMenu* menu = Menu(menuName);
        ASSERT_NE(menu, nullptr) << menuName;
        QMenuBar* bar = FormMain->menuBar();
        XClick(bar->mapToGlobal(bar->actionGeometry(menu->menuAction()).center()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, kWaitMs)) << menuName;
        if (!qEnvironmentVariableIsEmpty("VARNHOLT_X_SCREENSHOTS")) {
            QTest::qWait(200);  // for the screenshot only: the menu painted
            SaveScreenshot(QString("main_window_%1_open").arg(menuName));
        }
        XKey("Escape");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, kWaitMs)) << menuName;
    }

    // Opens the dialog with its action, really modal, and closes it with Escape.
    void OpenAndEscape(const char* actionName) {
        SetModalAnswer(nullptr);
        EscapeNextDialog();
        FormMain->findChild<QAction*>(actionName)->trigger();
        CountModalShowings();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FormMain, kWaitMs));
    }

    void Focus(const char* name) {
        auto* control = FormMain->findChild<QWidget*>(name);
        ASSERT_NE(control, nullptr) << name;
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return control->hasFocus(); }, kWaitMs)) << name;
    }
};

struct FocusState {
    const char* name;
    std::function<void(XShortcuts&)> enter;
};

struct Shortcut {
    const char* keys;
    // How many times the shortcut's action ran.
    std::function<int(XShortcuts&)> firings;
};

}  // namespace

TEST_F(XShortcuts, EachShortcutOfTheMainWindowFiresOnceInEveryFocusState) {
    const FocusState states[] = {
        {"at start", [](XShortcuts&) {}},
        {"after the Help menu was dismissed", [](XShortcuts& t) { t.OpenAndDismissWithMouse("Help1"); }},
        {"after the Tools menu was dismissed", [](XShortcuts& t) { t.OpenAndDismissWithMouse("Tools1"); }},
        {"after the File menu was dismissed", [](XShortcuts& t) { t.OpenAndDismissWithMouse("File2"); }},
        {"after the Tollmere menu was dismissed",
         [](XShortcuts& t) { t.OpenAndDismissWithMouse("Tollmere1"); }},
        {"on the Help tool button", [](XShortcuts& t) { t.Focus("ToolButtonHelp"); }},
        {"on the Options tool button", [](XShortcuts& t) { t.Focus("ToolButtonOptions"); }},
        {"in the MDI area", [](XShortcuts& t) { t.Focus("MdiArea"); }},
        {"after the About box closed", [](XShortcuts& t) { t.OpenAndEscape("About1"); }},
        {"after the options dialog closed", [](XShortcuts& t) { t.OpenAndEscape("ActionOptions"); }},
    };
    const Shortcut shortcuts[] = {
        {"F1", [](XShortcuts& t) { return int(t.help.calls.count(HelpTopic(3608))); }},
        {"ctrl+p", [](XShortcuts& t) { return t.shown["FormOptions"]; }},
        {"ctrl+u", [](XShortcuts& t) { return t.shown["FormCheckForUpdates"]; }},
    };
    for (const FocusState& state : states) {
        for (const Shortcut& shortcut : shortcuts) {
            SCOPED_TRACE(std::string(state.name) + ", " + shortcut.keys);
            TearDown();
            SetUp();
            state.enter(*this);
            help.calls.clear();
            shown.clear();
            XKey(shortcut.keys);
            EXPECT_TRUE(QTest::qWaitFor([&] { return shortcut.firings(*this) > 0; }, kWaitMs));
            QCoreApplication::processEvents();
            EXPECT_EQ(shortcut.firings(*this), 1);
            EXPECT_EQ(QtWarnings::Seen().filter("Ambiguous"), QStringList());
        }
    }
}

TEST_F(XShortcuts, MenuItemsShowTheShortcutOfTheirAction) {
    OpenAndDismissWithMouse("Tools1");
    struct Case {
        const char* item;
        QString caption;  // as the menu draws it: the shortcut after a tab
    };
    const Case cases[] = {
        {"CheckForUpdates1", "Check For &Updates...\tCtrl+U"},
        {"Options12", "O&ptions...\tCtrl+P"},
        {"HelpOnTopic", "&Help...\tF1"},
        {"Index1", "Help &Index"},
        {"Tips1", "Tips..."},
    };
    for (const Case& c : cases) {
        auto* item = FormMain->findChild<QAction*>(c.item);
        ASSERT_NE(item, nullptr) << c.item;
        EXPECT_EQ(item->text(), c.caption) << c.item;
        EXPECT_TRUE(item->shortcut().isEmpty()) << c.item << ": the action holds the one shortcut";
    }
    OpenAndDismissWithMouse("Help1");
}

TEST_F(XShortcuts, F1InTheOptionsDialogOpensThePageTopicOnceWhereverTheFocusIs) {
    struct Case {
        int page;
        const char* control;
        int topic;
    };
    const Case cases[] = {
        {0, "CheckBoxShowTipsOnStartUp", 4026}, {0, "Button1", 4026},
        {1, "ComboBoxUpdateFreq", 3517},        {1, "ButtonCheckNow", 3517},
        {2, "lbTollmereURLs", 3681},            {2, "cbRememberZKLogIn", 3681},
        {3, "cbUseProxy", 3941},                {3, "lePSPort", 3941},
        {3, "Button3", 3941},
    };
    AppOptions->SetUseProxy(true);
    FormOptions->LoadFromOptions();
    FormOptions->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FormOptions, kWaitMs));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        FormOptions->findChild<QTabWidget*>("PageControlOpt")->setCurrentIndex(c.page);
        auto* control = FormOptions->findChild<QWidget*>(c.control);
        ASSERT_TRUE(PressF1On(control, help, QString("options_page%1_%2").arg(c.page).arg(c.control)));
        EXPECT_EQ(help.calls, QStringList{HelpTopic(c.topic)});
    }
    EXPECT_EQ(QtWarnings::Seen().filter("Ambiguous"), QStringList());
}

TEST_F(XShortcuts, F1InTheUpdateCheckOpensItsTopicOnce) {
    TFormCheckForUpdates check(FormMain);
    check.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&check, kWaitMs));
    for (const char* name : {"ButtonOK", "ButtonCancel", "ButtonHelp"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(PressF1On(check.findChild<QWidget*>(name), help));
        EXPECT_EQ(help.calls, QStringList{HelpTopic(3501)});
    }
    SaveScreenshot("update_check");
    check.hide();
}
