// The captions and borders of the shell's windows and boxes as the window
// system holds them for the window manager (_NET_WM_NAME and WM_NAME, the
// allowed actions, the frame), under a real X server: each shows its own
// caption, whole, and nothing more; each dialog a border without minimise or
// maximise box that the operator cannot resize.
#include "action.h"
#include "application.h"
#include "form_about.h"
#include "form_check_for_updates.h"
#include "form_main.h"
#include "form_options.h"
#include "message_dialogs.h"
#include "main_window_fixture.h"
#include "qt_help_viewer.h"
#include "x_dialog_border.h"
#include "x_tools.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>

using namespace platform::dialogs;
using namespace platform::forms;
using namespace platform::help;
using namespace varnholt;

namespace {

constexpr int kWaitMs = 10000;  // generous: the machine may be busy

// Reads the caption of a window the window manager has mapped, and saves a
// screenshot showing it.
XCaption ShownCaption(QWidget& window, const QString& screenshot) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, kWaitMs));
    SaveScreenshot(screenshot);
    return CaptionOf(window.winId());
}

// Runs open, which shows a modal window and returns once it closes; reads the
// caption of that window while it is up, checks that it shows a dialog border
// and its whole caption, then closes it with Escape.
XCaption CaptionOfModal(const std::function<void()>& open, const QString& screenshot) {
    XCaption caption;
    bool read = false;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isActiveWindow()) return;
        timer.stop();
        caption = ShownCaption(*modal, screenshot);
        ExpectDialogBorder(modal->winId(), qPrintable(screenshot));
        ExpectWholeCaption(modal->winId(), caption.netWmName, qPrintable(screenshot));
        read = true;
        EscapeFrom(*modal);
    });
    timer.start();
    open();
    EXPECT_TRUE(read) << screenshot.toStdString() << " never showed";
    return caption;
}

class XShellCaptions : public ::testing::Test {
protected:
    std::optional<MainWindowFixture> windows;

    void SetUp() override {
        SetDialogSeam(nullptr);  // the real boxes
        SetHelpViewer(nullptr);  // and the real help window
        Application()->SetHelpFile("Help/Wardenfell_HELP.qhc");
        windows.emplace(MainWindowFixture::kWithDialogs);
        FormMain->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FormMain, kWaitMs));
    }
};

void ExpectCaption(const XCaption& shown, const QString& caption, const char* window) {
    EXPECT_EQ(shown.netWmName, caption) << window << " (_NET_WM_NAME)";
    EXPECT_EQ(shown.wmName, caption) << window << " (WM_NAME)";
}

}  // namespace

TEST_F(XShellCaptions, EachWindowShowsItsWholeCaptionAndADialogBorder) {
    struct Case {
        const char* window;
        QString caption;
        std::function<void(XShellCaptions&)> open;  // returns once the window has closed
    };
    const auto action = [](const char* name) {
        return [name](XShellCaptions&) { FormMain->findChild<QAction*>(name)->trigger(); };
    };
    const Case cases[] = {
        {"options dialog", "Varnholt Options", action("ActionOptions")},
        {"About box", "About Varnholt", action("About1")},
        {"tip of the day", "Varnholt Tips", action("ActionTips")},
        {"update check", "Checking For Updates", action("ActionCheckForUpdates")},
        {"warning box", "Warning", [](XShellCaptions&) { MessageDlg("A warning.", mtWarning, {mbOK}); }},
        {"error box", "Error", [](XShellCaptions&) { MessageDlg("An error.", mtError, {mbOK}); }},
        {"information box", "Information",
         [](XShellCaptions&) { MessageDlg("A notice.", mtInformation, {mbOK}); }},
        {"confirmation box", "Confirm",
         [](XShellCaptions&) { MessageDlg("Sure?", mtConfirmation, {mbYes, mbCancel}); }},
        {"message", "Varnholt", [](XShellCaptions&) { ShowMessage("A message."); }},
        {"exception box", "Varnholt",
         [](XShellCaptions&) {
             Application()->HandleException(std::make_exception_ptr(std::runtime_error("Failed.")));
         }},
        {"input box", "New Tollmere Server URL",
         [](XShellCaptions&) {
             QString text;
             InputQuery("New Tollmere Server URL", "Enter the full HTTP path.", text);
         }},
    };
    ExpectCaption(ShownCaption(*FormMain, "main_window"), "Varnholt", "main window");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        ExpectCaption(CaptionOfModal([&] { c.open(*this); }, QString(c.window).replace(' ', '_')),
                      c.caption, c.window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(FormMain, kWaitMs));
    }
}

TEST_F(XShellCaptions, TheHelpWindowShowsThePagesTitleAlone) {
    FormMain->findChild<QAction*>("ActionHelp")->trigger();
    THelpWindow* window = ProgramHelpViewer().Window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->windowTitle().isEmpty(); }, kWaitMs));
    ExpectCaption(ShownCaption(*window, "help_window"), "The Varnholt main window", "help window");
}
