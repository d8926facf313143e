/*
 * Runs the About box and the update check while the program has no version information, and checks
 * that each reports this as an error instead of failing silently. ScriptedDialogs captures the
 * message boxes the forms raise. SetModalAnswer installs a callback that runs while a form is
 * shown modally; it is cleared again after each ShowModal call.
 */
#include <gtest/gtest.h>

#include "animate.h"
#include "form_about.h"
#include "form_check_for_updates.h"
#include "options.h"
#include "private_settings.h"
#include "raw_http_server.h"
#include "scripted_dialogs.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

using namespace platform::animate;
using namespace platform::dialogs;
using namespace platform::forms;
using namespace varnholt;

namespace {

TEST(WithoutVersion, AboutBoxReportsTheErrorAndStillOpens) {
    ScriptedDialogs dialogs;
    TFormAbout about;
    bool opened = false;
    // Runs while the box is modal, so it sees the labels as the operator would: each still holds
    // its plain design-time text.
    SetModalAnswer([&](TForm& f) {
        opened = f.isVisible();
        EXPECT_EQ(f.findChild<QLabel*>("LabelVersion")->text(), "Version");
        EXPECT_EQ(f.findChild<QLabel*>("LabelCopyright")->text(), "Copyright");
        EXPECT_EQ(f.findChild<QLabel*>("LabelComments")->text(), "Comments");
    });
    about.ShowModal();
    // Clears the callback, which captures this test's locals by reference, so that no later
    // ShowModal call runs it.
    SetModalAnswer(nullptr);
    EXPECT_TRUE(opened);
    // Exactly one box: the missing version is reported once and not again for each label.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, "Varnholt");
    EXPECT_EQ(dialogs.messages[0].type, mtError);
    EXPECT_TRUE(dialogs.messages[0].text.contains("\"FileVersion\""));
    EXPECT_TRUE(dialogs.messages[0].text.contains("has no version information"));
    EXPECT_TRUE(dialogs.messages[0].text.contains("system error 61"));
}

TEST(WithoutVersion, UpdateCheckSendsNoRequest) {
    PrivateSettings settings;
    ScriptedDialogs dialogs;
    AppOptions = new TOptions;
    // A known last-check value; because it is still the same at the end, the failed check recorded
    // nothing.
    AppOptions->SetLastUpdateCheck(36526.0);
    // A publisher that would answer success; its empty request log shows that the form never
    // reached the network.
    RawHttpServer server(RawReply("HTTP/1.1 200 OK", "True"));
    qputenv("WARDENFELL_PUBLISHER", server.Address().c_str());
    TFormCheckForUpdates form;
    // Shortens the timer so that the check runs quickly; the callback waits for the timer to stop
    // before it reads the outcome.
    form.findChild<QTimer*>("Timer1")->setInterval(20);
    SetModalAnswer([&](TForm& f) {
        auto* status = f.findChild<QLabel*>("LabelStatus");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !f.findChild<QTimer*>("Timer1")->isActive(); }, 5000));
        EXPECT_EQ(status->text(),
                  "Check for updates failed.\n\rCheck your internet connection and try again.");
        EXPECT_TRUE(status->toolTip().contains("has no version information"));
        // The animation is still running after the failure.
        EXPECT_TRUE(f.findChild<TAnimate*>("Animate1")->Active());
    });
    form.ShowModal();
    SetModalAnswer(nullptr);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(AppOptions->LastUpdateCheck(), 36526.0);
    // Restores the global options and the environment for the tests that follow.
    delete AppOptions;
    AppOptions = nullptr;
    qunsetenv("WARDENFELL_PUBLISHER");
}

}  // namespace
