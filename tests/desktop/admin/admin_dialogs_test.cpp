// The log-in, administrator-creation, database and credentials dialogs on
// their own: their checks, what they remember and the strings they build.
#include "create_admin_tollmere_form.h"
#include "credentials_dialog.h"
#include "db_config_form.h"
#include "frm_log_in_tollmere.h"
#include "modal_script.h"
#include "options.h"
#include "main_window_fixture.h"
#include "recording_help_viewer.h"
#include "scripted_dialogs.h"
#include "system_colors.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace platform::dialogs;
using namespace platform::forms;
using namespace varnholt;
using namespace varnholt::admin;

namespace {

// Reads a line edit's text by object name, whether or not the form is shown.
QString Text(TForm& form, const char* name) { return form.findChild<QLineEdit*>(name)->text(); }

}  // namespace

// Each case types the three entries and presses Create. It then checks whether the form stays up
// with one warning or closes with mrOk and hands back what was typed.
TEST(CreateAdminDialog, ChecksTheEntriesBeforeItCloses) {
    struct Case {
        QString user, password, confirmation;
        QString message;  // empty: accepted
        // Whether the refusal clears both password fields; only a mismatch does.
        bool passwordsEmptied;
    } cases[] = {
        {"root", "s3cret", "s3cret", "", false},
        {"root", "s3cret", "other", "Passwords do not match - please try again.", true},
        {"root", "s3cret", "S3CRET", "Passwords do not match - please try again.", true},
        // The mismatch is told first, also when the password is the empty one.
        {"", "", "x", "Passwords do not match - please try again.", true},
        {"root", "", "", "User Name and Passwords must not be zero length. Please try again.", false},
        {"", "s3cret", "s3cret", "User Name and Passwords must not be zero length. Please try again.", false},
        // Nothing is trimmed: blanks are entries.
        {" ", " ", " ", "", false},
    };
    // A fresh ScriptedDialogs and ModalScript per case, so warnings and scripts never carry over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user.toStdString() + "/" + c.password.toStdString() + "/" + c.confirmation.toStdString());
        ScriptedDialogs dialogs;
        ModalScript script;
        // The script runs while the form named "CreateAdminTollmereForm" is modal, and its checks
        // see the form right after the click.
        script.Add("CreateAdminTollmereForm", [&](TForm& f) {
            Type(f, "leUserName", c.user);
            Type(f, "lePassword", c.password);
            Type(f, "lePassword2", c.confirmation);
            Click(f, "btnCreate");
            EXPECT_EQ(f.isVisible(), !c.message.isEmpty());
            EXPECT_EQ(Text(f, "leUserName"), c.user);
            // A password field ends empty if the refusal cleared it or it was typed empty. The
            // user name is never cleared, as the line above checks.
            EXPECT_EQ(Text(f, "lePassword").isEmpty(), c.passwordsEmptied || c.password.isEmpty());
            EXPECT_EQ(Text(f, "lePassword2").isEmpty(), c.passwordsEmptied || c.confirmation.isEmpty());
        });
        TCreateAdminTollmereForm form;
        // mrOk only when no warning was due; every refused case ends in mrCancel.
        EXPECT_EQ(form.ShowModal(), c.message.isEmpty() ? mrOk : mrCancel);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(dialogs.messages.empty());
            EXPECT_EQ(form.UserName(), c.user);
            EXPECT_EQ(form.Password(), c.password);
        } else {
            // A refusal shows exactly one warning, with OK as its only button.
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].text, c.message);
            EXPECT_EQ(dialogs.messages[0].type, mtWarning);
            EXPECT_EQ(dialogs.messages[0].buttons, TMsgDlgButtons{mbOK});
        }
    }
}

TEST(CreateAdminDialog, PasswordsAreMaskedAndCancelSendsNothing) {
    ModalScript script;
    script.Add("CreateAdminTollmereForm", [](TForm& f) {
        EXPECT_EQ(f.findChild<QLineEdit*>("lePassword")->echoMode(), QLineEdit::Password);
        EXPECT_EQ(f.findChild<QLineEdit*>("lePassword2")->echoMode(), QLineEdit::Password);
        // Create is the default button, so Enter in the dialog presses it.
        EXPECT_TRUE(f.findChild<QPushButton*>("btnCreate")->isDefault());
        Type(f, "leUserName", "root");
        // A user name is already typed, yet Cancel still gives mrCancel.
        Click(f, "btnCancel");
    });
    TCreateAdminTollmereForm form;
    EXPECT_EQ(form.windowTitle(), "Create Tollmere Administrator Account");
    EXPECT_EQ(form.ShowModal(), mrCancel);
}

// Each case runs its steps, then presses Button1. Every case here expects mrOk and the connection
// string built for whichever kind is chosen at that moment.
TEST(DBConfigDialog, BuildsTheConnectionStringOfTheChosenKind) {
    using Steps = std::function<void(TForm&)>;
    // Kinds are chosen by clicking the radio buttons, so the form's own switch handling runs.
    auto sqlServer = [](TForm& f) { f.findChild<QRadioButton*>("rbUseSQLServer")->click(); };
    auto access = [](TForm& f) { f.findChild<QRadioButton*>("rbUseAccess")->click(); };
    struct Case {
        const char* name;
        Steps steps;
        int result;
        bool accessChosen;
        QString connectionString;
    } cases[] = {
        {"OK at once", [](TForm&) {}, mrOk, true,
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=Tollmere.mdb;Persist Security Info=False"},
        {"Access file as typed", [](TForm& f) { Type(f, "leAccessFileName", " data\\My;File.mdb "); }, mrOk, true,
         "Provider=Microsoft.Jet.OLEDB.4.0;Data Source= data\\My;File.mdb ;Persist Security Info=False"},
        {"SQL Server, all empty", sqlServer, mrOk, false,
         "Provider=SQLOLEDB.1;Password=;Persist Security Info=True;User ID=;Initial Catalog=;Data Source="},
        {"SQL Server, all four",
         [&](TForm& f) {
             // Values go in as typed: spaces, backslashes and semicolons are neither trimmed nor
             // quoted, as the password "p w;d" shows. With every field empty, the SQL Server
             // string still writes all five keys, in the same order.
             sqlServer(f);
             Type(f, "leSQLServerServerName", "db1\\SQLEXPRESS");
             Type(f, "leSQLServerDatabaseName", "Tollmere");
             Type(f, "leSQLServerUserName", "sa");
             Type(f, "leSQLServerPassword", "p w;d");
         },
         mrOk, false,
         "Provider=SQLOLEDB.1;Password=p w;d;Persist Security Info=True;User ID=sa;Initial Catalog=Tollmere;"
         "Data Source=db1\\SQLEXPRESS"},
        {"back to Access drops the SQL Server fields and restores the file name",
         [&](TForm& f) {
             // Choosing SQL Server empties the file name. Going back to Access restores the
             // default file name and drops the SQL Server text typed in between, so the final SQL
             // Server string carries empty values.
             Type(f, "leAccessFileName", "other.mdb");
             sqlServer(f);
             EXPECT_EQ(Text(f, "leAccessFileName"), "");
             Type(f, "leSQLServerServerName", "db1");
             Type(f, "leSQLServerPassword", "pw");
             access(f);
             EXPECT_EQ(Text(f, "leAccessFileName"), "Tollmere.mdb");
             sqlServer(f);
         },
         mrOk, false,
         "Provider=SQLOLEDB.1;Password=;Persist Security Info=True;User ID=;Initial Catalog=;Data Source="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModalScript script;
        script.Add("DBConfigForm", [&](TForm& f) {
            c.steps(f);
            Click(f, "Button1");
        });
        TDBConfigForm form;
        EXPECT_EQ(form.ShowModal(), c.result);
        EXPECT_EQ(form.UseAccess(), c.accessChosen);
        EXPECT_EQ(form.UseSQLServer(), !c.accessChosen);
        EXPECT_EQ(form.GetConnectionString(), c.connectionString);
    }
}

// Checked straight after construction, without showing the form.
TEST(DBConfigDialog, OpensOnAccessWithTheSQLServerFieldsOffAndGrey) {
    TDBConfigForm form;
    EXPECT_EQ(form.windowTitle(), "Tollmere Database Connection Configuration");
    EXPECT_TRUE(form.findChild<QRadioButton*>("rbUseAccess")->isChecked());
    auto* file = form.findChild<QLineEdit*>("leAccessFileName");
    EXPECT_TRUE(file->isEnabled());
    EXPECT_EQ(file->text(), "Tollmere.mdb");
    for (const char* name :
         {"leSQLServerServerName", "leSQLServerDatabaseName", "leSQLServerUserName", "leSQLServerPassword"}) {
        auto* edit = form.findChild<QLineEdit*>(name);
        ASSERT_TRUE(edit) << name;
        EXPECT_FALSE(edit->isEnabled()) << name;
        EXPECT_EQ(edit->text(), "") << name;
        // Disabled SQL Server fields are painted with the system scroll-bar color.
        EXPECT_EQ(edit->palette().color(QPalette::Base), clScrollBar()) << name;
    }
    EXPECT_EQ(form.findChild<QLineEdit*>("leSQLServerPassword")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.findChild<QLabel*>("leAccessFileNameLabel")->text(),
              "Enter the path to the \"Tollmere.mdb\" (relative to Tollmere.dll on the server)");
}

// Pressing Button3 and then Button2 must end in mrCancel, with the help viewer holding exactly one
// call, "topic  3706".
TEST(DBConfigDialog, CancelAndHelp) {
    RecordingHelpViewer help;
    ModalScript script;
    script.Add("DBConfigForm", [](TForm& f) {
        Click(f, "Button3");
        Click(f, "Button2");
    });
    TDBConfigForm form;
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(help.calls, QStringList{"topic  3706"});
}

// Each test gets its own MainWindowFixture; the tests read and write the stored log-in through
// AppOptions.
class LogInDialog : public ::testing::Test {
protected:
    MainWindowFixture settings;
};

// Stored credentials pre-fill the fields only when remembering is on. Otherwise the fields start
// empty, though the options still hold "root" and "s3cret".
TEST_F(LogInDialog, PreFillsOnlyWhenRemembering) {
    struct Case { bool remember; QString user, password; } cases[] = {
        {true, "root", "s3cret"},
        {false, "", ""},
    };
    for (const Case& c : cases) {
        AppOptions->SetTollmereUserName("root");
        AppOptions->SetTollmerePassword("s3cret");
        AppOptions->SetRememberLogInTollmere(c.remember);
        // The options are set before the form is made, and the fields are read without showing it,
        // so the form takes them at construction.
        TfrmLogInTollmere form;
        EXPECT_EQ(form.windowTitle(), "Log In");
        EXPECT_EQ(form.findChild<QCheckBox*>("cbRemember")->isChecked(), c.remember);
        EXPECT_EQ(form.UserName(), c.user);
        EXPECT_EQ(form.Password(), c.password);
        EXPECT_EQ(form.findChild<QLineEdit*>("lePassword")->echoMode(), QLineEdit::Password);
    }
}

// Each case starts with remembering off and "old"/"oldpw" stored. Logging in with the box ticked
// stores what was typed, even empty text. Unticked, it stores empty values. Cancel keeps the old
// options even after ticking.
TEST_F(LogInDialog, LogInStoresTheChoiceAndCancelStoresNothing) {
    struct Case {
        const char* name;
        bool tick;
        QString user, password;
        const char* button;
        int result;
        bool remembered;
        QString rememberedUser, rememberedPassword;
    } cases[] = {
        {"ticked", true, "admin", "pw", "btnLogIn", mrOk, true, "admin", "pw"},
        {"ticked, empty fields", true, "", "", "btnLogIn", mrOk, true, "", ""},
        {"unticked forgets what was held", false, "admin", "pw", "btnLogIn", mrOk, false, "", ""},
        {"cancel after ticking", true, "admin", "pw", "btnCancel", mrCancel, false, "old", "oldpw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppOptions->SetRememberLogInTollmere(false);
        AppOptions->SetTollmereUserName("old");
        AppOptions->SetTollmerePassword("oldpw");
        ModalScript script;
        script.Add("frmLogInTollmere", [&](TForm& f) {
            f.findChild<QCheckBox*>("cbRemember")->setChecked(c.tick);
            Type(f, "leUserName", c.user);
            Type(f, "lePassword", c.password);
            Click(f, c.button);
        });
        TfrmLogInTollmere form;
        EXPECT_EQ(form.ShowModal(), c.result);
        // UserName and Password answer what was typed, after Cancel too.
        EXPECT_EQ(form.UserName(), c.user);
        EXPECT_EQ(form.Password(), c.password);
        EXPECT_EQ(AppOptions->RememberLogInTollmere(), c.remembered);
        EXPECT_EQ(AppOptions->TollmereUserName(), c.rememberedUser);
        EXPECT_EQ(AppOptions->TollmerePassword(), c.rememberedPassword);
    }
}

// Ask returns true and overwrites both strings only when OK is pressed; Cancel leaves the caller's
// values as they were. The caption follows the kind.
TEST(CredentialsDialog, AnswersWhatWasTypedOrCancels) {
    struct Case {
        ICredentialsPrompt::Kind kind;
        const char* button;
        bool answered;
        QString caption;
    } cases[] = {
        {ICredentialsPrompt::Kind::Proxy, "btnOK", true, "Proxy Authentication"},
        {ICredentialsPrompt::Kind::Server, "btnOK", true, "Server Authentication"},
        {ICredentialsPrompt::Kind::Proxy, "btnCancel", false, "Proxy Authentication"},
    };
    for (const Case& c : cases) {
        ModalScript script;
        script.Add("CredentialsDialog", [&](TForm& f) {
            EXPECT_EQ(f.windowTitle(), c.caption);
            // The address passed to Ask appears in quotes in the prompt.
            EXPECT_TRUE(f.findChild<QLabel*>("lblPrompt")->text().contains("\"127.0.0.1:3128\""));
            // The user name passed in pre-fills its edit.
            EXPECT_EQ(Text(f, "edUserName"), "old");
            EXPECT_EQ(f.findChild<QLineEdit*>("edPassword")->echoMode(), QLineEdit::Password);
            Type(f, "edUserName", "alice");
            Type(f, "edPassword", "pw");
            Click(f, c.button);
        });
        TDialogCredentialsPrompt prompt;
        std::string user = "old", password = "oldpw";
        EXPECT_EQ(prompt.Ask(c.kind, "127.0.0.1:3128", user, password), c.answered);
        EXPECT_EQ(user, c.answered ? "alice" : "old");
        EXPECT_EQ(password, c.answered ? "pw" : "oldpw");
    }
}
