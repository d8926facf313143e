/*
 * Exercises the tip-of-the-day dialog. Each case runs Execute with a scripted modal answer that
 * records the caption, the heading, the button states, the check box and the tip after each button
 * press, then closes the dialog with OK. The dialog keeps its position as CurrentTip under a
 * registry key, so the tests seed and read that value through TRegistry to check wrapping,
 * out-of-range values and failures before the dialog opens. Tips also come from registry string
 * values or from an INI section. The main window's embedded tips, and what it keeps of the check
 * box, are checked last.
 */
#include "als_tip_dlg.h"

#include "exceptions.h"
#include "form.h"
#include "form_main.h"
#include "options.h"
#include "private_settings.h"
#include "registry.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace platform::dialogs;
using namespace platform::forms;
using namespace platform::registry;
using namespace varnholt;

namespace {

// Joins a file name onto the settings folder. The tests use it to reach the registry file
// current_user.reg and the INI files they write.
QString FileIn(const PrivateSettings& settings, const QString& name) {
    return QDir(settings.Folder()).filePath(name);
}

// The fixture's dialog reads and writes its CurrentTip position under this key, and the main
// window's dialog uses the same path.
const char* const kTipsKey = "\\Software\\Wardenfell\\Harlmoor\\Tips";

// What the dialog showed while it was open.
struct Showing {
    bool opened = false;
    QString caption, title;
    QStringList tips;  // the tip at opening, then after each press of a button
    bool nextEnabled = false, prevEnabled = false, prevVisible = false, boxTicked = false;
};

QLabel* Label(TForm& form, const char* name) { return form.findChild<QLabel*>(name); }
QPushButton* Button(TForm& form, const char* name) { return form.findChild<QPushButton*>(name); }

// Returns nullopt when the key or the value is absent, so a test can tell a position that was
// never written from a stored 0.
std::optional<int32_t> StoredTipIn(const char* key) {
    TRegistry reg;
    if (!reg.OpenKey(key, false) || !reg.ValueExists("CurrentTip")) return std::nullopt;
    return reg.ReadInteger("CurrentTip");
}

class TipDlgTest : public ::testing::Test {
protected:
    PrivateSettings settings;
    TALSTipDlg dlg;

    void SetUp() override {
        dlg.RegistryKey = kTipsKey;
        // Four tips, so index 3 is the last one, which the wrap-around cases depend on.
        dlg.SetTipValues({"tip 0", "tip 1", "tip 2", "tip 3"});
    }
    void TearDown() override { SetModalAnswer({}); }

    // Runs Execute: the answer presses the named buttons in order, unticks the
    // box when asked, and closes with OK.
    Showing Run(const QStringList& presses = {}, bool untick = false) {
        // Each press appends the label text, so tips holds one entry plus one per press.
        Showing showing;
        SetModalAnswer([&](TForm& form) {
            showing.opened = true;
            showing.caption = form.windowTitle();
            showing.title = Label(form, "TipTitleLbl")->text();
            showing.nextEnabled = Button(form, "NextBtn")->isEnabled();
            showing.prevEnabled = Button(form, "PrevBtn")->isEnabled();
            showing.prevVisible = Button(form, "PrevBtn")->isVisible();
            showing.boxTicked = form.findChild<QCheckBox*>("ShowChk")->isChecked();
            showing.tips << Label(form, "TipLbl")->text();
            for (const QString& press : presses) {
                Button(form, press.toUtf8())->click();
                showing.tips << Label(form, "TipLbl")->text();
            }
            // Unticking before OK makes Execute return false and clears ShowAtStartup.
            if (untick) form.findChild<QCheckBox*>("ShowChk")->setChecked(false);
            Button(form, "OKBtn")->click();
        });
        // last keeps Execute's result for tests that check what the box did to it.
        last = dlg.Execute();
        return showing;
    }

    static std::optional<int32_t> StoredTip() { return StoredTipIn(kTipsKey); }
    static void StoreTip(int32_t index) {
        TRegistry reg;
        // ASSERT_TRUE in a void helper returns only from StoreTip, but the failure is still
        // recorded for the test.
        ASSERT_TRUE(reg.OpenKey(kTipsKey, true));
        reg.WriteInteger("CurrentTip", index);
    }

    bool last = false;
};

}  // namespace

TEST_F(TipDlgTest, EachRunGoesOnAfterTheTipLastShownAndWrapsAround) {
    // Nothing is stored yet, so the dialog opens at tip 0. Two presses of Next reach tip 2, and
    // closing stores 2.
    Showing first = Run({"NextBtn", "NextBtn"});
    EXPECT_EQ(first.tips, (QStringList{"tip 0", "tip 1", "tip 2"}));
    EXPECT_EQ(StoredTip(), 2);  // the key made by the close

    // A new instance shows that the starting point comes only from the stored position: after 2
    // comes tip 3.
    TALSTipDlg nextRun;  // the program started again
    nextRun.RegistryKey = kTipsKey;
    nextRun.SetTipValues(dlg.Tips);
    SetModalAnswer([](TForm& form) {
        EXPECT_EQ(Label(form, "TipLbl")->text(), "tip 3");
        form.SetModalResult(mrOk);
    });
    nextRun.Execute();
    EXPECT_EQ(StoredTip(), 3);

    // Stored 3 is the last index, so the run opens at tip 0, and Prev from 0 goes to 3, which is
    // stored again.
    EXPECT_EQ(Run({"PrevBtn"}).tips, (QStringList{"tip 0", "tip 3"}));  // after the last comes the first
    EXPECT_EQ(StoredTip(), 3);
    EXPECT_EQ(Run({"NextBtn", "PrevBtn", "PrevBtn"}).tips,
              (QStringList{"tip 0", "tip 1", "tip 0", "tip 3"}));
}

// With no tips, both buttons are disabled and the tip label is empty. A missing position is
// written as 0, and any stored value, even -7, is written back unchanged. With a non-empty list, a
// value below -1 makes Execute throw instead.
TEST_F(TipDlgTest, AnEmptyListOpensWithoutATipAndKeepsThePosition) {
    dlg.SetTipValues({});
    struct Case { std::optional<int32_t> stored; int32_t written; } cases[] = {
        {std::nullopt, 0},
        {5, 5},
        {-7, -7},
    };
    for (const Case& c : cases) {
        PrivateSettings fresh;
        if (c.stored) StoreTip(*c.stored);
        Showing showing = Run();
        ASSERT_TRUE(showing.opened);
        EXPECT_EQ(showing.tips, QStringList{""});
        EXPECT_FALSE(showing.nextEnabled);
        EXPECT_FALSE(showing.prevEnabled);
        EXPECT_EQ(StoredTip(), c.written);
    }
}

TEST_F(TipDlgTest, RandomOrderAlternatesTwoTipsRepeatsOneAndHidesPrevious) {
    dlg.RandomTips = true;
    dlg.SetTipValues({"only"});
    // With one tip, Next can only show the same tip again, Prev stays hidden, and position 0 is
    // stored.
    Showing one = Run({"NextBtn", "NextBtn"});
    EXPECT_EQ(one.tips, (QStringList{"only", "only", "only"}));
    EXPECT_FALSE(one.prevVisible);
    EXPECT_EQ(StoredTip(), 0);

    dlg.SetTipValues({"A", "B"});
    // With two tips, random order may not repeat the tip on screen, so every press must switch to
    // the other tip.
    Showing two = Run({"NextBtn", "NextBtn", "NextBtn"});
    ASSERT_EQ(two.tips.size(), 4);
    for (int i = 1; i < two.tips.size(); ++i) EXPECT_NE(two.tips[i], two.tips[i - 1]) << i;
    EXPECT_FALSE(two.prevVisible);
}

TEST_F(TipDlgTest, RandomOrderNeverRepeatsTheTipOnScreen) {
    dlg.RandomTips = true;
    // Forty presses give 41 recorded tips. Each must differ from the one before it and come from
    // the list.
    Showing showing = Run(QStringList(40, "NextBtn"));
    for (int i = 1; i < showing.tips.size(); ++i) {
        EXPECT_NE(showing.tips[i], showing.tips[i - 1]) << i;
        EXPECT_TRUE(dlg.Tips.contains(showing.tips[i])) << showing.tips[i].toStdString();
    }
}

TEST_F(TipDlgTest, AStoredPositionTheListCannotHold) {
    struct Case { const char* name; bool random; int32_t stored; std::optional<QString> opens; };
    // In list order the dialog opens at the stored position plus one, wrapping to 0. So 3 (the
    // last index) and -1 both give tip 0, and 99, which is past the end, also gives tip 0. In
    // random order the opening tip is not fixed.
    const Case cases[] = {
        {"at the last tip, list order", false, 3, "tip 0"},
        {"beyond the list, list order", false, 99, "tip 0"},
        {"minus one, list order", false, -1, "tip 0"},
        {"beyond the list, random order", true, 99, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreTip(c.stored);
        dlg.RandomTips = c.random;
        Showing showing = Run();
        ASSERT_TRUE(showing.opened);
        if (c.opens) {
            EXPECT_EQ(showing.tips[0], *c.opens);
        }
        EXPECT_TRUE(dlg.Tips.contains(showing.tips[0]));
        std::optional<int32_t> stored = StoredTip();
        ASSERT_TRUE(stored);
        // The written position must index the tip that was shown, so an out-of-range stored value
        // is never written back.
        EXPECT_EQ(dlg.Tips[*stored], showing.tips[0]);
    }
}

TEST_F(TipDlgTest, FailuresBeforeTheDialogOpensWriteNothing) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QString key;
    };
    // A key that exists without CurrentTip fails, while a key that does not exist at all opens at
    // tip 0, as the empty-list case with no stored value shows.
    const Case cases[] = {
        {"key without CurrentTip",
         [] {
             TRegistry reg;
             ASSERT_TRUE(reg.OpenKey(kTipsKey, true));
             reg.WriteString("Other", "x");
         },
         kTipsKey},
        {"CurrentTip as text",
         [] {
             TRegistry reg;
             ASSERT_TRUE(reg.OpenKey(kTipsKey, true));
             reg.WriteString("CurrentTip", "2");
         },
         kTipsKey},
        {"empty key: the root holds no CurrentTip",
         [] {
             TRegistry reg;
             ASSERT_TRUE(reg.OpenKey("", true));
             reg.WriteString("Other", "x");
         },
         ""},
        {"a position below minus one", [] { StoreTip(-5); }, kTipsKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateSettings fresh;
        c.prepare();
        QFile file(FileIn(fresh, "current_user.reg"));
        // A missing file reads as an empty array, so "absent before and after" also compares
        // equal.
        QByteArray before = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        file.close();
        dlg.RegistryKey = c.key;
        bool opened = false;
        SetModalAnswer([&](TForm&) { opened = true; });
        // Execute must throw before the modal answer runs and must leave the registry file byte
        // for byte unchanged.
        EXPECT_ANY_THROW(dlg.Execute());
        EXPECT_FALSE(opened);
        QByteArray after = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        EXPECT_EQ(after, before);
    }
}

TEST_F(TipDlgTest, AKeyThatCannotBeMadeIsLeftUnwrittenWithoutAnError) {
    // No one, not even root, makes folders in /proc.
    const QByteArray machine = qgetenv("WARDENFELL_MACHINE_REGISTRY_DIR");
    qputenv("WARDENFELL_MACHINE_REGISTRY_DIR", "/proc/no-such-registry-folder");
    dlg.RegistryRoot = LOCAL_MACHINE;
    Showing showing;
    // Although the position cannot be stored, the dialog still opens, steps through the tips, and
    // throws nothing.
    EXPECT_NO_THROW(showing = Run({"NextBtn"}));
    EXPECT_EQ(showing.tips, (QStringList{"tip 0", "tip 1"}));
    qputenv("WARDENFELL_MACHINE_REGISTRY_DIR", machine);
}

TEST_F(TipDlgTest, CaptionsHeadingsAndTheBox) {
    // Without a CRLFSubstitute the marker stays literal. Once it is set to "nl;", each occurrence
    // becomes CR LF.
    dlg.SetTipValues({"Headingnl;nl;The sentence."});
    Showing plain = Run();
    EXPECT_EQ(plain.caption, "Tip of the day");
    EXPECT_EQ(plain.title, "Did you know...");
    EXPECT_EQ(plain.tips[0], "Headingnl;nl;The sentence.");
    EXPECT_TRUE(plain.boxTicked);

    dlg.DlgCaption = "Varnholt Tips";
    dlg.TipTitle = "Remember...";
    dlg.CRLFSubstitute = "nl;";
    Showing set = Run({}, /*untick=*/true);
    EXPECT_EQ(set.caption, "Varnholt Tips");
    EXPECT_EQ(set.title, "Remember...");
    EXPECT_EQ(set.tips[0], "Heading\r\n\r\nThe sentence.");
    EXPECT_FALSE(last);
    EXPECT_FALSE(dlg.ShowAtStartup);
    // The box starts from ShowAtStartup, which the unticked close cleared.
    EXPECT_FALSE(Run().boxTicked);  // the next call of the run starts unticked
}

TEST_F(TipDlgTest, TipsFromTheRegistryAreItsTextValues) {
    {
        TRegistry reg;
        // Only the two string values count as tips, in the order written. The integer CurrentTip
        // and the expandable string are skipped.
        ASSERT_TRUE(reg.OpenKey("\\Software\\Tips Source", true));
        reg.WriteString("First", "from the registry");
        reg.WriteInteger("CurrentTip", 0);
        reg.WriteExpandString("Expand", "%PATH% is skipped");
        reg.WriteString("Second", "also from the registry");
    }
    dlg.RegistryKey = "\\Software\\Tips Source";
    dlg.TipsLocation = locRegistry;
    Showing showing = Run({"NextBtn"});
    EXPECT_EQ(dlg.Tips, (QStringList{"from the registry", "also from the registry"}));
    // CurrentTip 0 was stored, so the run opens at index 1 and Next wraps back to index 0.
    EXPECT_EQ(showing.tips, (QStringList{"also from the registry", "from the registry"}));

    TALSTipDlg reader;
    reader.SetTipValues({"kept"});
    reader.RegistryKey = "\\Software\\Missing";
    // A missing key returns false and leaves the list as it was. Reading an existing key appends
    // to the list: kept plus the two strings makes 3.
    EXPECT_FALSE(reader.ReadFromRegistry());
    EXPECT_EQ(reader.Tips, QStringList{"kept"});
    reader.RegistryKey = "\\Software\\Tips Source";
    EXPECT_TRUE(reader.ReadFromRegistry());
    EXPECT_EQ(reader.Tips.size(), 3);
}

TEST_F(TipDlgTest, TipsFromAnIniFileSection) {
    const QString path = FileIn(settings, "tips.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Values come in file order, not key order. The section name matches case-insensitively, and
    // an empty value still counts as a tip.
    file.write("[Tips]\n2=second in name, first in file\n1=nl;heading\nempty=\n[Empty]\n");
    file.close();

    // Each result is appended after "kept". An empty or missing section still returns true. A
    // missing file, an empty path or an empty section name returns false.
    struct Case { QString file, section; bool result; QStringList tips; } cases[] = {
        {path, "tips", true, {"kept", "second in name, first in file", "nl;heading", ""}},
        {path, "Empty", true, {"kept"}},
        {path, "Missing", true, {"kept"}},
        {FileIn(settings, "missing.ini"), "Tips", false, {"kept"}},
        {"", "Tips", false, {"kept"}},
        {path, "", false, {"kept"}},
    };
    for (const Case& c : cases) {
        TALSTipDlg reader;
        reader.SetTipValues({"kept"});
        reader.INIFile = c.file;
        reader.INISection = c.section;
        EXPECT_EQ(reader.ReadFromINIFile(), c.result) << c.file.toStdString() << c.section.toStdString();
        EXPECT_EQ(reader.Tips, c.tips);
    }

    dlg.TipsLocation = locINIFile;
    dlg.INIFile = path;
    dlg.INISection = "Tips";
    // Unlike the direct read, Execute empties the list first, so a missing file leaves no tips and
    // an empty label.
    EXPECT_EQ(Run().tips[0], "second in name, first in file");
    dlg.INIFile = FileIn(settings, "missing.ini");
    Showing none = Run();
    EXPECT_EQ(none.tips, QStringList{""});
    EXPECT_TRUE(dlg.Tips.isEmpty());
}

TEST_F(TipDlgTest, FormCentreOpensOverTheMainWindow) {
    QMainWindow mainWindow;
    mainWindow.setGeometry(100, 80, 700, 500);
    mainWindow.show();
    dlg.Position = posFormCenter;
    QRect opened;
    SetModalAnswer([&](TForm& form) { opened = form.frameGeometry(); });
    // Execute is run here without the Run helper, so only the frame's position is recorded.
    dlg.Execute();
    // Centre on centre; the window frame, which the window system adds, may
    // shift it by its own width.
    const QPoint offset = opened.center() - mainWindow.frameGeometry().center();
    EXPECT_LE(std::abs(offset.x()), 3) << offset.x();
    EXPECT_LE(std::abs(offset.y()), 3) << offset.y();
}

// The main window's own tips, and what it keeps of the dialog's box.
TEST(MainWindowTips, TheEmbeddedTipsShowAndTheBoxBecomesTheSetting) {
    PrivateSettings settings;
    TFormMain main;
    // The global points at this window only while the action runs and is reset before the window
    // is destroyed.
    FormMain = &main;
    Showing showing;
    SetModalAnswer([&](TForm& form) {
        showing.caption = form.windowTitle();
        showing.tips << Label(form, "TipLbl")->text();
        form.findChild<QCheckBox*>("ShowChk")->setChecked(false);
        form.SetModalResult(mrOk);
    });
    // Unticking the box turns the start-up option off. The Options key then holds ShowTips 0, and
    // position 0 is stored because the embedded tips open at the first one.
    main.ActionTipsExecute();
    SetModalAnswer({});
    FormMain = nullptr;

    EXPECT_EQ(showing.caption, "Varnholt Tips");
    ASSERT_EQ(showing.tips.size(), 1);
    EXPECT_FALSE(showing.tips[0].isEmpty());
    EXPECT_FALSE(showing.tips[0].contains("nl;"));
    EXPECT_FALSE(AppOptions->ShowTipsOnStartUp());
    EXPECT_EQ(StoredTipIn("\\Software\\Wardenfell\\Harlmoor\\Tips"), 0);

    const QStringList tips = main.findChild<TALSTipDlg*>("ALSTipDlg1")->Tips;
    EXPECT_GE(tips.size(), 30);
    // Tips with a doubled marker carry a heading; the shown tip has no marker left because the
    // main window's dialog replaces it.
    EXPECT_GE(tips.filter("nl;nl;").size(), 5);
    TRegistry options;
    ASSERT_TRUE(options.OpenKey("\\Software\\Wardenfell\\Harlmoor\\Options", false));
    EXPECT_EQ(options.ReadInteger("ShowTips"), 0);
}
