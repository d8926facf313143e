#include "application.h"
#include "html_help.h"
#include "qt_help_viewer.h"

#include <QHelpContentItem>
#include <QHelpContentModel>
#include <QHelpContentWidget>
#include <QDialog>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

using namespace platform::forms;
using namespace platform::help;

namespace {

const QString kHelpFile = "Help/Wardenfell_HELP.qhc";  // beside the test programs, as beside the program

// Opens help through the application and the real viewer, as the program's
// help actions do; closes whatever the test opened.
class HelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetHelpViewer(nullptr);
        Application()->SetHelpFile(kHelpFile);
    }
    void TearDown() override {
        if (THelpWindow* window = Viewer().Window())
            window->close();
        if (THelpPopup* popup = Viewer().Popup())
            popup->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static QtHelpViewer& Viewer() { return ProgramHelpViewer(); }
    static QTextBrowser* Page() { return Viewer().Window()->findChild<QTextBrowser*>("HelpPage"); }
    static QHelpContentWidget* Contents() {
        return Viewer().Window()->findChild<QHelpContentWidget*>("HelpContents");
    }
    // The contents are read in the background after the collection opens.
    static bool ContentsRead() {
        return QTest::qWaitFor([] { return Contents()->model()->rowCount() > 0 && !Page()->source().isEmpty(); },
                               10000);
    }
    static QString PageFile() { return Page()->source().fileName(); }
};

}  // namespace

TEST_F(HelpTest, HelpOpensTopic3608WithTheContentsPane) {
    QDir::setCurrent("/");
    Application()->HelpContext(3608);
    Application()->HelpContents();
    THelpWindow* window = Viewer().Window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(Contents()->isVisible());
    ASSERT_TRUE(ContentsRead());
    EXPECT_EQ(PageFile(), "main_window.html");
    EXPECT_TRUE(Page()->toPlainText().contains("The main window is where every task starts"));
    EXPECT_EQ(window->windowTitle(), "The Varnholt main window");
    // The topic is the one marked in the contents.
    EXPECT_EQ(Contents()->indexOf(Page()->source()), Contents()->currentIndex());
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty());
}

TEST_F(HelpTest, EveryTopicNumberOfTheProgramHasItsPage) {
    struct Case {
        int topic;
        const char* page;
        const char* heading;
    };
    const Case cases[] = {
        {3608, "main_window.html", "The Varnholt main window"},
        {3501, "update_check.html", "Checking for updates"},
        {4026, "options_startup.html", "Options: Start Up"},
        {3517, "options_updates.html", "Options: Check For Updates"},
        {3681, "options_connections.html", "Options: Tollmere Connections"},
        {3941, "options_proxy.html", "Options: Proxy Server"},
        {3692, "remote_admin.html", "Remote Administrator: connecting to a Tollmere server"},
        {3634, "remote_admin_accounts.html", "Remote Administrator: administrator accounts"},
        {3706, "database_connection.html", "Database connection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic);
        Application()->HelpContext(c.topic);
        EXPECT_EQ(PageFile(), c.page);
        EXPECT_TRUE(Page()->toPlainText().startsWith(c.heading)) << Page()->toPlainText().left(80).toStdString();
    }
    // A dialog's topic comes without the contents pane.
    EXPECT_FALSE(Contents()->isVisible());
}

TEST_F(HelpTest, AnUnknownTopicShowsTheContentsPageAndSaysSo) {
    Application()->HelpContext(12345);
    ASSERT_TRUE(ContentsRead());
    EXPECT_EQ(PageFile(), "contents.html");
    EXPECT_EQ(Viewer().Window()->statusBar()->currentMessage().toStdString(),
              "This help file has no topic number 12345.");
    Application()->HelpContext(3501);  // and the window goes on working
    EXPECT_EQ(PageFile(), "update_check.html");
}

TEST_F(HelpTest, AMissingHelpFileIsReportedInTheHelpWindow) {
    Application()->SetHelpFile("Help/Missing_HELP.qhc");
    Application()->HelpContext(3608);
    QString expected = "The help file " + Application()->ProgramFolder() + "Help/Missing_HELP.qhc does not exist.";
    EXPECT_EQ(Viewer().Window()->statusBar()->currentMessage().toStdString(), expected.toStdString());
    EXPECT_TRUE(Page()->toPlainText().contains(expected));
    Application()->HelpContents();  // the notice stays
    EXPECT_TRUE(Page()->toPlainText().contains(expected));
}

TEST_F(HelpTest, APopupPutsItsTopCentreAtThePointAndClosesOnAKeyOrClick) {
    struct Case {
        QPoint point;
        QString text;
    };
    const Case cases[] = {
        {{400, 300}, "Help Button.\nClick this button to get help."},
        {{401, 120}, "x"},
        {{333, 200}, "Options Button.\nClick this button to open the options dialog that allow to configure the "
                     "Varnholt."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        HH_POPUP popup;
        popup.cbStruct = 52;
        popup.pszText = c.text;
        popup.pt = c.point;
        popup.clrForeground = popup.clrBackground = -1;
        popup.rcMargins.setCoords(-1, -1, -1, -1);
        HtmlHelp(QString(), HH_DISPLAY_TEXT_POPUP, 0, &popup);
        THelpPopup* shown = Viewer().Popup();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(shown->findChild<QLabel*>("HelpPopupText")->text(), c.text);
        QRect frame = shown->frameGeometry();
        EXPECT_EQ(frame.top(), c.point.y());
        EXPECT_EQ(frame.left() + frame.width() / 2, c.point.x()) << frame.width();
    }
    QTest::keyClick(Viewer().Popup(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Viewer().Popup(), nullptr);

    HH_POPUP popup;
    popup.pszText = "Tollmere Remote Administrator Button.";
    popup.pt = {1, 10};  // at the screen's edge it moves inwards
    popup.clrBackground = 0x00FFFFFF;
    popup.rcMargins.setCoords(2, 2, 2, 2);
    HtmlHelp(QString(), HH_DISPLAY_TEXT_POPUP, 0, &popup);
    EXPECT_EQ(Viewer().Popup()->frameGeometry().left(), 0);
    EXPECT_EQ(Viewer().Popup()->palette().color(QPalette::Window), QColor(Qt::white));
    QTest::mouseClick(Viewer().Popup(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Viewer().Popup(), nullptr);
}

TEST_F(HelpTest, HelpAskedForWhileAModalDialogRunsBelongsToThatDialog) {
    auto dialog = std::make_unique<QDialog>();
    dialog->setModal(true);
    dialog->show();
    Application()->HelpContext(3706);
    ASSERT_NE(Viewer().Window(), nullptr);
    EXPECT_EQ(Viewer().Window()->parentWidget(), dialog.get());  // so it takes input beside the dialog
    EXPECT_TRUE(Viewer().Window()->isWindow());
    HH_POPUP popup;
    popup.pszText = "Proxy Server Details.";
    popup.pt = {200, 200};
    HtmlHelp(QString(), HH_DISPLAY_TEXT_POPUP, 0, &popup);
    EXPECT_EQ(Viewer().Popup()->parentWidget(), dialog.get());

    dialog.reset();  // its help goes with it
    EXPECT_EQ(Viewer().Window(), nullptr);
    Application()->HelpContext(3608);
    EXPECT_EQ(Viewer().Window()->parentWidget(), nullptr);
    EXPECT_EQ(PageFile(), "main_window.html");
}
