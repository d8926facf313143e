#include <gtest/gtest.h>

#include "animate.h"
#include "application.h"
#include "form_check_for_updates.h"
#include "html_help.h"
#include "options.h"
#include "raw_http_server.h"
#include "update_check_clip.h"
#include "update_check_fixture.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>

using namespace platform::animate;
using namespace platform::datetime;
using namespace platform::dialogs;
using namespace platform::forms;
using namespace platform::help;
using namespace varnholt;

namespace {

std::string DirectRequest(const std::string& host) {
    return "GET " + kQueryPath + " HTTP/1.1\r\nHost: " + host + "\r\n" + kAcceptAndAgent + "\r\n";
}

class UpdateCheckTest : public UpdateCheckFixture {
protected:
    void SetUp() override {
        SetTestClock(45000.5);
        UpdateCheckFixture::SetUp();
    }
    void TearDown() override {
        UpdateCheckFixture::TearDown();
        SetTestClock(std::nullopt);
    }
};

struct AnswerCase {
    const char* name;
    std::string reply;  // raw response; empty never answers
    QString status;
    int resultOnOk;
    bool checkedToday;
    bool animating;
};

std::vector<AnswerCase> AnswerCases() {
    return {
        {"True", RawReply("HTTP/1.1 200 OK", "True"), kCurrent, mrCancel, true, false},
        {"TRUE", RawReply("HTTP/1.1 200 OK", "TRUE"), kCurrent, mrCancel, true, false},
        {"1", RawReply("HTTP/1.1 200 OK", "1"), kCurrent, mrCancel, true, false},
        {"0", RawReply("HTTP/1.1 200 OK", "0"), kUpdate, mrOk, true, false},
        {"False", RawReply("HTTP/1.1 200 OK", "False"), kUpdate, mrOk, true, false},
        {"True and a line break", RawReply("HTTP/1.1 200 OK", "True\n"), kFailed, mrCancel, true, false},
        {"empty body", RawReply("HTTP/1.1 200 OK", ""), kFailed, mrCancel, true, false},
        {"201", RawReply("HTTP/1.1 201 Created", "True"), kFailed, mrCancel, false, false},
        {"302", RawReply("HTTP/1.1 302 Found", "", "Location: /download/elsewhere.asp\r\n"), kFailed,
         mrCancel, false, true},
        {"404", RawReply("HTTP/1.1 404 Not Found", "True"), kFailed, mrCancel, false, true},
        {"never answers", "", kFailed, mrCancel, false, true},
    };
}

TEST_F(UpdateCheckTest, AnswersOfThePublisher) {
    for (const auto& c : AnswerCases()) {
        SCOPED_TRACE(c.name);
        AppOptions->SetLastUpdateCheck(kLongAgo);
        RawHttpServer server(c.reply);
        Outcome outcome = Check(server.Address());
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.result, c.resultOnOk);
        EXPECT_EQ(AppOptions->LastUpdateCheck(), c.checkedToday ? Today() : kLongAgo);
        EXPECT_EQ(outcome.animating, c.animating);
        EXPECT_TRUE(outcome.cursorRestored);
        // One request, exactly this one; a redirect is not followed.
        EXPECT_EQ(server.Requests(), std::vector{DirectRequest(server.Address())});
    }
}

TEST_F(UpdateCheckTest, HourglassWhileTheRequestRuns) {
    RawHttpServer server(RawReply("HTTP/1.1 200 OK", "True"));
    std::atomic<bool> hourglass = false;
    // The window's thread waits in the request meanwhile, so reading its cursor is safe.
    server.onRequest = [&] {
        QCursor* cursor = QGuiApplication::overrideCursor();
        hourglass = cursor && cursor->shape() == Qt::WaitCursor;
    };
    EXPECT_TRUE(Check(server.Address()).cursorRestored);
    EXPECT_TRUE(hourglass);
}

TEST_F(UpdateCheckTest, SavesTheDayOfTheCheckAtOnce) {
    RawHttpServer server(RawReply("HTTP/1.1 200 OK", "True"));
    Check(server.Address());
    TOptions reloaded;
    EXPECT_EQ(reloaded.LastUpdateCheck(), Today());
}

TEST_F(UpdateCheckTest, FailureNamesItsCauseBesideTheText) {
    RawHttpServer silent("");
    Outcome outcome = Check(silent.Address());
    EXPECT_EQ(outcome.status, kFailed);
    EXPECT_TRUE(outcome.cause.contains("Operation too slow")) << outcome.cause.toStdString();
    EXPECT_TRUE(outcome.cause.contains(QString::fromStdString(silent.Address())));
}

TEST_F(UpdateCheckTest, CancelReturnsCancelWhateverTheAnswer) {
    RawHttpServer server(RawReply("HTTP/1.1 200 OK", "False"));
    Outcome outcome = Check(server.Address(), "ButtonCancel");
    EXPECT_EQ(outcome.status, kUpdate);
    EXPECT_EQ(outcome.result, mrCancel);
}

TEST_F(UpdateCheckTest, ClosedBeforeTheTimerSendsNothing) {
    RawHttpServer server(RawReply("HTTP/1.1 200 OK", "False"));
    qputenv("WARDENFELL_PUBLISHER", server.Address().c_str());
    TFormCheckForUpdates form;
    SetModalAnswer([](TForm& f) {
        EXPECT_TRUE(f.findChild<QTimer*>("Timer1")->isActive());
        QTest::mouseClick(f.findChild<QPushButton*>("ButtonCancel"), Qt::LeftButton);
    });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    QTest::qWait(1300);  // past the timer's second
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(AppOptions->LastUpdateCheck(), kLongAgo);
}

TEST_F(UpdateCheckTest, PublisherThatIsNoHostFailsTheCheck) {
    Outcome outcome = Check("evil.test/path?x=");
    EXPECT_EQ(outcome.status, kFailed);
    EXPECT_TRUE(outcome.cause.contains("WARDENFELL_PUBLISHER"));
    EXPECT_EQ(AppOptions->LastUpdateCheck(), kLongAgo);
    EXPECT_TRUE(outcome.cursorRestored);
}

struct TopicRecorder : HelpViewer {
    std::vector<std::pair<QString, int>> topics;
    void OpenTopic(const QString& file, int topic) override { topics.emplace_back(file, topic); }
    void ShowContents(const QString&) override {}
    void ShowPopup(const HH_POPUP&) override {}
};

TEST_F(UpdateCheckTest, HelpOpensItsTopicFromTheProgramFolder) {
    TopicRecorder help;
    SetHelpViewer(&help);
    QDir::setCurrent(QDir::tempPath());
    TFormCheckForUpdates form;
    SetModalAnswer([](TForm& f) {
        QTest::mouseClick(f.findChild<QPushButton*>("ButtonHelp"), Qt::LeftButton);
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        QTest::keyClick(&f, Qt::Key_F1);
    });
    form.ShowModal();
    SetHelpViewer(nullptr);
    EXPECT_EQ(help.topics, (std::vector<std::pair<QString, int>>(2, {Application()->HelpFile(), 3501})));
    EXPECT_EQ(QDir::currentPath() + "/", QDir::fromNativeSeparators(TApplication::ProgramFolder()));
}

TEST(UpdateCheckClip, EightyByFiftyTwentyNineFramesSixASecond) {
    AnimationClip clip = UpdateCheckClip();
    ASSERT_EQ(clip.frames.size(), 29);
    EXPECT_EQ(clip.framesPerSecond, 6);
    for (const QImage& frame : clip.frames) EXPECT_EQ(frame.size(), QSize(80, 50));
    EXPECT_NE(clip.frames.first(), clip.frames[14]);  // it moves
}

struct QueryCase {
    QString fileVersion;
    QString query;
};

TEST(VersionQuery, FourNumbersFromTheFileVersion) {
    const std::vector<QueryCase> cases = {
        {"2.5.3.40", "vermaj=2&vermin=5&vermo=3&verday=40"},
        {"3.1", "vermaj=3&vermin=0&vermo=0&verday=1"},
        {"2.5.3.40a", "vermaj=2&vermin=5&vermo=3&verday=0"},
        {"", "vermaj=0&vermin=0&vermo=0&verday=0"},
        {"1.2.3.4.5", "vermaj=1&vermin=2&vermo=3&verday=0"},
        {"-1.x.3.4", "vermaj=-1&vermin=0&vermo=3&verday=4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileVersion.toStdString());
        EXPECT_EQ(TFormCheckForUpdates::VersionQuery(c.fileVersion), c.query);
    }
}

TEST(VersionQuery, ReadsTheRunningProgramsOwnVersion) {
    TFormCheckForUpdates form;
    EXPECT_EQ("/download/updverchk.asp?" + form.GetVersionQuery().toStdString(), kQueryPath);
}

}  // namespace
