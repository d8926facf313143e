// The Remote Administrator and its dialogs under a real X server with a
// window manager: their captions and dialog borders as the window system
// holds them, F1 opening the window's help topic once wherever the focus is,
// and an address typed into the freshly opened window.
#include "create_admin_tollmere_form.h"
#include "credentials_dialog.h"
#include "db_config_form.h"
#include "frm_log_in_tollmere.h"
#include "main_window_fixture.h"
#include "recording_help_viewer.h"
#include "scripted_dialogs.h"
#include "tollmere_admin_form.h"
#include "x_dialog_border.h"
#include "x_tools.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace varnholt::admin;

namespace {

constexpr int kWaitMs = 10000;  // generous: the machine may be busy

class XAdminWindows : public ::testing::Test {
protected:
    MainWindowFixture mainWindow;  // FormMain and the settings, which the windows read
    ScriptedDialogs dialogs;
    RecordingHelpViewer help;
};

}  // namespace

TEST_F(XAdminWindows, EachWindowShowsExactlyItsOwnCaptionAndADialogBorder) {
    struct Case {
        QString caption;
        std::function<std::unique_ptr<QWidget>()> make;
    };
    const Case cases[] = {
        {"Tollmere Server Remote Administrator", [] { return std::make_unique<TTollmereAdminForm>(); }},
        {"Log In", [] { return std::make_unique<TfrmLogInTollmere>(); }},
        {"Create Tollmere Administrator Account", [] { return std::make_unique<TCreateAdminTollmereForm>(); }},
        {"Tollmere Database Connection Configuration", [] { return std::make_unique<TDBConfigForm>(); }},
        {"Proxy Authentication",
         [] { return std::make_unique<TCredentialsDialog>(ICredentialsPrompt::Kind::Proxy, "127.0.0.1:3128"); }},
        {"Server Authentication",
         [] { return std::make_unique<TCredentialsDialog>(ICredentialsPrompt::Kind::Server, "Tollmere"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        std::unique_ptr<QWidget> window = c.make();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kWaitMs));
        SaveScreenshot(window->objectName());
        const XCaption shown = CaptionOf(window->winId());
        EXPECT_EQ(shown.netWmName, c.caption) << "_NET_WM_NAME";
        EXPECT_EQ(shown.wmName, c.caption) << "WM_NAME";
        const std::string name = c.caption.toStdString();
        ExpectDialogBorder(window->winId(), name.c_str());
    }
}

TEST_F(XAdminWindows, F1InTheRemoteAdministratorOpensItsTopicOnceWhereverTheFocusIs) {
    TTollmereAdminForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, kWaitMs));
    for (const char* name : {"cbServerURL", "dbgAdmins", "btnClose", "btnHelp"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(PressF1On(form.findChild<QWidget*>(name), help));
        EXPECT_EQ(help.calls.filter(" 3692").size(), 1) << help.calls.join(", ").toStdString();
    }
}

TEST_F(XAdminWindows, AnAddressTypedIntoTheFreshlyOpenedWindowReplacesThePrompt) {
    TTollmereAdminForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, kWaitMs));
    ActivateWindow(form.winId());  // the keyboard goes where the window manager says
    auto* box = form.findChild<QComboBox*>("cbServerURL");
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }, kWaitMs));
    const QString address = "http://127.0.0.1:8080/tollmere.dll/soap/ITollmereService";
    XType(address);
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->currentText().endsWith(address); }, kWaitMs))
        << box->currentText().toStdString();
    SaveScreenshot("remote_administrator_address_typed");
    EXPECT_EQ(box->currentText().toStdString(), address.toStdString());
}
