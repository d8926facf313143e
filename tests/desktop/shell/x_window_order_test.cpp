// Which window stays over which, as the window manager stacks them under a
// real X server: the tip dialog belongs to the main window and stays over it,
// also when the update check opens over both (its timer may fire while the
// tip is still open).
#include "action.h"
#include "application.h"
#include "form_main.h"
#include "main_window_fixture.h"
#include "scripted_dialogs.h"
#include "x_tools.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace platform::forms;
using namespace varnholt;

namespace {

constexpr int kWaitMs = 10000;  // generous: the machine may be busy

// Runs step on the modal window named name as soon as the window manager has
// made it active; false if it never was.
class OnModalWindow {
public:
    OnModalWindow(const char* name, std::function<void(QWidget&)> step) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this, name, step] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != name || !modal->isActiveWindow()) return;
            timer_.stop();
            ran_ = true;
            step(*modal);
        });
        timer_.start();
    }
    bool Ran() const { return ran_; }

private:
    QTimer timer_;
    bool ran_ = false;
};

}  // namespace

TEST(XWindowOrder, TheTipDialogStaysOverTheMainWindowWhenTheUpdateCheckOpensOverIt) {
    ScriptedDialogs dialogs;
    MainWindowFixture windows(MainWindowFixture::kWithDialogs);
    TFormMain* main = FormMain;
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main, kWaitMs));

    QList<WId> stack;
    WId tip = 0, check = 0;
    OnModalWindow onCheck("FormCheckForUpdates", [&](QWidget& window) {
        check = window.winId();
        EXPECT_TRUE(QTest::qWaitFor([&] { return StackingOrder().indexOf(check) >= 0; }, kWaitMs));
        stack = StackingOrder();
        SaveScreenshot("update_check_over_tip_of_the_day");
        EscapeFrom(window);
    });
    OnModalWindow onTip("TipsForm", [&](QWidget& window) {
        tip = window.winId();
        main->findChild<TAction*>("ActionCheckForUpdates")->Execute();  // as its timer does
        EscapeFrom(window);
    });
    main->findChild<TAction*>("ActionTips")->Execute();
    ASSERT_TRUE(onTip.Ran());
    ASSERT_TRUE(onCheck.Ran());

    ASSERT_GE(stack.indexOf(main->winId()), 0);
    EXPECT_LT(stack.indexOf(main->winId()), stack.indexOf(tip)) << "the tip sank behind the main window";
    EXPECT_LT(stack.indexOf(tip), stack.indexOf(check));
}
