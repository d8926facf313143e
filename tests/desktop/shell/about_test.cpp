#include <gtest/gtest.h>

#include "form_about.h"
#include "scripted_dialogs.h"
#include "version_info.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace platform::dialogs;
using namespace platform::forms;
using namespace platform::versioninfo;
using namespace varnholt;

namespace {

// Reads the named value from the version information of the test executable itself, which is the
// source the box's labels are compared against.
QString OwnValue(const char* key) {
    return TVersionInfo::GetVersionInfo(QCoreApplication::applicationFilePath(), key);
}

struct Labels {
    QString version, copyright, comments;
};

class AboutTest : public ::testing::Test {
protected:
    ScriptedDialogs dialogs;
    TFormAbout about;

    // Clears the scripted answer so that no later modal showing runs a lambda that captured locals
    // of a finished Show.
    void TearDown() override { SetModalAnswer(nullptr); }

    QLabel* Label(const char* name) { return about.findChild<QLabel*>(name); }

    // Shows the box, notes its labels, and closes it with OK.
    Labels Show(int& result) {
        Labels seen;
        // Runs inside ShowModal after the box has filled its labels. Clicking OK ends the modal
        // loop, so seen, which is captured by reference, is complete before ShowModal returns.
        SetModalAnswer([&](TForm& f) {
            seen = {Label("LabelVersion")->text(), Label("LabelCopyright")->text(),
                    Label("LabelComments")->text()};
            QTest::mouseClick(f.findChild<QPushButton*>("ButtonOK"), Qt::LeftButton);
        });
        result = about.ShowModal();
        return seen;
    }
};

TEST_F(AboutTest, ShowsTheProgramsVersionCopyrightAndSupportNote) {
    int result = 0;
    Labels seen = Show(result);
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(seen.version, "Version: " VARNHOLT_VERSION);
    EXPECT_EQ(seen.copyright, OwnValue("LegalCopyright"));
    EXPECT_EQ(seen.comments, OwnValue("FileDescription"));
    // Without these checks, an empty label would pass against an empty version value.
    EXPECT_FALSE(seen.copyright.isEmpty());
    EXPECT_FALSE(seen.comments.isEmpty());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(about.windowTitle(), "About Varnholt");
    EXPECT_EQ(Label("Label1")->text(), "Varnholt");
}

TEST_F(AboutTest, EveryShowingFillsTheLabelsAgain) {
    int result = 0;
    Show(result);
    // Overwriting the labels after the first showing proves that the second showing fills them
    // again.
    for (const char* name : {"LabelVersion", "LabelCopyright", "LabelComments"})
        Label(name)->setText("stale");
    Labels seen = Show(result);
    EXPECT_EQ(seen.version, "Version: " VARNHOLT_VERSION);
    EXPECT_EQ(seen.copyright, OwnValue("LegalCopyright"));
    EXPECT_EQ(seen.comments, OwnValue("FileDescription"));
}

TEST_F(AboutTest, SupportNoteFitsItsLabel) {
    QLabel* comments = Label("LabelComments");
    comments->setText(OwnValue("FileDescription"));
    // The label must keep its designed size, and the description must fit its width without
    // needing more height than that.
    EXPECT_EQ(comments->size(), QSize(393, 33));
    EXPECT_LE(comments->heightForWidth(393), 33);
}

}  // namespace
