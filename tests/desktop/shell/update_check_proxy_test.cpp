#include <gtest/gtest.h>

#include "datetime.h"
#include "form_check_for_updates.h"
#include "options.h"
#include "private_settings.h"
#include "raw_http_server.h"
#include "scripted_dialogs.h"
#include "tinyproxy_runner.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>

namespace {

const QString kChecking = "Checking for updates now, please wait...";
const QString kCurrent = "You are using the most current version.\n\rNo updates are available.";
const QString kUpdate =
    "An update is available!\n\rClick OK to Login to the Wardenfell web-site and download the update.";
const QString kFailed = "Check for updates failed.\n\rCheck your internet connection and try again.";
const std::string kPath = "/download/updverchk.asp?" +
                          QString("vermaj=%1&vermin=%2&vermo=%3&verday=%4")
                              .arg(VERSION_MAJOR).arg(VERSION_MINOR).arg(VERSION_PATCH).arg(VERSION_TWEAK)
                              .toStdString();
const std::string kHeaders = "Accept: text/html, */*\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";
const TDateTime kLongAgo = 36526.0;

struct ProxySettings {
    bool useProxy;
    std::string address;  // host:port
    bool useAuth;
    QString user, password;
};

class UpdateCheckProxyTest : public ::testing::Test {
protected:
    PrivateSettings settings;
    ScriptedDialogs dialogs;

    void SetUp() override {
        AppOptions = new TOptions;
        AppOptions->SetLastUpdateCheck(kLongAgo);
    }
    void TearDown() override {
        delete AppOptions;
        AppOptions = nullptr;
        SetModalAnswer(nullptr);
        qunsetenv("WARDENFELL_PUBLISHER");
    }

    void UseProxy(const ProxySettings& proxy) {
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

    // The status text after a check of publisher.
    QString Check(const std::string& publisher) {
        qputenv("WARDENFELL_PUBLISHER", publisher.c_str());
        TFormCheckForUpdates form;
        form.IdHTTP1.Request.LowSpeedSeconds = 2;
        form.findChild<QTimer*>("Timer1")->setInterval(20);
        QString status;
        SetModalAnswer([&](TForm& f) {
            auto* label = f.findChild<QLabel*>("LabelStatus");
            EXPECT_TRUE(QTest::qWaitFor([&] { return label->text() != kChecking; }, 20000));
            status = label->text();
        });
        form.ShowModal();
        return status;
    }
};

struct ProxyCase {
    const char* name;
    bool useProxy, useAuth;
    std::string expected;  // what the peer at the proxy's address receives
};

// The peer at the proxy's address sees what a proxy would: the absolute
// address on the request line, and the credentials only with both settings on.
TEST_F(UpdateCheckProxyTest, WhatTheProxyReceives) {
    const std::string publisher = "updates.wardenfell.test";
    const std::string absolute = "GET http://" + publisher + kPath + " HTTP/1.1\r\nHost: " + publisher + "\r\n";
    const std::vector<ProxyCase> cases = {
        {"proxy with credentials", true, true,
         absolute + kHeaders + "Proxy-Authorization: Basic b3BlcmF0b3I6czNjcjN0OnBhc3M=\r\n\r\n"},
        {"proxy without credentials", true, false, absolute + kHeaders + "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawHttpServer proxy(RawReply("HTTP/1.1 200 OK", "True"));
        UseProxy({c.useProxy, proxy.Address(), c.useAuth, "operator", "s3cr3t:pass"});
        EXPECT_EQ(Check(publisher), kCurrent);
        EXPECT_EQ(proxy.Requests(), std::vector{c.expected});
    }
}

TEST_F(UpdateCheckProxyTest, CredentialsWithoutTheProxyGoDirectAndUnsent) {
    RawHttpServer server(RawReply("HTTP/1.1 200 OK", "True"));
    RawHttpServer unusedProxy(RawReply("HTTP/1.1 200 OK", "False"));
    UseProxy({false, unusedProxy.Address(), true, "operator", "s3cret"});
    EXPECT_EQ(Check(server.Address()), kCurrent);
    EXPECT_TRUE(unusedProxy.Requests().empty());
    EXPECT_EQ(server.Requests(), std::vector{"GET " + kPath + " HTTP/1.1\r\nHost: " +
                                              server.Address() + "\r\n" + kHeaders + "\r\n"});
}

TEST_F(UpdateCheckProxyTest, ThroughTinyproxyWithBasicAuthentication) {
    TinyproxyRunner tinyproxy("operator", "s3cret");
    RawHttpServer server(RawReply("HTTP/1.1 200 OK", "False"));
    UseProxy({true, tinyproxy.Address(), true, "operator", "s3cret"});
    EXPECT_EQ(Check(server.Address()), kUpdate);
    EXPECT_EQ(AppOptions->LastUpdateCheck(), std::floor(NowLocal()));
    // The proxy took its credentials and forwarded the request in origin form.
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].starts_with("GET " + kPath + " HTTP/1.")) << requests[0];
    EXPECT_NE(requests[0].find("Host: " + server.Address() + "\r\n"), std::string::npos);
    EXPECT_NE(requests[0].find("User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"),
              std::string::npos);
    EXPECT_EQ(requests[0].find("Proxy-Authorization"), std::string::npos) << requests[0];
}

TEST_F(UpdateCheckProxyTest, TinyproxyRefusingTheCredentialsFailsTheCheck) {
    TinyproxyRunner tinyproxy("operator", "s3cret");
    RawHttpServer server(RawReply("HTTP/1.1 200 OK", "True"));
    UseProxy({true, tinyproxy.Address(), true, "operator", "wrong"});
    EXPECT_EQ(Check(server.Address()), kFailed);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(AppOptions->LastUpdateCheck(), kLongAgo);
}

}  // namespace
