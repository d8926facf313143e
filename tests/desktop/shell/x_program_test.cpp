// The program itself, started as an operator starts it, under a real X server
// with a window manager: which command lines show the tip and run the update
// check at start, and closing the main window while help is open.
#include "raw_http_server.h"
#include "x_tools.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int kWaitMs = 60000;  // generous: the machine may be busy

const char* const kProgram = TOLLMERE_BIN_DIR "/varnholt";

// The settings file of a user who keeps the update check on, last checked
// long ago, so that the next start checks.
const char* const kSettingsHead =
    "Windows Registry Editor Version 5.00\r\n\r\n"
    "[HKEY_CURRENT_USER\\Software\\Wardenfell\\Harlmoor\\Options]\r\n";

// One run of Varnholt with its own settings folder and its own publisher on
// loopback; ended (if still running) when the object goes.
class Varnholt {
public:
    Varnholt(const QStringList& arguments, const QByteArray& settingsLines)
        : publisher_("HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\nTrue") {
        QFile settings(SettingsFile());
        EXPECT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(kSettingsHead + settingsLines);
        settings.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("WARDENFELL_USER_REGISTRY_DIR", folder_.path());
        env.insert("XDG_CONFIG_HOME", folder_.path());
        env.insert("WARDENFELL_PUBLISHER", QString::fromStdString(publisher_.Address()));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.start(kProgram, arguments);
        EXPECT_TRUE(process_.waitForStarted(kWaitMs)) << kProgram;
    }
    ~Varnholt() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished();
    }
    Varnholt(const Varnholt&) = delete;
    Varnholt& operator=(const Varnholt&) = delete;

    qint64 Pid() const { return process_.processId(); }
    QString SettingsFile() const { return QDir(folder_.path()).filePath("current_user.reg"); }
    QByteArray Settings() const {
        QFile file(SettingsFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool AskedForUpdates() { return !publisher_.Requests().empty(); }
    // Its one window of that caption, once the window manager has mapped it; 0 if none comes.
    WId WaitForWindow(const QString& captionPattern) {
        QList<WId> found;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !(found = FindWindows(captionPattern, Pid())).isEmpty(); }, kWaitMs))
            << "no window " << captionPattern.toStdString();
        EXPECT_LE(found.size(), 1) << captionPattern.toStdString();
        return found.value(0);
    }
    bool HasWindow(const QString& captionPattern) { return !FindWindows(captionPattern, Pid()).isEmpty(); }
    // Whether it ended, with its exit code, within the generous limit.
    bool Ended() { return process_.waitForFinished(kWaitMs); }
    int ExitCode() const { return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1; }

private:
    QTemporaryDir folder_;
    RawHttpServer publisher_;
    QProcess process_;
};

}  // namespace

// Qt's own options (-style, -platform, -reverse...) are parameters like any other.
TEST(XProgram, AnyParameterSuppressesTheTipAndTheUpdateCheckAtStart) {
    struct Case {
        QStringList arguments;
        bool startsThem;
    };
    const Case cases[] = {
        {{}, true},
        {{"x"}, false},
        {{"-style", "Fusion"}, false},
        {{"-reverse"}, false},
        {{"-platform", "xcb"}, false},
        {{"-name", "varnholt"}, false},
    };
    // All run side by side: the update check waits its 15 s in each at once.
    std::vector<std::unique_ptr<Varnholt>> runs;
    for (const Case& c : cases) runs.push_back(std::make_unique<Varnholt>(c.arguments, QByteArray()));
    for (auto& run : runs) run->WaitForWindow("^Varnholt$");
    ASSERT_NE(runs[0]->WaitForWindow("^Varnholt Tips$"), 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs[0]->AskedForUpdates(); }, kWaitMs));
    SaveScreenshot("program_started_without_parameters");
    // The others' timers would have fired by now, at the same time or sooner.
    QTest::qWait(2000);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].arguments.join(' ').toStdString());
        EXPECT_EQ(runs[i]->HasWindow("^Varnholt Tips$"), cases[i].startsThem);
        EXPECT_EQ(runs[i]->AskedForUpdates(), cases[i].startsThem);
    }
}

TEST(XProgram, ClosingTheMainWindowWithHelpOpenEndsTheProgramAndSavesTheSettings) {
    Varnholt run({"x"}, "\"CheckUpdates\"=dword:00000000\r\n");
    WId main = run.WaitForWindow("^Varnholt$");
    ASSERT_NE(main, 0u);
    ActivateWindow(main);
    XKey("F1");
    ASSERT_NE(run.WaitForWindow("^The Varnholt main window$"), 0u);
    SaveScreenshot("program_with_help_open");
    ASSERT_TRUE(run.Settings().indexOf("ProxyPort") < 0) << "nothing saved before the end";

    CloseWindow(main);
    ASSERT_TRUE(run.Ended()) << "the program lives on after its main window closed";
    EXPECT_EQ(run.ExitCode(), 0);
    const QByteArray saved = run.Settings();
    EXPECT_GE(saved.indexOf("\"ProxyPort\"=dword:00000050"), 0) << saved.toStdString();
    EXPECT_GE(saved.indexOf("\"CheckUpdates\"=dword:00000000"), 0) << saved.toStdString();
}
