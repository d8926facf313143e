// The main window's way into the update check and the About box: the check's
// dialog owned by the main window, the client log-in page opened only after
// an update was reported and accepted, the About box shown from the Help menu.
#include "action.h"
#include "application.h"
#include "form_about.h"
#include "form_main.h"
#include "private_settings.h"
#include "raw_http_server.h"
#include "scripted_dialogs.h"
#include "shell_open.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace platform::forms;
using namespace platform::shellopen;
using namespace varnholt;

namespace {

struct RecordingOpener : ShellOpener {
    QStringList opened;
    bool Open(const QString& address) override {
        opened.append(address);
        return true;
    }
};

class MainWindowDialogs : public ::testing::Test {
protected:
    PrivateSettings settings;
    ScriptedDialogs dialogs;
    RecordingOpener opener;
    std::unique_ptr<TFormMain> form;

    void SetUp() override {
        SetShellOpener(&opener);
        form = std::make_unique<TFormMain>();
        form->SetParamCount(1);  // no start-up timers
    }
    void TearDown() override {
        SetModalAnswer(nullptr);
        form.reset();
        SetShellOpener(nullptr);
        qunsetenv("WARDENFELL_PUBLISHER");
    }

    // Runs the action against a publisher answering body, presses OK once the
    // answer is shown; returns the dialog the action made.
    QPointer<QWidget> CheckAndPressOk(const std::string& body, const std::string& publisher) {
        RawHttpServer server(RawReply("HTTP/1.1 200 OK", body));
        qputenv("WARDENFELL_PUBLISHER", server.Address().c_str());
        QPointer<QWidget> dialog;
        SetModalAnswer([&](TForm& f) {
            dialog = &f;
            EXPECT_EQ(f.parentWidget(), form.get());
            auto* status = f.findChild<QLabel*>("LabelStatus");
            EXPECT_TRUE(QTest::qWaitFor([&] { return !server.Requests().empty(); }, 5000));
            EXPECT_TRUE(QTest::qWaitFor([&] { return !status->text().startsWith("Checking"); }, 5000));
            qputenv("WARDENFELL_PUBLISHER", publisher.c_str());
            QTest::mouseClick(f.findChild<QPushButton*>("ButtonOK"), Qt::LeftButton);
        });
        form->findChild<TAction*>("ActionCheckForUpdates")->Execute();
        return dialog;
    }
};

TEST_F(MainWindowDialogs, TheirActionsAreEnabled) {
    Application()->ProcessIdle();
    EXPECT_TRUE(form->findChild<TAction*>("ActionCheckForUpdates")->isEnabled());
    EXPECT_TRUE(form->findChild<QAction*>("About1")->isEnabled());
}

TEST_F(MainWindowDialogs, AcceptedUpdateOpensTheClientLogInPage) {
    QPointer<QWidget> dialog = CheckAndPressOk("False", "updates.wardenfell.test:8080");
    EXPECT_EQ(opener.opened, QStringList{"http://updates.wardenfell.test:8080/Clients/Login.asp"});
    EXPECT_TRUE(dialog.isNull());  // freed by the action
}

TEST_F(MainWindowDialogs, OkOnTheCurrentVersionOpensNothing) {
    QPointer<QWidget> dialog = CheckAndPressOk("True", "updates.wardenfell.test");
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(MainWindowDialogs, AboutShowsTheAboutBox) {
    TFormAbout about;
    FormAbout = &about;
    QString version;
    SetModalAnswer([&](TForm& f) {
        EXPECT_EQ(f.objectName(), "FormAbout");
        version = f.findChild<QLabel*>("LabelVersion")->text();
    });
    form->findChild<QAction*>("About1")->trigger();
    FormAbout = nullptr;
    EXPECT_EQ(version, "Version: " VARNHOLT_VERSION);
}

}  // namespace
