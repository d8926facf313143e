/*
 * Tests for the options dialog, run against a real main window and options form over private
 * settings, scripted message and input boxes, and a recording help viewer. Each test loads the
 * form from AppOptions, drives its widgets and actions as a user would, then stores the values
 * back, often reading them again through a fresh TOptions built from the registry. The tests cover
 * the proxy port check on focus-out and on tab changes, the URL list editing, enable and colour
 * rules, the update-check fields, batched registry writes, help topics and popups.
 */
#include "form_options.h"

#include "action.h"
#include "application.h"
#include "form_main.h"
#include "html_help.h"
#include "options.h"
#include "private_settings.h"
#include "raw_http_server.h"
#include "recording_help_viewer.h"
#include "registry_writes.h"
#include "scripted_dialogs.h"
#include "string_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDate>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

using namespace platform::datetime;
using namespace platform::dialogs;
using namespace platform::forms;
using namespace varnholt;

namespace {

// Builds the main window before the options form and publishes both through the FormMain and
// FormOptions globals, which the dialog's own code and the main window's options action reach.
class OptionsDialogTest : public ::testing::Test {
protected:
    PrivateSettings settings;
    ScriptedDialogs dialogs;
    RecordingHelpViewer help;
    std::unique_ptr<TFormMain> main;
    std::unique_ptr<TFormOptions> form;

    // The main window comes first so it already exists when the options form is built and
    // registered.
    void SetUp() override {
        main = std::make_unique<TFormMain>();
        FormMain = main.get();
        form = std::make_unique<TFormOptions>();
        FormOptions = form.get();
    }
    // Clears any modal callback a test installed, then destroys the options form before the main
    // window and nulls the global, so no test sees a pointer to a freed form.
    void TearDown() override {
        SetModalAnswer({});
        form.reset();
        FormOptions = nullptr;
        main.reset();
    }

    // A missing child is reported with its object name as a test failure, but null is still
    // returned, so the caller's next use of it will fail hard.
    template <class T> T* Find(const char* name) const {
        T* found = form->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QLineEdit* Edit(const char* name) const { return Find<QLineEdit>(name); }
    QCheckBox* Check(const char* name) const { return Find<QCheckBox>(name); }
    QListWidget* URLs() const { return Find<QListWidget>("lbTollmereURLs"); }
    TAction* Action(const char* name) const { return Find<TAction>(name); }
    // Copies the URL list's item texts in row order, so list contents compare directly against a
    // QStringList.
    QStringList Lines() const {
        QStringList lines;
        for (int i = 0; i < URLs()->count(); ++i) lines << URLs()->item(i)->text();
        return lines;
    }
    // Idle processing runs the actions' update handlers, which enable Edit and Delete only while a
    // line is selected; without it their enabled state would lag behind the new selection.
    void Select(int row) const {
        URLs()->setCurrentRow(row);
        Application()->ProcessIdle();
    }
    // Sends the focus-out straight to the port edit, so the port check runs without the focus
    // really moving to another widget.
    void LeavePort() const {
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(Edit("lePSPort"), &leave);
    }
    // The settings as a fresh start of the program reads them.
    static std::unique_ptr<TOptions> Reloaded() {
        // AppOptions is null only while the new TOptions is built and is restored at once, so the
        // test's live options stay in place; the caller owns the returned instance.
        TOptions* current = std::exchange(AppOptions, nullptr);
        auto reloaded = std::make_unique<TOptions>();
        AppOptions = current;
        return reloaded;
    }
};

// Enabled edits are expected to use the window colour as their base and disabled ones the
// scroll-bar colour, and the enabled state must match as well.
bool ShowsColour(QLineEdit* edit, bool enabled) {
    return edit->isEnabled() == enabled &&
           edit->palette().color(QPalette::Base) == (enabled ? WindowColour() : ScrollBarColour());
}

}  // namespace

// An accepted text stays as typed and its value is stored, even -1, 0 and 70000. Hex is read with
// a $, x or 0X prefix, so $1F90 gives 0x1F90 = 8080. Leading spaces pass but trailing ones fail,
// and 2147483648 fails as one past the largest int. A rejected text brings one OK-only warning,
// the edit reset to a selected 80, and 80 stored.
TEST_F(OptionsDialogTest, ThePortIsCheckedInTheClassLibrarysIntegerSyntaxWhenTheFocusLeaves) {
    struct Case { QString text; std::optional<int> accepted; } cases[] = {
        {"8080", 8080}, {"  3128", 3128}, {"+81", 81}, {"-1", -1}, {"0", 0}, {"70000", 70000},
        {"$1F90", 8080}, {"x1f90", 8080}, {"0X1F90", 8080},
        {"80a", std::nullopt}, {"", std::nullopt}, {"80 ", std::nullopt}, {"0x", std::nullopt},
        {"2147483648", std::nullopt}, {"-$50", std::nullopt},
    };
    form->LoadFromOptions();
    Check("cbUseProxy")->setChecked(true);
    // Each case starts from a cleared message list, so the size check counts only the warning
    // raised by this text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        dialogs.messages.clear();
        Edit("lePSPort")->setText(c.text);
        LeavePort();
        if (c.accepted) {
            EXPECT_TRUE(dialogs.messages.empty());
            EXPECT_EQ(Edit("lePSPort")->text(), c.text);
        } else {
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].text,
                      "The value (" + c.text + ") is not a valid proxy port number.  Please check "
                      "\nthe port number you should use, or ask your system \nadministrator for "
                      "assistance.");
            EXPECT_EQ(dialogs.messages[0].type, mtWarning);
            EXPECT_EQ(dialogs.messages[0].buttons, TMsgDlgButtons{mbOK});
            EXPECT_EQ(Edit("lePSPort")->text(), "80");
            EXPECT_EQ(Edit("lePSPort")->selectedText(), "80");
        }
        // Storing after every case shows which value the checked text leaves in the options;
        // value_or(80) stands for the fallback a rejected text leaves.
        form->StoreToOptions();
        EXPECT_EQ(AppOptions->ProxyPort(), c.accepted.value_or(80));
    }
}

// Another tab chosen while a bad port is in its edit: the warning shows over
// the port's own page, which stays, and the focus returns to the edit there.
TEST_F(OptionsDialogTest, ABadPortLeftForAnotherPageIsCheckedOnItsOwnPage) {
    // Each case names one way of leaving the proxy page and holds the input that does it.
    struct Case {
        const char* how;
        std::function<void(QTabWidget*)> leave;
    };
    // Clicks at the centre of the given tab's rectangle on the tab bar, as a user would, rather
    // than setting the index in code.
    const auto click = [](int tab) {
        return [tab](QTabWidget* pages) {
            QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(tab).center());
        };
    };
    const Case cases[] = {
        {"a click on the Start Up tab", click(0)},
        {"a click on the Check For Updates tab", click(1)},
        {"a click on the Tollmere Connections tab", click(2)},
        {"Ctrl+Tab", [](QTabWidget*) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
         }},
        {"Ctrl+Shift+Tab", [](QTabWidget*) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
         }},
    };
    auto* pages = Find<QTabWidget>("PageControlOpt");
    QWidget* pageAtWarning = nullptr;
    // Records which page is current at the moment the warning is shown, before delegating to the
    // scripted answer; the assertions below read the messages from this witness.
    class Witness : public ScriptedDialogs {
    public:
        std::function<void()> onMessage;
        int ShowMessageBox(const MessageBoxRequest& request) override {
            onMessage();
            return ScriptedDialogs::ShowMessageBox(request);
        }
    } witness;
    witness.onMessage = [&] { pageAtWarning = pages->currentWidget(); };
    AppOptions->SetUseProxy(true);
    form->LoadFromOptions();
    form->show();
    // Real focus and key navigation need the window active, so the test stops here if it never
    // becomes active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Each case starts again on the proxy page with a bad port in the focused edit, because
        // the previous case left the edit reset to 80.
        pages->setCurrentWidget(Find<QWidget>("tsProxyServer"));
        Edit("lePSPort")->setText("80x");
        Edit("lePSPort")->setFocus();
        ASSERT_TRUE(Edit("lePSPort")->hasFocus());
        witness.messages.clear();
        pageAtWarning = nullptr;
        c.leave(pages);
        // The warning may arrive only after the click or key has been processed, so the test waits
        // up to five seconds for it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !witness.messages.empty(); }, 5000));
        // Lets the pending events that return the page and the focus to the edit run before
        // checking them.
        QCoreApplication::processEvents();
        ASSERT_EQ(witness.messages.size(), 1u);
        EXPECT_EQ(witness.messages[0].type, mtWarning);
        EXPECT_EQ(pageAtWarning, Find<QWidget>("tsProxyServer"));
        EXPECT_EQ(pages->currentWidget(), Find<QWidget>("tsProxyServer"));
        // Index 3 is the proxy page's tab, so the tab bar must not have moved to the clicked or
        // next tab.
        EXPECT_EQ(pages->tabBar()->currentIndex(), 3);
        EXPECT_TRUE(Edit("lePSPort")->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), Edit("lePSPort"));
        EXPECT_EQ(Edit("lePSPort")->text(), "80");
        EXPECT_EQ(Edit("lePSPort")->selectedText(), "80");
    }
    // A good port lets the page go.
    Edit("lePSPort")->setText("3128");
    // With a valid port nothing stops the change, so the click on tab 0 takes effect and the text
    // is kept.
    click(0)(pages);
    QCoreApplication::processEvents();
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(Edit("lePSPort")->text(), "3128");
}

// The port text is checked only on focus-out; a text that was never checked falls back to 80 on
// store with no warning, even though AppOptions held 3128 just before.
TEST_F(OptionsDialogTest, APortTextThatNeverLeftTheEditIsStoredAs80) {
    form->LoadFromOptions();
    AppOptions->SetProxyPort(3128);
    Edit("lePSPort")->setText("31 28");
    form->StoreToOptions();
    EXPECT_EQ(Reloaded()->ProxyPort(), 80);
    EXPECT_TRUE(dialogs.messages.empty());
}

// Add takes the input box's answer exactly as typed: no trimming, and empty or duplicate lines are
// allowed. Edit replaces the selected line and keeps it selected, and Delete removes it after a
// Yes/Cancel confirmation. A cancelled input box or confirmation leaves the list unchanged.
TEST_F(OptionsDialogTest, AddEditAndDeleteAddressesThroughTheirBoxes) {
    const QString addCaption = "New Tollmere Server URL";
    const QString addPrompt = "Enter the full HTTP path to a tollmere server. This URL will then be "
                              "available as a selection in the Varnholt.";
    const QString editCaption = "Edit Tollmere Server URL";
    const QString editPrompt = "Enter the full HTTP path to this tollmere server. This URL will "
                               "then be available as a selection in the Varnholt.";
    struct Case {
        const char* name;
        const char* action;
        int selected;
        std::optional<QString> input;  // the input box's answer, nullopt: Cancel
        int answer;                    // the confirmation's answer
        QStringList lines;
        int selectedAfter;
    };
    // After an add or a delete no line is selected (-1); after an edit the edited row stays
    // selected.
    const Case cases[] = {
        {"add", "actAddZKServer", -1, QString("http://c/x"), 0, {"http://a", "http://b", "http://c/x"}, -1},
        {"add as typed", "actAddZKServer", -1, QString(" http://a "), 0, {"http://a", "http://b", " http://a "}, -1},
        {"add empty", "actAddZKServer", -1, QString(""), 0, {"http://a", "http://b", ""}, -1},
        {"add again", "actAddZKServer", -1, QString("http://a"), 0, {"http://a", "http://b", "http://a"}, -1},
        {"add cancelled", "actAddZKServer", -1, std::nullopt, 0, {"http://a", "http://b"}, -1},
        {"edit", "actEditZKServer", 1, QString("http://new"), 0, {"http://a", "http://new"}, 1},
        {"edit to empty", "actEditZKServer", 0, QString(""), 0, {"", "http://b"}, 0},
        {"edit cancelled", "actEditZKServer", 1, std::nullopt, 0, {"http://a", "http://b"}, 1},
        {"delete", "actDeleteZKServer", 0, std::nullopt, mrYes, {"http://b"}, -1},
        {"delete cancelled", "actDeleteZKServer", 1, std::nullopt, mrCancel, {"http://a", "http://b"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same two-line list and fresh scripted answers, so cases do
        // not affect each other.
        AppOptions->SetTollmereURLs({"http://a", "http://b"});
        form->LoadFromOptions();
        dialogs.inputs.clear();
        dialogs.messages.clear();
        dialogs.inputAnswers = {c.input};
        dialogs.messageAnswers = {c.answer};
        if (c.selected >= 0) Select(c.selected);

        EXPECT_TRUE(Action(c.action)->Execute());

        EXPECT_EQ(Lines(), c.lines);
        const QStringList before{"http://a", "http://b"};
        QListWidgetItem* current = URLs()->currentItem();
        // A current item that is not also selected counts as no selection, so -1 is expected.
        EXPECT_EQ(current && current->isSelected() ? URLs()->row(current) : -1, c.selectedAfter);
        if (QString(c.action) == "actDeleteZKServer") {
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].text,
                      "Are you sure you wish to delete this URL from the list?\nIf you delete it "
                      "from this list it can always be added again later.\n\nDelete " +
                          before[c.selected] + "?");
            EXPECT_EQ(dialogs.messages[0].type, mtConfirmation);
            EXPECT_EQ(dialogs.messages[0].buttons, (TMsgDlgButtons{mbYes, mbCancel}));
            // Delete shows no input box, so the input-box checks below apply only to add and edit.
            continue;
        }
        ASSERT_EQ(dialogs.inputs.size(), 1u);
        bool add = QString(c.action) == "actAddZKServer";
        EXPECT_EQ(dialogs.inputs[0].caption, add ? addCaption : editCaption);
        EXPECT_EQ(dialogs.inputs[0].prompt, add ? addPrompt : editPrompt);
        // Add opens the input box empty; Edit opens it holding the selected line's text.
        EXPECT_EQ(dialogs.inputs[0].text, add ? "" : before[c.selected]);
    }
}

// The Edit and Delete actions, and their buttons with them, are enabled only while a line is
// selected; deleting the only line leaves none selected, so they turn off again.
TEST_F(OptionsDialogTest, EditAndDeleteNeedASelectedLine) {
    AppOptions->SetTollmereURLs({"http://a"});
    form->LoadFromOptions();
    Application()->ProcessIdle();
    EXPECT_TRUE(Action("actAddZKServer")->isEnabled());
    EXPECT_FALSE(Action("actEditZKServer")->isEnabled());
    EXPECT_FALSE(Action("actDeleteZKServer")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>("btnEditZKServer")->isEnabled());

    Select(0);
    EXPECT_TRUE(Action("actEditZKServer")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>("btnDeleteZKServer")->isEnabled());

    dialogs.messageAnswers = {mrYes};
    Action("actDeleteZKServer")->Execute();
    Application()->ProcessIdle();
    EXPECT_FALSE(Action("actEditZKServer")->isEnabled());
    EXPECT_FALSE(Action("actDeleteZKServer")->isEnabled());
}

// Checkboxes enable their edits and switch their colour. Unchecking "remember log-in" also empties
// the user name and password, and they stay empty when it is checked again. Unchecking proxy
// authentication only disables its edits and keeps their text. Unchecking "use proxy" also
// unchecks and disables the authentication box.
TEST_F(OptionsDialogTest, EditsFollowTheirBoxesWithTheColourRule) {
    // As created: the proxy controls are off, the edits in the scroll-bar colour.
    for (const char* name : {"leProxyServer", "lePSPort", "lePSUserName", "lePSUserPassword"})
        EXPECT_TRUE(ShowsColour(Edit(name), false)) << name;
    EXPECT_FALSE(Check("cbUsePSAuthentication")->isEnabled());

    AppOptions->SetRememberLogInTollmere(true);
    AppOptions->SetTollmereUserName("admin");
    AppOptions->SetTollmerePassword("secret");
    AppOptions->SetUseProxy(true);
    AppOptions->SetUseProxyAuth(true);
    AppOptions->SetProxyName("proxy");
    AppOptions->SetProxyUserName("pu");
    form->LoadFromOptions();
    for (const char* name : {"leZKUserName", "leZKPassword", "leProxyServer", "lePSPort",
                             "lePSUserName", "lePSUserPassword"})
        EXPECT_TRUE(ShowsColour(Edit(name), true)) << name;

    Check("cbRememberZKLogIn")->setChecked(false);
    EXPECT_TRUE(ShowsColour(Edit("leZKUserName"), false));
    EXPECT_TRUE(ShowsColour(Edit("leZKPassword"), false));
    EXPECT_EQ(Edit("leZKUserName")->text(), "");
    EXPECT_EQ(Edit("leZKPassword")->text(), "");
    Check("cbRememberZKLogIn")->setChecked(true);
    EXPECT_TRUE(ShowsColour(Edit("leZKUserName"), true));
    EXPECT_EQ(Edit("leZKUserName")->text(), "");  // the texts do not come back

    Check("cbUsePSAuthentication")->setChecked(false);
    EXPECT_TRUE(ShowsColour(Edit("lePSUserName"), false));
    EXPECT_EQ(Edit("lePSUserName")->text(), "pu");
    Check("cbUsePSAuthentication")->setChecked(true);
    Check("cbUseProxy")->setChecked(false);
    EXPECT_FALSE(Check("cbUsePSAuthentication")->isChecked());
    EXPECT_FALSE(Check("cbUsePSAuthentication")->isEnabled());
    for (const char* name : {"leProxyServer", "lePSPort", "lePSUserName", "lePSUserPassword"})
        EXPECT_TRUE(ShowsColour(Edit(name), false)) << name;
    EXPECT_EQ(Edit("leProxyServer")->text(), "proxy");

    // The flags are stored off, but the proxy name and user name are kept; the log-in user name is
    // stored empty because the edit was cleared.
    form->StoreToOptions();
    EXPECT_FALSE(AppOptions->UseProxy());
    EXPECT_FALSE(AppOptions->UseProxyAuth());
    EXPECT_EQ(AppOptions->ProxyName(), "proxy");
    EXPECT_EQ(AppOptions->ProxyUserName(), "pu");
    EXPECT_EQ(AppOptions->TollmereUserName(), "");
}

// FUpdating holds the setters back, so the single SaveToRegistry below writes all values at once.
// Loading always returns to the start-up page, here from index 3, and leaves no URL selected. The
// reload shows every value, including the non-ASCII password and the fractional last-check value,
// coming back from the registry unchanged.
TEST_F(OptionsDialogTest, LoadAndStoreCarryEverySettingThroughTheRegistry) {
    AppOptions->FUpdating = true;
    AppOptions->SetShowTipsOnStartUp(false);
    AppOptions->SetCheckUpdates(true);
    AppOptions->SetCheckUpdatesDays(60);
    AppOptions->SetLastUpdateCheck(46000.75);
    AppOptions->SetUseProxy(true);
    AppOptions->SetProxyName("proxy.local");
    AppOptions->SetProxyPort(3128);
    AppOptions->SetUseProxyAuth(true);
    AppOptions->SetProxyUserName("proxy user");
    AppOptions->SetProxyPassword("proxy pass");
    AppOptions->SetTollmereURLs({"http://one/tollmere.dll/soap/ITollmereService", "http://two"});
    AppOptions->SetRememberLogInTollmere(true);
    AppOptions->SetTollmereUserName("admin");
    AppOptions->SetTollmerePassword("p\u00e4ss");
    AppOptions->FUpdating = false;
    AppOptions->SaveToRegistry();

    Find<QTabWidget>("PageControlOpt")->setCurrentIndex(3);
    form->LoadFromOptions();
    EXPECT_EQ(Find<QTabWidget>("PageControlOpt")->currentWidget()->objectName(), "TabSheetStartUpOpt");
    EXPECT_FALSE(Check("CheckBoxShowTipsOnStartUp")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>("RadioButtonCheckAuto")->isChecked());
    EXPECT_TRUE(Find<QComboBox>("ComboBoxUpdateFreq")->isEnabled());
    // 60 days is expected to show as the "Two Months" entry of the frequency list.
    EXPECT_EQ(Find<QComboBox>("ComboBoxUpdateFreq")->currentText(), "Two Months");
    EXPECT_EQ(Find<QLabel>("LabelLastCheck")->text(),
              QLocale().toString(QDate(2025, 12, 9), QLocale::ShortFormat));
    EXPECT_EQ(Edit("lePSPort")->text(), "3128");
    EXPECT_EQ(Edit("lePSUserPassword")->text(), "proxy pass");
    EXPECT_EQ(Lines(), AppOptions->TollmereURLs());
    EXPECT_EQ(URLs()->currentRow(), -1);
    EXPECT_EQ(Edit("leZKPassword")->text(), "p\u00e4ss");

    form->StoreToOptions();
    auto stored = Reloaded();
    EXPECT_FALSE(stored->ShowTipsOnStartUp());
    EXPECT_TRUE(stored->CheckUpdates());
    EXPECT_EQ(stored->CheckUpdatesDays(), 60);
    EXPECT_EQ(stored->LastUpdateCheck(), 46000.75);
    EXPECT_TRUE(stored->UseProxy());
    EXPECT_EQ(stored->ProxyName(), "proxy.local");
    EXPECT_EQ(stored->ProxyPort(), 3128);
    EXPECT_TRUE(stored->UseProxyAuth());
    EXPECT_EQ(stored->ProxyUserName(), "proxy user");
    EXPECT_EQ(stored->ProxyPassword(), "proxy pass");
    EXPECT_EQ(stored->TollmereURLs(), AppOptions->TollmereURLs());
    EXPECT_TRUE(stored->RememberLogInTollmere());
    EXPECT_EQ(stored->TollmereUserName(), "admin");
    EXPECT_EQ(stored->TollmerePassword(), "p\u00e4ss");
}

// The cases run in order on one shared AppOptions, so values a case stores or leaves untouched
// carry into the next. Ten days shows as a week and is stored back as 7. "Never check" disables
// the frequency list and keeps the stored days (30). 36526.0 as the last check shows "Unknown". A
// log-in that is not remembered loads into disabled, empty edits and is stored empty.
TEST_F(OptionsDialogTest, TheDialogsOwnRulesOnLoadAndStore) {
    struct Case {
        const char* name;
        std::function<void()> set;   // on AppOptions before the load
        std::function<void()> edit;  // on the dialog before the store
        std::function<void()> check; // after the store
    };
    const Case cases[] = {
        {"ten days show as a week and are stored as seven", [] { AppOptions->SetCheckUpdatesDays(10); },
         [this] { EXPECT_EQ(Find<QComboBox>("ComboBoxUpdateFreq")->currentText(), "Week"); },
         [] { EXPECT_EQ(Reloaded()->CheckUpdatesDays(), 7); }},
        {"never check keeps the days of the disabled list",
         [] { AppOptions->SetCheckUpdatesDays(30); },
         [this] {
             Find<QRadioButton>("RadioButtonNeverCheck")->setChecked(true);
             EXPECT_FALSE(Find<QComboBox>("ComboBoxUpdateFreq")->isEnabled());
         },
         [] {
             // Each Reloaded call builds its own TOptions from the registry, so both checks read
             // stored values rather than memory.
             EXPECT_FALSE(Reloaded()->CheckUpdates());
             EXPECT_EQ(Reloaded()->CheckUpdatesDays(), 30);
         }},
        {"no check yet shows Unknown", [] { AppOptions->SetLastUpdateCheck(36526.0); },
         [this] { EXPECT_EQ(Find<QLabel>("LabelLastCheck")->text(), "Unknown"); }, [] {}},
        {"a log-in not remembered opens empty and is stored empty",
         [] {
             AppOptions->SetTollmereUserName("admin");
             AppOptions->SetTollmerePassword("secret");
             AppOptions->SetRememberLogInTollmere(false);
         },
         [this] {
             EXPECT_TRUE(ShowsColour(Edit("leZKUserName"), false));
             EXPECT_EQ(Edit("leZKUserName")->text(), "");
             EXPECT_EQ(Edit("leZKPassword")->text(), "");
         },
         [] {
             EXPECT_EQ(Reloaded()->TollmereUserName(), "");
             EXPECT_EQ(Reloaded()->TollmerePassword(), "");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        form->LoadFromOptions();
        c.edit();
        form->StoreToOptions();
        c.check();
    }
}

// RegistryWrites counts writes under the private settings folder. One plain save sets the
// baseline, and a load followed by a store must add exactly that many, showing the store batches
// all setters into a single save. This holds even though the days go from 10 to 7, and FUpdating
// must be off again afterwards.
TEST_F(OptionsDialogTest, StoringAnUnchangedDialogWritesTheRegistryOnce) {
    AppOptions->SetTollmereURLs({"http://a", "http://b"});
    // Shown as a week, so the store changes a value: outside a batch that alone would save.
    AppOptions->SetCheckUpdatesDays(10);
    RegistryWrites writes(settings.Folder());
    AppOptions->SaveToRegistry();
    const int oneSave = writes.Count();
    ASSERT_GT(oneSave, 0);

    form->LoadFromOptions();
    form->StoreToOptions();
    EXPECT_EQ(writes.Count() - oneSave, oneSave);
    EXPECT_FALSE(AppOptions->FUpdating);
    EXPECT_EQ(Reloaded()->CheckUpdatesDays(), 7);
}

// Pointing the registry folder below a plain file makes the save throw. The store must still end
// its batch, keep the edited proxy name in memory, and the folder is pointed back afterwards for
// the later tests.
TEST_F(OptionsDialogTest, AFailedSaveStillEndsTheBatchAndKeepsTheValuesInMemory) {
    form->LoadFromOptions();
    Edit("leProxyServer")->setText("proxy.new");
    // A folder inside a plain file can never be made.
    QFile blocker(QDir(settings.Folder()).filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    qputenv("WARDENFELL_USER_REGISTRY_DIR", blocker.fileName().toUtf8() + "/user");
    EXPECT_ANY_THROW(form->StoreToOptions());
    EXPECT_FALSE(AppOptions->FUpdating);
    EXPECT_EQ(AppOptions->ProxyName(), "proxy.new");
    qputenv("WARDENFELL_USER_REGISTRY_DIR", settings.Folder().toUtf8());
}

TEST_F(OptionsDialogTest, OnlyOKStoresAndEveryShowingOpensOnTheStartUpPage) {
    AppOptions->SetTollmereURLs({"http://a", "http://b"});
    for (int result : {mrCancel, mrOk}) {
        SCOPED_TRACE(result);
        dialogs.inputAnswers = {QString("http://c"), QString("http://B")};
        dialogs.messageAnswers = {mrYes};
        QString openedOn;
        SetModalAnswer([&](TForm& f) {
            auto& options = static_cast<TFormOptions&>(f);
            openedOn = options.PageControlOpt->currentWidget()->objectName();
            options.PageControlOpt->setCurrentIndex(2);
            // Action and Check search the fixture's form, so these steps rely on the shown dialog
            // being the form SetUp made FormOptions.
            Action("actAddZKServer")->Execute();
            Select(1);
            Action("actEditZKServer")->Execute();
            Select(0);
            Action("actDeleteZKServer")->Execute();
            Check("cbUseProxy")->setChecked(true);
            f.findChild<QPushButton*>(result == mrOk ? "Button1" : "Button3")->click();
        });
        main->ActionOptionsExecute();
        EXPECT_EQ(openedOn, "TabSheetStartUpOpt");
        QStringList expected = result == mrOk ? QStringList{"http://B", "http://c"}
                                              : QStringList{"http://a", "http://b"};
        EXPECT_EQ(AppOptions->TollmereURLs(), expected);
        EXPECT_EQ(Reloaded()->TollmereURLs(), expected);
        EXPECT_EQ(Reloaded()->UseProxy(), result == mrOk);
    }
}

// Each of the four pages has its own help topic number. The Help button asks the viewer for that
// topic in the current help file, and F1 from the port edit on page 3 gives the same topic as the
// button there.
TEST_F(OptionsDialogTest, HelpOpensTheTopicOfThePageShowing) {
    form->LoadFromOptions();
    Application()->SetHelpFile("Help/Wardenfell_HELP.qhc");
    const int topics[] = {4026, 3517, 3681, 3941};
    for (int page = 0; page < 4; ++page) {
        help.calls.clear();
        Find<QTabWidget>("PageControlOpt")->setCurrentIndex(page);
        Find<QPushButton>("ButtonHelp")->click();
        EXPECT_EQ(help.calls, QStringList{QString("topic Help/Wardenfell_HELP.qhc %1").arg(topics[page])});
    }
    EXPECT_EQ(Find<QPushButton>("ButtonHelp")->text(), "&Help...");

    // F1 wherever the focus is in the dialog.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    Find<QTabWidget>("PageControlOpt")->setCurrentIndex(3);
    Edit("lePSPort")->setFocus();
    help.calls.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_EQ(help.calls, QStringList{"topic Help/Wardenfell_HELP.qhc 3941"});
}

// A context-menu event over a visible group shows exactly one popup with that group's string,
// placed at the group's top centre in global coordinates. Groups hidden on the current page are
// skipped, so each group is tested on its own page.
TEST_F(OptionsDialogTest, EachGroupShowsItsTextPopupOverItsTopCentre) {
    form->LoadFromOptions();
    form->show();
    const std::pair<const char*, int> groups[] = {
        {"GroupBoxStartUp", 1734}, {"GroupBoxChkUpdate", 1749}, {"gbKnownZKURLs", 1766},
        {"gbRememberLogIn", 1767}, {"gbProxy", 1768},
    };
    for (int page = 0; page < 4; ++page) {
        Find<QTabWidget>("PageControlOpt")->setCurrentIndex(page);
        for (auto [name, id] : groups) {
            QGroupBox* group = Find<QGroupBox>(name);
            if (!group->isVisible()) continue;
            SCOPED_TRACE(name);
            help.popups.clear();
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 3),
                                    group->mapToGlobal(QPoint(3, 3)), Qt::NoModifier);
            QApplication::sendEvent(group, &event);
            ASSERT_EQ(help.popups.size(), 1u);
            EXPECT_EQ(help.popups[0].pszText, LoadStr(id));
            EXPECT_FALSE(help.popups[0].pszText.isEmpty());
            EXPECT_EQ(help.popups[0].pt,
                      group->parentWidget()->mapToGlobal(QPoint(group->x() + group->width() / 2, group->y())));
        }
    }
    // Only the last group tested leaves its popup in the list, since the list is cleared before
    // each group.
    EXPECT_EQ(help.popups.size(), 1u);
}

// The last check starts at the value that shows "Unknown". Check Now opens the update check as a
// second modal dialog, run against a local HTTP server answering "True", and that dialog is
// cancelled. The label then shows today's date, and even though the options dialog is cancelled
// the reload finds the check's time stored, cut to whole days by floor.
TEST_F(OptionsDialogTest, CheckNowShowsTheDateACheckStoredAndCancelKeepsIt) {
    AppOptions->SetLastUpdateCheck(36526.0);
    RawHttpServer publisher(RawReply("HTTP/1.1 200 OK", "True"));
    qputenv("WARDENFELL_PUBLISHER", publisher.Address().c_str());
    QStringList dialogsShown;
    SetModalAnswer([&](TForm& f) {
        dialogsShown << f.objectName();
        // The options dialog is the first modal shown; any other form here is the update-check
        // dialog opened by Check Now.
        if (f.objectName() != "FormOptions") {
            // The update check, run for real against the publisher on loopback.
            auto* status = f.findChild<QLabel*>("LabelStatus");
            EXPECT_TRUE(QTest::qWaitFor([&] { return !publisher.Requests().empty(); }, 5000));
            EXPECT_TRUE(QTest::qWaitFor([&] { return !status->text().startsWith("Checking"); }, 5000));
            f.SetModalResult(mrCancel);
            return;
        }
        EXPECT_EQ(f.findChild<QLabel*>("LabelLastCheck")->text(), "Unknown");
        f.findChild<QPushButton*>("ButtonCheckNow")->click();
        EXPECT_EQ(f.findChild<QLabel*>("LabelLastCheck")->text(),
                  QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
        f.findChild<QPushButton*>("Button3")->click();
    });
    main->ActionOptionsExecute();
    qunsetenv("WARDENFELL_PUBLISHER");
    EXPECT_EQ(dialogsShown.size(), 2);
    // The expected value keeps only the day part of the current local time, matching the whole-day
    // value the check is expected to store.
    EXPECT_EQ(Reloaded()->LastUpdateCheck(), std::floor(NowLocal()));
}
