#include "update_check_fixture.h"

#include "animate.h"
#include "form_check_for_updates.h"
#include "options.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>

using namespace platform::animate;
using namespace platform::datetime;
using namespace platform::forms;
using namespace varnholt;

const QString kChecking = "Checking for updates now, please wait...";
const QString kCurrent = "You are using the most current version.\n\rNo updates are available.";
const QString kUpdate =
    "An update is available!\n\rClick OK to Login to the Wardenfell web-site and download the update.";
const QString kFailed = "Check for updates failed.\n\rCheck your internet connection and try again.";
const std::string kQueryPath = "/download/updverchk.asp?" +
                               QString("vermaj=%1&vermin=%2&vermo=%3&verday=%4")
                                   .arg(VERSION_MAJOR).arg(VERSION_MINOR).arg(VERSION_PATCH)
                                   .arg(VERSION_TWEAK).toStdString();
const std::string kAcceptAndAgent =
    "Accept: text/html, */*\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";

void UpdateCheckFixture::SetUp() {
    AppOptions = new TOptions;
    AppOptions->SetLastUpdateCheck(kLongAgo);
}

void UpdateCheckFixture::TearDown() {
    delete AppOptions;
    AppOptions = nullptr;
    SetModalAnswer(nullptr);
    qunsetenv("WARDENFELL_PUBLISHER");
}

TDateTime UpdateCheckFixture::Today() { return std::floor(NowLocal()); }

void UpdateCheckFixture::UseProxy(const ProxySettings& proxy) {
    AppOptions->FUpdating = true;
    AppOptions->SetUseProxy(proxy.useProxy);
    size_t colon = proxy.address.rfind(':');
    AppOptions->SetProxyName(QString::fromStdString(proxy.address.substr(0, colon)));
    AppOptions->SetProxyPort(std::stoi(proxy.address.substr(colon + 1)));
    AppOptions->SetUseProxyAuth(proxy.useAuth);
    AppOptions->SetProxyUserName(proxy.user);
    AppOptions->SetProxyPassword(proxy.password);
    AppOptions->FUpdating = false;
}

Outcome UpdateCheckFixture::Check(const std::string& publisher, const char* pressed) {
    qputenv("WARDENFELL_PUBLISHER", publisher.c_str());
    TFormCheckForUpdates form;
    form.IdHTTP1.Request.LowSpeedSeconds = 1;
    form.findChild<QTimer*>("Timer1")->setInterval(20);
    Outcome outcome;
    SetModalAnswer([&](TForm& f) {
        auto* status = f.findChild<QLabel*>("LabelStatus");
        auto* animation = f.findChild<TAnimate*>("Animate1");
        EXPECT_EQ(status->text(), kChecking);
        EXPECT_TRUE(animation->Active());
        EXPECT_TRUE(QTest::qWaitFor([&] { return status->text() != kChecking; }, 20000));
        outcome = {status->text(), 0, animation->Active(),
                   QGuiApplication::overrideCursor() == nullptr, status->toolTip()};
        QTest::mouseClick(f.findChild<QPushButton*>(pressed), Qt::LeftButton);
    });
    outcome.result = form.ShowModal();
    return outcome;
}
