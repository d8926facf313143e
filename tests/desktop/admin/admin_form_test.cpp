// The Remote Administrator against the real host and module on loopback, the
// service calls observed in order through a relay; boxes and dialogs scripted.
#include "admins_data_set.h"
#include "application.h"
#include "capture_server.h"
#include "credentials_dialog.h"
#include "form_main.h"
#include "live_service.h"
#include "modal_script.h"
#include "options.h"
#include "main_window_fixture.h"
#include "recording_help_viewer.h"
#include "recording_relay.h"
#include "scripted_dialogs.h"
#include "string_table.h"
#include "system_colors.h"
#include "tinyproxy_runner.h"
#include "tollmere_admin_form.h"
#include "tollmere_client_factory.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform::dialogs;
using namespace platform::forms;
using namespace tollmere::contract;
using namespace varnholt;
using namespace varnholt::admin;

namespace {

using Ops = std::vector<std::string>;

// Joined to the relay's base URL by Address(). HostBase strips this same "/tollmere.dll" tail from
// the live address, so the relayed URL has the live URL's shape on a different host part.
const char* const kServicePath = "/tollmere.dll/soap/ITollmereService";
// Compared whole against the first box of a fresh connect, so any change to the form's wording,
// line breaks included, fails the test that reads it.
const char* const kDatabaseQuestion =
    "The Tollmere server was contacted successfully, but the database has not been configured.\n"
    "You should immediately configure the database for security reasons.\n\n"
    "Would you like to configure the database now?";
// The spaces before each line break are part of the text and must match character for character.
const char* const kAdministratorQuestion =
    "The database has been configured for this Tollmere server - \n"
    "but no Administrator exists. You should immediately configure an \n"
    "Administrator for this server. Not doing so immediately is a \n"
    "security risk.\n\nDo you wish to create an administrator account now?";
// The text of lblZKDBConnStatus when no database is set. Declining compares against it to tell a
// configured service from an unconfigured one.
const char* const kNoDatabase = "There is no database currently configured for this Tollmere server.";

std::string HostBase(const LiveService& live) {
    std::string address = live.Address();
    return address.substr(0, address.find("/tollmere.dll"));
}

// Accepts DBConfigForm with its fields as shown. The Configure test types a file name first, then
// presses the same Button1 to submit it.
ModalScript::Step OkDatabase() {
    return [](TForm& f) { Click(f, "Button1"); };
}

// Types the same password into both boxes so the dialog's repeat field matches, then presses
// btnCreate.
ModalScript::Step NewAccount(const QString& user, const QString& password) {
    return [=](TForm& f) {
        Type(f, "leUserName", user);
        Type(f, "lePassword", password);
        Type(f, "lePassword2", password);
        Click(f, "btnCreate");
    };
}

// Fills the log-in dialog and presses btnLogIn. The wrong-password test uses it to reach the
// form's error path.
ModalScript::Step LogInAs(const QString& user, const QString& password) {
    return [=](TForm& f) {
        Type(f, "leUserName", user);
        Type(f, "lePassword", password);
        Click(f, "btnLogIn");
    };
}

// The cancel button is passed by name because dialogs differ: DBConfigForm uses Button2, the other
// dialogs use btnCancel.
ModalScript::Step Cancel(const char* button) {
    return [=](TForm& f) { Click(f, button); };
}

// Members are initialised in declaration order. The relay is built from the live service chosen
// just before it, and the form is made last, after settings, dialogs and modal scripts exist.
class AdminForm : public ::testing::Test {
protected:
    MainWindowFixture settings;
    LiveService& live = LiveService::Fresh();
    // The form is pointed only at the relay through Address(), so Operations() lists its service
    // calls in order. AddAccount talks to the live address directly, and its calls never appear
    // there.
    RecordingRelay relay{HostBase(live)};
    ScriptedDialogs dialogs;
    ModalScript modals;
    // Held by pointer so a test can assign a new window against the same service and relay, and
    // observe a second connection to an already configured server.
    std::unique_ptr<TTollmereAdminForm> form = std::make_unique<TTollmereAdminForm>();

    void SetUp() override { form->show(); }

    QString Address() const { return QString::fromStdString(relay.BaseUrl()) + kServicePath; }

    // Uses EXPECT rather than ASSERT: a missing widget is reported by name and the lookup returns
    // null instead of ending the test.
    template <typename W>
    W* Find(const char* name) {
        W* widget = form->findChild<W*>(name);
        EXPECT_TRUE(widget) << name;
        return widget;
    }

    // Clicks the button as the operator does, so that an exception of its
    // handler takes the application's road to the exception box.
    void Press(const char* button) {
        // Idle processing before the click brings the button's enabled state up to date. Idle
        // processing after it lets the handler's results settle before the test inspects the
        // window.
        Application()->ProcessIdle();
        QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton);
        Application()->ProcessIdle();
    }

    void Connect(const QString& address) {
        // Sets the edit text rather than choosing a list item, so the form checks the typed text
        // as an operator would enter it.
        Find<QComboBox>("cbServerURL")->setEditText(address);
        Press("btnConnect");
    }

    // The first run on a fresh service: configure, create root, log in automatically.
    void ConnectFresh(const QString& user = "root", const QString& password = "s3cret") {
        // Answers in order: Yes to the database question, Ok to "Database configured
        // successfully.", Yes to the administrator question, Ok to "Administrator created.".
        dialogs.messageAnswers = {mrYes, mrOk, mrYes, mrOk};
        modals.Add("DBConfigForm", OkDatabase());
        modals.Add("CreateAdminTollmereForm", NewAccount(user, password));
        Connect(Address());
        // An ASSERT, so a fixture whose first connect failed stops before the calling test builds
        // on a missing session.
        ASSERT_FALSE(form->SessionID().empty());
        // Cleared so the calling test sees only its own boxes and service calls, not those of the
        // setup connect.
        dialogs.messages.clear();
        relay.Clear();
    }

    // Read from the data set rather than from the grid, so the names are the loaded records, not
    // what the grid paints.
    QStringList Names() {
        QStringList names;
        auto* rows = Find<TAdminsDataSet>("cdsAdmins");
        for (int r = 0; r < rows->RecordCount(); ++r) names << rows->Record(r).TollmereUserName;
        return names;
    }

    // The grid counts as grey when its Base colour equals clScrollBar. The non-administrator test
    // expects that after the list is refused; a successful load leaves it false.
    bool GridGrey() { return Find<QTableView>("dbgAdmins")->palette().color(QPalette::Base) == clScrollBar(); }
    QString ConnStr() { return Find<QLineEdit>("leZKConnStr")->text(); }
    QString Status() { return Find<QLabel>("ImageDBConnection")->toolTip(); }
    QString ConnectCaption() { return Find<QPushButton>("btnConnect")->text(); }

    // Idle processing runs first because enabled states follow it. Without it, a check made right
    // after an edit would read the old state.
    bool Enabled(const char* button) {
        Application()->ProcessIdle();
        return Find<QPushButton>(button)->isEnabled();
    }

    void SelectRow(const QString& name) {
        // indexOf returns -1 for an absent name, which the ASSERT turns into a failure that names
        // the missing entry.
        int row = Names().indexOf(name);
        ASSERT_GE(row, 0) << name.toStdString();
        auto* grid = Find<QTableView>("dbgAdmins");
        QRect cell = grid->visualRect(grid->model()->index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        // Checks that the click moved the data set's current record, which the delete confirmation
        // reads its name from.
        ASSERT_EQ(Find<TAdminsDataSet>("cdsAdmins")->RecNo(), row);
    }

    // An account made directly through a client, with the given session.
    void AddAccount(const std::string& name, const std::string& password, bool admin, const std::string& session) {
        // A client made straight at the live address, bypassing the relay, so the account appears
        // in no recorded operations.
        auto client = GetTollmereService(live.Address(), false, false, "", 0, "", "");
        TTollmereUserRecord record;
        record.TollmereUserName = name;
        record.Password = password;
        record.IsAdministrator = admin;
        auto answer = client->AddTollmereUserRecord(record, session);
        // An ASSERT inside a void helper returns only from the helper; the calling test goes on
        // running after the failure is recorded.
        ASSERT_TRUE(answer->Success) << answer->ErrorMessage;
    }
};

TEST_F(AdminForm, FreshServiceIsConfiguredGetsItsFirstAdministratorAndLists) {
    EXPECT_EQ(Status(), "Not Logged In");
    dialogs.messageAnswers = {mrYes, mrOk, mrYes, mrOk};
    modals.Add("DBConfigForm", OkDatabase());
    modals.Add("CreateAdminTollmereForm", NewAccount("root", "s3cret"));
    Connect(Address());

    // AnAdminExists comes twice: once before the account is created, then again with
    // GetAllAdministrators in the reload that follows the automatic log-in.
    EXPECT_EQ(relay.Operations(), (Ops{"PingService", "TestDatabaseConfig", "SetDatabaseConfig", "AnAdminExists",
                                       "AddTollmereUserRecord", "GetSessionIDLogIn", "AnAdminExists",
                                       "GetAllAdministrators"}));
    ASSERT_EQ(dialogs.messages.size(), 4u);
    EXPECT_EQ(dialogs.messages[0].text, kDatabaseQuestion);
    EXPECT_EQ(dialogs.messages[0].type, mtWarning);
    EXPECT_EQ(dialogs.messages[0].buttons, (TMsgDlgButtons{mbYes, mbNo}));
    EXPECT_EQ(dialogs.messages[1].text, "Database configured successfully.");
    EXPECT_EQ(dialogs.messages[1].type, mtInformation);
    EXPECT_EQ(dialogs.messages[2].text, kAdministratorQuestion);
    EXPECT_EQ(dialogs.messages[2].buttons, (TMsgDlgButtons{mbYes, mbNo}));
    EXPECT_EQ(dialogs.messages[3].text, "Administrator created.");
    EXPECT_EQ(modals.shown, (QStringList{"DBConfigForm", "CreateAdminTollmereForm"}));

    std::string session = form->SessionID();
    EXPECT_EQ(session.size(), 38u);
    EXPECT_EQ(Status(), QString("Connected to Tollmere server.\nSessionID: %1").arg(QString::fromStdString(session)));
    EXPECT_EQ(ConnectCaption(), "&Disconnect");
    EXPECT_EQ(Find<QLabel>("lblZKDBConnStatus")->text(), "Database configured correctly for this Tollmere server");
    EXPECT_TRUE(ConnStr().contains("Tollmere.mdb")) << ConnStr().toStdString();
    EXPECT_EQ(Names(), QStringList{"root"});
    EXPECT_FALSE(GridGrey());
    // The automatic log-in of the first administrator remembers no address.
    EXPECT_TRUE(AppOptions->TollmereURLs().isEmpty());
    // Bodies follow the order of Operations(): index 1 is TestDatabaseConfig and index 7 is
    // GetAllAdministrators.
    std::vector<std::string> bodies = relay.Bodies();
    // Absence of '{' in the body is taken as absence of a session, since none exists yet at that
    // call.
    EXPECT_EQ(bodies[1].find('{'), std::string::npos) << "TestDatabaseConfig sent without a session";
    EXPECT_NE(bodies[7].find(session), std::string::npos) << "GetAllAdministrators sent with the session";

    // The configured service, in a window opened again: the log-in dialog.
    form = std::make_unique<TTollmereAdminForm>();
    form->show();
    relay.Clear();
    dialogs.messages.clear();
    modals.Add("frmLogInTollmere", LogInAs("root", "s3cret"));
    Connect(Address());
    // After GetSessionIDLogIn, the form repeats TestDatabaseConfig and AnAdminExists before
    // GetAllAdministrators in its reload.
    EXPECT_EQ(relay.Operations(), (Ops{"PingService", "TestDatabaseConfig", "AnAdminExists", "GetSessionIDLogIn",
                                       "TestDatabaseConfig", "AnAdminExists", "GetAllAdministrators"}));
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.MessageTexts().join("|").toStdString();
    // A second log-in gets a session of its own, not the one from the automatic log-in.
    EXPECT_NE(form->SessionID(), session);
    EXPECT_EQ(Names(), QStringList{"root"});
    EXPECT_TRUE(ConnStr().contains("Tollmere.mdb"));
    // A log-in through the dialog remembers the address, once whatever its case.
    EXPECT_EQ(AppOptions->TollmereURLs(), QStringList{Address()});
    form->actDisconnectExecute();
    modals.Add("frmLogInTollmere", LogInAs("root", "s3cret"));
    Connect(Address().toUpper().replace("HTTP://", "http://"));
    EXPECT_FALSE(form->SessionID().empty());
    EXPECT_EQ(AppOptions->TollmereURLs(), QStringList{Address()});
    // Shown in the drop-down list only when the window opens again.
    EXPECT_EQ(Find<QComboBox>("cbServerURL")->count(), 0);
    // The new window is not shown, yet its list already holds the address, so the list is filled
    // when the window is made.
    form = std::make_unique<TTollmereAdminForm>();
    EXPECT_EQ(Find<QComboBox>("cbServerURL")->itemText(0), Address());
}

TEST_F(AdminForm, AddsAndDeletesAnotherAdministrator) {
    ConnectFresh();
    // The new account is appended after root, which gives the order checked below.
    modals.Add("CreateAdminTollmereForm", NewAccount("second", "pw2"));
    Press("btnAddAdmin");
    // Each successful add is followed by the same reload pair, AnAdminExists then
    // GetAllAdministrators.
    EXPECT_EQ(relay.Operations(), (Ops{"AddTollmereUserRecord", "AnAdminExists", "GetAllAdministrators"}));
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{"Administrator created."});
    EXPECT_EQ(Names(), (QStringList{"root", "second"}));

    relay.Clear();
    dialogs.messages.clear();
    // The confirmation and the delete act on the current record, so "second" is made current
    // first.
    SelectRow("second");
    // Yes answers the confirmation box. The second box only reports the result.
    dialogs.messageAnswers = {mrYes};
    Press("btnDeleteAdmin");
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text, "Are you sure you want to delete the Tollmere administrator \"second\"?");
    EXPECT_EQ(dialogs.messages[0].type, mtConfirmation);
    EXPECT_EQ(dialogs.messages[0].buttons, (TMsgDlgButtons{mbYes, mbCancel}));
    EXPECT_EQ(dialogs.messages[1].text, "Administrator deleted.");
    EXPECT_EQ(relay.Operations(), (Ops{"DeleteTollmereUserRecord", "AnAdminExists", "GetAllAdministrators"}));
    EXPECT_EQ(Names(), QStringList{"root"});
}

// The service keeps its last administrator: the refusal is shown and the list stays.
TEST_F(AdminForm, DeletingTheLoggedInLastAdministratorIsRefusedAndTheListKeepsIt) {
    ConnectFresh();
    ASSERT_TRUE(Enabled("btnDeleteAdmin"));  // the row appended last is current
    dialogs.messageAnswers = {mrYes};
    Press("btnDeleteAdmin");
    EXPECT_EQ(dialogs.MessageTexts(),
              (QStringList{"Are you sure you want to delete the Tollmere administrator \"root\"?",
                           "Failed to delete administrator. Server returned error message: Cannot delete the last "
                           "administrator: without one, anyone could configure the service and create accounts. "
                           "Make another account an administrator first."}));
    // A refused delete still reloads, and the list shows root again.
    EXPECT_EQ(relay.Operations(), (Ops{"DeleteTollmereUserRecord", "AnAdminExists", "GetAllAdministrators"}));
    EXPECT_EQ(Names(), QStringList{"root"});
    EXPECT_FALSE(GridGrey());
    EXPECT_TRUE(Enabled("btnDeleteAdmin"));
}

TEST_F(AdminForm, LongUserNamesAreCutToTwentyCharacters) {
    // The 30-character name is stored but listed cut to 20: "administrator-with-a" is 13 + 1 + 4 +
    // 1 + 1 characters.
    ConnectFresh("administrator-with-a-long-name", "pw");
    EXPECT_EQ(Names(), QStringList{"administrator-with-a"});
    // Cancel answers the confirmation, and the cut name appears in it as well.
    dialogs.messageAnswers = {mrCancel};
    Press("btnDeleteAdmin");
    EXPECT_EQ(dialogs.MessageTexts(),
              QStringList{"Are you sure you want to delete the Tollmere administrator \"administrator-with-a\"?"});
    EXPECT_TRUE(relay.Operations().empty()) << "a cancelled delete sends nothing and does not reload";
}

TEST_F(AdminForm, AnAccountThatIsNoAdministratorGetsASessionAndTheListWarning) {
    ConnectFresh();
    // Made with root's session so the service accepts a non-administrator account.
    AddAccount("clerk", "pw", false, form->SessionID());
    form = std::make_unique<TTollmereAdminForm>();
    form->show();
    relay.Clear();
    modals.Add("frmLogInTollmere", LogInAs("clerk", "pw"));
    Connect(Address());
    EXPECT_FALSE(form->SessionID().empty());
    EXPECT_EQ(ConnectCaption(), "&Disconnect");
    // GetAllAdministrators is refused for this account, and the connection string stays empty
    // along with the list.
    EXPECT_EQ(ConnStr(), "");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "Failed to get administrator records. Error message from server "
              "(SessionID valid - but did not belong to an administrator.)");
    EXPECT_EQ(dialogs.messages[0].type, mtWarning);
    EXPECT_TRUE(Names().isEmpty());
    EXPECT_TRUE(GridGrey());
}

// A failed log-in leaves the caption at Connect. Only a successful dialog log-in stores the
// address in the options.
TEST_F(AdminForm, AWrongPasswordGetsTheLogInErrorAndNoSession) {
    ConnectFresh();
    form = std::make_unique<TTollmereAdminForm>();
    form->show();
    relay.Clear();
    modals.Add("frmLogInTollmere", LogInAs("root", "wrong"));
    Connect(Address());
    EXPECT_EQ(dialogs.MessageTexts(),
              QStringList{"Log in failed.\n\nCheck your User Name and Password in the Tollmere database and try again."});
    EXPECT_EQ(dialogs.messages[0].type, mtError);
    EXPECT_TRUE(form->SessionID().empty());
    EXPECT_EQ(ConnectCaption(), "&Connect");
    EXPECT_EQ(Status(), "Not connected to Tollmere server");
    EXPECT_TRUE(AppOptions->TollmereURLs().isEmpty());
}

// Each question or dialog declined on the way of a fresh service.
struct DeclineCase {
    const char* name;
    std::deque<int> answers;
    std::vector<std::pair<QString, ModalScript::Step>> forms;
    Ops operations;
    bool configured;
};

// E.g. AdministratorQuestion: Yes to the database question, Ok to its success box, No to the
// administrator question, so the calls stop after AnAdminExists with the database set.
const DeclineCase kDeclineCases[] = {
    {"DatabaseQuestion", {mrNo}, {}, {"PingService", "TestDatabaseConfig"}, false},
    {"DatabaseDialog", {mrYes}, {{"DBConfigForm", Cancel("Button2")}}, {"PingService", "TestDatabaseConfig"}, false},
    {"AdministratorQuestion",
     {mrYes, mrOk, mrNo},
     {{"DBConfigForm", OkDatabase()}},
     {"PingService", "TestDatabaseConfig", "SetDatabaseConfig", "AnAdminExists"},
     true},
    {"AccountDialog",
     {mrYes, mrOk, mrYes},
     {{"DBConfigForm", OkDatabase()}, {"CreateAdminTollmereForm", Cancel("btnCancel")}},
     {"PingService", "TestDatabaseConfig", "SetDatabaseConfig", "AnAdminExists"},
     true},
};

// The parameter is an index into kDeclineCases rather than the case itself, so the table's size
// alone sets the range.
class Declining : public AdminForm, public ::testing::WithParamInterface<int> {};

TEST_P(Declining, SendsNothingForTheStepAndEndsWithoutASession) {
    const DeclineCase& c = kDeclineCases[GetParam()];
    dialogs.messageAnswers = c.answers;
    for (const auto& [name, step] : c.forms) modals.Add(name, step);
    Connect(Address());
    EXPECT_EQ(relay.Operations(), c.operations);
    // Zero pending means every scripted dialog in the case was actually shown.
    EXPECT_EQ(modals.Pending(), 0u);
    EXPECT_TRUE(form->SessionID().empty());
    EXPECT_EQ(ConnectCaption(), "&Connect");
    EXPECT_EQ(Status(), "Not connected to Tollmere server");
    EXPECT_TRUE(Names().isEmpty());
    // Holds the no-database text exactly when the case leaves the service unconfigured.
    EXPECT_EQ(Find<QLabel>("lblZKDBConnStatus")->text() == kNoDatabase, !c.configured);
    EXPECT_EQ(!ConnStr().isEmpty(), c.configured);
    // The service's string enables Configure and Add, not Delete.
    EXPECT_EQ(Enabled("btnBuildConnStr"), c.configured);
    EXPECT_EQ(Enabled("btnAddAdmin"), c.configured);
    EXPECT_FALSE(Enabled("btnDeleteAdmin"));
}

// Range is half-open, so each index from 0 to size-1 runs once. Each instance is named after its
// case's name field.
INSTANTIATE_TEST_SUITE_P(AdminForm, Declining, ::testing::Range(0, int(std::size(kDeclineCases))),
                         [](const ::testing::TestParamInfo<int>& info) { return kDeclineCases[info.param].name; });

TEST_F(AdminForm, AddWithoutASessionCreatesTheFirstAdministratorAndCancelledAddStillReloads) {
    // Configures the database and declines the administrator question, leaving the window with no
    // session and no administrator.
    dialogs.messageAnswers = {mrYes, mrOk, mrNo};
    modals.Add("DBConfigForm", OkDatabase());
    Connect(Address());
    relay.Clear();
    dialogs.messages.clear();
    modals.Add("CreateAdminTollmereForm", NewAccount("root", "s3cret"));
    Press("btnAddAdmin");
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{"Administrator created."});
    // A created account still leads into the reload, but without a session the reload makes no
    // service call.
    EXPECT_EQ(relay.Operations(), Ops{"AddTollmereUserRecord"});  // no session: the reload asks nothing
    EXPECT_TRUE(Names().isEmpty());
}

TEST_F(AdminForm, CancelledAddSendsNothingButReloads) {
    ConnectFresh();
    // Nothing is sent for the cancelled dialog, yet the reload pair still runs.
    modals.Add("CreateAdminTollmereForm", Cancel("btnCancel"));
    Press("btnAddAdmin");
    EXPECT_EQ(relay.Operations(), (Ops{"AnAdminExists", "GetAllAdministrators"}));
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(Names(), QStringList{"root"});
}

TEST_F(AdminForm, CancelledLogInLeavesTheWindowWithoutASession) {
    ConnectFresh();
    form = std::make_unique<TTollmereAdminForm>();
    form->show();
    relay.Clear();
    modals.Add("frmLogInTollmere", Cancel("btnCancel"));
    Connect(Address());
    // Cancelling stops before GetSessionIDLogIn, and no box is shown.
    EXPECT_EQ(relay.Operations(), (Ops{"PingService", "TestDatabaseConfig", "AnAdminExists"}));
    EXPECT_TRUE(form->SessionID().empty());
    EXPECT_EQ(ConnectCaption(), "&Connect");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(AdminForm, ARefusedFirstAdministratorGetsTheWarningAndNoLogIn) {
    dialogs.messageAnswers = {mrYes, mrOk, mrYes};
    modals.Add("DBConfigForm", OkDatabase());
    // Another operator creates the first administrator while the dialog is open.
    modals.Add("CreateAdminTollmereForm", [this](TForm& f) {
        AddAccount("other", "pw", true, "");
        NewAccount("root", "s3cret")(f);
    });
    Connect(Address());
    EXPECT_EQ(relay.Operations(),
              (Ops{"PingService", "TestDatabaseConfig", "SetDatabaseConfig", "AnAdminExists", "AddTollmereUserRecord"}));
    ASSERT_EQ(dialogs.messages.size(), 4u);
    // Compared exactly, including the double space after "administrator.".
    EXPECT_EQ(dialogs.messages[3].text, "Failed to create administrator.  Server returned error message: SessionID invalid");
    EXPECT_EQ(dialogs.messages[3].type, mtWarning);
    EXPECT_TRUE(form->SessionID().empty());
    EXPECT_EQ(ConnectCaption(), "&Connect");
}

TEST_F(AdminForm, ConfigureSetsTheDatabaseAgainWithoutRefreshingTheDisplay) {
    ConnectFresh();
    QString shown = ConnStr();
    dialogs.messageAnswers = {mrOk};
    // Points the database at "Missing.mdb" before submitting, and the service refuses the setting.
    modals.Add("DBConfigForm", [](TForm& f) {
        Type(f, "leAccessFileName", "Missing.mdb");
        Click(f, "Button1");
    });
    Press("btnBuildConnStr");
    // Only SetDatabaseConfig is sent: Configure is followed by no reload.
    EXPECT_EQ(relay.Operations(), Ops{"SetDatabaseConfig"});
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith("Set connnection string failed. Error message from server: "))
        << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(dialogs.messages[0].type, mtWarning);

    relay.Clear();
    dialogs.messages.clear();
    modals.Add("DBConfigForm", OkDatabase());
    Press("btnBuildConnStr");
    EXPECT_EQ(relay.Operations(), Ops{"SetDatabaseConfig"});
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{"Database configured successfully."});
    // After a successful Configure the box keeps the string shown before, because the display is
    // not refreshed.
    EXPECT_EQ(ConnStr(), shown);
}

TEST_F(AdminForm, ConnectsToASecondAddressAfterDisconnect) {
    ConnectFresh();
    // A second relay to the same live service, so calls through each address are recorded apart.
    RecordingRelay second(HostBase(live));
    // Pressed while connected, the button disconnects and sends no call.
    Press("btnConnect");  // Disconnect
    EXPECT_TRUE(form->SessionID().empty());
    EXPECT_EQ(Find<QComboBox>("cbServerURL")->currentText(), LoadStr(9519));
    // The box now shows the text loaded by LoadStr(9519), and that exact text leaves Connect
    // disabled.
    EXPECT_FALSE(Enabled("btnConnect"));
    EXPECT_TRUE(Names().isEmpty());
    EXPECT_EQ(ConnStr(), "");
    EXPECT_TRUE(relay.Operations().empty()) << "Disconnect sends nothing";

    modals.Add("frmLogInTollmere", LogInAs("root", "s3cret"));
    Connect(QString::fromStdString(second.BaseUrl()) + kServicePath);
    // The first relay records nothing, which shows the new client uses the newly typed address.
    EXPECT_TRUE(relay.Operations().empty());
    EXPECT_EQ(second.Operations(), (Ops{"PingService", "TestDatabaseConfig", "AnAdminExists", "GetSessionIDLogIn",
                                        "TestDatabaseConfig", "AnAdminExists", "GetAllAdministrators"}));
    EXPECT_EQ(Names(), QStringList{"root"});
}

TEST_F(AdminForm, AnUnreachableAddressGetsTheConnectionErrorNamingTheBoxText) {
    ConnectFresh();
    // Loopback port 1, where the test expects no listener, so the ping fails.
    QString address = "http://127.0.0.1:1/tollmere.dll/soap/ITollmereService";
    Press("btnConnect");  // Disconnect
    Connect(address);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The error is LoadStr(9523) with "%s" replaced by the typed address.
    EXPECT_EQ(dialogs.messages[0].text, QString(LoadStr(9523)).replace("%s", address));
    EXPECT_EQ(dialogs.messages[0].type, mtError);
    EXPECT_EQ(dialogs.messages[0].buttons, TMsgDlgButtons{mbOK});
    EXPECT_EQ(ConnectCaption(), "&Connect");
    EXPECT_EQ(Status(), "Not connected to Tollmere server");
    // The window holds no client: Configure and Add would report the same error.
    EXPECT_TRUE(relay.Operations().empty());
}

// An address that does not look like the service's is asked about first:
// No stops before any call with the text selected; Yes goes on with it.
TEST_F(AdminForm, TheAddressCheckDecidesWhetherConnectGoesOn) {
    // No to the address question stops before any call and leaves the text selected. Yes with
    // blanks goes on until the client factory refuses.
    struct Case { QString text; int answer; bool connectionError; } cases[] = {
        {"http://127.0.0.1:1/other", mrNo, false},
        {"   ", mrNo, false},
        // Trimmed, nothing is left: the factory refuses and the error names the blanks.
        {"   ", mrYes, true},
    };
    for (const Case& c : cases) {
        dialogs.messages.clear();
        dialogs.messageAnswers = {c.answer};
        Connect(c.text);
        // With Yes the question is followed by the connection error, two boxes; with No there is
        // only the question.
        ASSERT_EQ(dialogs.messages.size(), c.connectionError ? 2u : 1u) << c.text.toStdString();
        EXPECT_EQ(dialogs.messages[0].buttons, (TMsgDlgButtons{mbYes, mbNo}));
        if (c.connectionError)
            EXPECT_EQ(dialogs.messages[1].text, QString(LoadStr(9523)).replace("%s", c.text));
        else
            EXPECT_EQ(Find<QComboBox>("cbServerURL")->lineEdit()->selectedText(), c.text);
        EXPECT_EQ(Status(), "Not connected to Tollmere server");
    }
    EXPECT_TRUE(relay.Operations().empty());
}

TEST_F(AdminForm, ConnectIsEnabledByAnyTextButThePrompt) {
    // Only the empty text and the exact text of LoadStr(9519) disable Connect; blanks and any
    // other text enable it, as the cases show.
    struct Case { QString text; bool enabled; } cases[] = {
        {"", false}, {LoadStr(9519), false}, {"   ", true}, {"<enter a tollmere server url>", true}, {Address(), true},
    };
    for (const Case& c : cases) {
        Find<QComboBox>("cbServerURL")->setEditText(c.text);
        EXPECT_EQ(Enabled("btnConnect"), c.enabled) << c.text.toStdString();
    }
    // setEditText only changes the edit text and adds no items to the list.
    EXPECT_EQ(Find<QComboBox>("cbServerURL")->count(), 0);
}

TEST_F(AdminForm, HelpTopicDependsOnTheSession) {
    RecordingHelpViewer help;
    // Pressed once without a session and once after the fresh connect, giving the two topics in
    // order.
    Press("btnHelp");
    ConnectFresh();
    Press("btnHelp");
    EXPECT_EQ(help.calls, (QStringList{"topic  3692", "topic  3634"}));
}

// A failing call after the ping is not caught by the window.
TEST_F(AdminForm, AFailingServiceCallReachesTheExceptionBox) {
    // The ping succeeds, so the window already shows itself connected, with {NONE} as its session,
    // when the refused call's exception reaches the application's box.
    relay.Refuse("TestDatabaseConfig");
    Connect(Address());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, "Varnholt");
    EXPECT_EQ(dialogs.messages[0].type, mtError);
    EXPECT_FALSE(dialogs.messages[0].text.isEmpty());
    EXPECT_EQ(Status(), "Connected to Tollmere server.\nSessionID: {NONE}");
    EXPECT_EQ(ConnectCaption(), "&Disconnect");
    // Disconnect still works from that half-connected state and resets the status.
    Press("btnConnect");
    EXPECT_EQ(ConnectCaption(), "&Connect");
    EXPECT_EQ(Status(), "Not connected to Tollmere server");
}

TEST_F(AdminForm, ConnectsThroughAnAuthenticatingProxy) {
    // Proxy settings are stored before ConnectFresh, so the client it creates is built with them.
    TinyproxyRunner proxy("alice", "proxy-pw");
    AppOptions->SetUseProxy(true);
    AppOptions->SetProxyName("127.0.0.1");
    AppOptions->SetProxyPort(std::stoi(proxy.Address().substr(proxy.Address().find(':') + 1)));
    AppOptions->SetUseProxyAuth(true);
    AppOptions->SetProxyUserName("alice");
    AppOptions->SetProxyPassword("proxy-pw");
    ConnectFresh();
    EXPECT_EQ(Names(), QStringList{"root"});
}

// Without the proxy's credentials in the settings the operator is asked;
// cancelling ends the ping, so the window reports the connection error.
TEST_F(AdminForm, AProxyAskingForCredentialsPromptsTheOperator) {
    TinyproxyRunner proxy("alice", "proxy-pw");
    TDialogCredentialsPrompt prompt;
    // No proxy credentials are stored, so the client falls back to this prompt, which shows
    // CredentialsDialog.
    SetDefaultCredentialsPrompt(&prompt);
    AppOptions->SetUseProxy(true);
    AppOptions->SetProxyName("127.0.0.1");
    AppOptions->SetProxyPort(std::stoi(proxy.Address().substr(proxy.Address().find(':') + 1)));

    modals.Add("CredentialsDialog", Cancel("btnCancel"));
    Connect(Address());
    // Cancelling the prompt fails the ping, and the box reports the connection error for the
    // address. The relay sees nothing.
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{QString(LoadStr(9523)).replace("%s", Address())});
    EXPECT_TRUE(relay.Operations().empty());

    dialogs.messages.clear();
    // Typed credentials let the following fresh connect pass the proxy.
    modals.Add("CredentialsDialog", [](TForm& f) {
        Type(f, "edUserName", "alice");
        Type(f, "edPassword", "proxy-pw");
        Click(f, "btnOK");
    });
    ConnectFresh();
    EXPECT_EQ(Names(), QStringList{"root"});
    SetDefaultCredentialsPrompt(nullptr);
}

// A programming error while the client is made and pinged is no failure to
// connect: it passes GetService on to the exception box, and the next Connect
// makes a new client.
TEST_F(AdminForm, ALogicErrorReachesTheExceptionBoxNotTheConnectionError) {
    // Throws from the credentials prompt to stand for a programming error during client set-up.
    struct BrokenPrompt : ICredentialsPrompt {
        bool Ask(Kind, const std::string&, std::string&, std::string&) override {
            throw std::logic_error("a programming error");
        }
    } prompt;
    CaptureServer server;
    // One 401 reply with a Basic challenge, which makes the client ask the prompt.
    server.Script({Reply{401, "", {{"WWW-Authenticate", "Basic realm=\"Tollmere\""}}}});
    const QString address = QString::fromStdString(server.Url(kServicePath));
    SetDefaultCredentialsPrompt(&prompt);
    Connect(address);
    SetDefaultCredentialsPrompt(nullptr);
    // The box text is the exception's message alone, not the connection error.
    EXPECT_EQ(dialogs.MessageTexts().join("|").toStdString(), "a programming error");
    EXPECT_EQ(dialogs.messages.at(0).type, mtError);

    dialogs.messages.clear();
    // The prompt is cleared, so this attempt does not throw; the failure is reported as the
    // connection error.
    Connect(address);
    std::vector<CapturedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // A second request carrying PingService shows that a new client was made and pinged again.
    EXPECT_NE(requests[1].body.find("PingService"), std::string::npos) << "the second Connect makes a new client";
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{QString(LoadStr(9523)).replace("%s", address)});
}

}  // namespace

namespace {

// Opened with the focus in the address box, the window has the prompt
// selected, as the platform's edit boxes have when they take the focus: the
// address typed replaces it.
TEST(AdminFormOpening, TypingAnAddressReplacesThePrompt) {
    MainWindowFixture settings;
    TTollmereAdminForm form;
    form.show();
    // Waits until the window is active, since the focus and selection checked next depend on it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto* box = form.findChild<QComboBox*>("cbServerURL");
    ASSERT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(box->lineEdit()->selectedText().toStdString(), LoadStr(9519).toStdString());
    const std::string address = "http://host/tollmere.dll/soap/ITollmereService";
    // The typed keys replace the selected prompt rather than adding to it.
    QTest::keyClicks(box, QString::fromStdString(address));
    EXPECT_EQ(box->currentText().toStdString(), address);
}

TEST(MainWindowAction, OpensAFreshRemoteAdministratorModallyAndFreesIt) {
    MainWindowFixture settings;
    // Set before the action runs so the new window fills its list with exactly one address.
    AppOptions->TollmereURLs() = QStringList{"http://a/tollmere.dll/soap/ITollmereService"};
    ModalScript modals;
    modals.Add("TollmereAdminForm", [](TForm& f) {
        EXPECT_EQ(f.windowTitle(), "Tollmere Server Remote Administrator");
        EXPECT_EQ(f.size(), QSize(711, 526));
        auto* box = f.findChild<QComboBox*>("cbServerURL");
        EXPECT_EQ(box->count(), 1);
        // The list holds the saved address, but the box still opens showing the prompt text.
        EXPECT_EQ(box->currentText(), LoadStr(9519));
        Click(f, "btnClose");
    });
    auto* action = FormMain->findChild<QAction*>("ActionConfigTollmere");
    ASSERT_TRUE(action);
    // Idle processing updates the action's enabled state before it is checked and triggered.
    Application()->ProcessIdle();
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    EXPECT_EQ(modals.shown, QStringList{"TollmereAdminForm"});
    // After the modal window closes, no top-level widget with its name remains.
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_NE(window->objectName(), "TollmereAdminForm") << "the window is freed after its showing";
}

}  // namespace
