#include <gtest/gtest.h>

#include "options.h"
#include "port_watch.h"
#include "raw_http_server.h"
#include "tinyproxy_runner.h"
#include "update_check_fixture.h"

using namespace varnholt;

namespace {

using UpdateCheckProxyTest = UpdateCheckFixture;

struct ProxyCase {
    const char* name;
    bool useProxy, useAuth;
    std::string expected;  // what the peer at the proxy's address receives
};

// The peer at the proxy's address sees what a proxy would: the absolute
// address on the request line, and the credentials only with both settings on.
TEST_F(UpdateCheckProxyTest, WhatTheProxyReceives) {
    const std::string publisher = "updates.wardenfell.test";
    const std::string absolute = "GET http://" + publisher + kQueryPath + " HTTP/1.1\r\nHost: " + publisher + "\r\n";
    const std::vector<ProxyCase> cases = {
        {"proxy with credentials", true, true,
         absolute + kAcceptAndAgent + "Proxy-Authorization: Basic b3BlcmF0b3I6czNjcjN0OnBhc3M=\r\n\r\n"},
        {"proxy without credentials", true, false, absolute + kAcceptAndAgent + "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawHttpServer proxy(RawReply("HTTP/1.1 200 OK", "True"));
        UseProxy({c.useProxy, proxy.Address(), c.useAuth, "operator", "s3cr3t:pass"});
        EXPECT_EQ(Check(publisher).status, kCurrent);
        EXPECT_EQ(proxy.Requests(), std::vector{c.expected});
    }
}

TEST_F(UpdateCheckProxyTest, CredentialsWithoutTheProxyGoDirectAndUnsent) {
    RawHttpServer server(RawReply("HTTP/1.1 200 OK", "True"));
    RawHttpServer unusedProxy(RawReply("HTTP/1.1 200 OK", "False"));
    UseProxy({false, unusedProxy.Address(), true, "operator", "s3cret"});
    EXPECT_EQ(Check(server.Address()).status, kCurrent);
    EXPECT_TRUE(unusedProxy.Requests().empty());
    EXPECT_EQ(server.Requests(), std::vector{"GET " + kQueryPath + " HTTP/1.1\r\nHost: " +
                                              server.Address() + "\r\n" + kAcceptAndAgent + "\r\n"});
}

TEST_F(UpdateCheckProxyTest, ThroughTinyproxyWithBasicAuthentication) {
    TinyproxyRunner tinyproxy("operator", "s3cret");
    RawHttpServer server(RawReply("HTTP/1.1 200 OK", "False"));
    UseProxy({true, tinyproxy.Address(), true, "operator", "s3cret"});
    EXPECT_EQ(Check(server.Address()).status, kUpdate);
    EXPECT_EQ(AppOptions->LastUpdateCheck(), Today());
    // The proxy took its credentials and forwarded the request in origin form.
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].starts_with("GET " + kQueryPath + " HTTP/1.")) << requests[0];
    EXPECT_NE(requests[0].find("Host: " + server.Address() + "\r\n"), std::string::npos);
    EXPECT_NE(requests[0].find("User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"),
              std::string::npos);
    EXPECT_EQ(requests[0].find("Proxy-Authorization"), std::string::npos) << requests[0];
}

TEST_F(UpdateCheckProxyTest, TinyproxyRefusingTheCredentialsFailsTheCheck) {
    TinyproxyRunner tinyproxy("operator", "s3cret");
    RawHttpServer server(RawReply("HTTP/1.1 200 OK", "True"));
    UseProxy({true, tinyproxy.Address(), true, "operator", "wrong"});
    EXPECT_EQ(Check(server.Address()).status, kFailed);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(AppOptions->LastUpdateCheck(), kLongAgo);
}

// A stored port libcurl would take as "its default" (0) or refuse: the check
// fails and names the port, and nothing goes to the publisher or, with the
// proxy's password, to libcurl's default proxy port.
TEST_F(UpdateCheckProxyTest, AProxyPortOutsideTheRangeSendsNothing) {
    for (const char* port : {"0", "-1", "65536", "70000"}) {
        SCOPED_TRACE(port);
        PortWatch fallback(1080);
        RawHttpServer server(RawReply("HTTP/1.1 200 OK", "True"));
        UseProxy({true, fallback.Host() + ":" + port, true, "operator", "s3cret"});
        Outcome outcome = Check(server.Address());
        EXPECT_EQ(outcome.status, kFailed);
        EXPECT_TRUE(outcome.cause.contains(QString("proxy port ") + port + " ")) << outcome.cause.toStdString();
        EXPECT_EQ(fallback.Connections(), 0) << fallback.Received();
        EXPECT_TRUE(server.Requests().empty());
        EXPECT_EQ(AppOptions->LastUpdateCheck(), kLongAgo);
    }
}

}  // namespace
