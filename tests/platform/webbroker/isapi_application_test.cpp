/*
 * Drives TISAPIApplication through HttpExtensionProc using TestConnection, which stands in for the
 * server's extension control block and records status, headers and written body. EchoModule gives
 * each route a handler that echoes what it received, so tests can see which handler ran and with
 * what request data. Other tests cover the error page for an exception or an instance limit, and
 * the version report.
 */
#include "isapi_application.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "test_connection.h"
#include "web_exception.h"

using namespace platform::webbroker;

namespace {

// BeforeDispatch copies the path into the X-Before header, so tests can see it ran before the
// handler. /ws is an action; the others are dispatch patterns ending in *. Decline sets handled to
// false, and Fail throws an exception whose text holds markup.
struct EchoModule : TWebModule {
    EchoModule() {
        BeforeDispatch = [](TWebModule&, TWebRequest& request, TWebResponse& response, bool&) {
            response.SetCustomHeader("X-Before", request.PathInfo());
        };
        AddAction("aiWebServices", "/ws", Answer("action"));
        AddDispatch("Soap", "soap*", Answer("soap"));
        AddDispatch("Wsdl", "wsdl*", Answer("wsdl"));
        AddDispatch("Decline", "decline*", [](TWebModule&, TWebRequest&, TWebResponse&, bool& handled) {
            handled = false;
        });
        AddDispatch("Fail", "fail*", [](TWebModule&, TWebRequest&, TWebResponse&, bool&) {
            throw std::invalid_argument("bad <input>");
        });
    }
    // The body joins the handler name, method, path, SOAPAction field, content and scheme with
    // "|". The test can then check each part that reached the handler.
    static THTTPMethodEvent Answer(std::string who) {
        return [who](TWebModule&, TWebRequest& request, TWebResponse& response, bool&) {
            response.ContentType = "text/plain";
            response.Content = who + "|" + request.Method() + "|" + request.PathInfo() + "|" +
                               request.GetFieldByName("SOAPAction") + "|" + request.Content() + "|" +
                               (request.IsHttps() ? "https" : "http");
        };
    }
};

// Registers the module class, so the application makes EchoModule instances from it and keeps them
// in WebModules().
struct ApplicationTest : ::testing::Test {
    TISAPIApplication application;
    void SetUp() override { application.RegisterWebModuleClass<EchoModule>(); }
};

}  // namespace

TEST_F(ApplicationTest, RoutesPathsToActionAndComponents) {
    struct Case {
        const char* path;
        int status;
        const char* who;  // nullptr: nobody took it
    } cases[] = {
        {"/ws", 200, "action"},         {"/WS", 200, "action"},     {"/wsdl", 200, "wsdl"},
        {"/WSDL/x", 200, "wsdl"},       {"/soap/ITollmereService", 200, "soap"},
        {"/", 404, nullptr},            {"/other", 404, nullptr},   {"/ws/", 404, nullptr},
        {"/decline", 404, nullptr},
    };
    for (const auto& c : cases) {
        TestConnection connection("POST", c.path, "body");
        DWORD answer = application.HttpExtensionProc(&connection.ecb);
        EXPECT_EQ(connection.ecb.dwHttpStatusCode, static_cast<DWORD>(c.status)) << c.path;
        if (c.who) {
            EXPECT_EQ(answer, static_cast<DWORD>(HSE_STATUS_SUCCESS)) << c.path;
            // The SOAPAction part is empty because the connection sets no such variable. The
            // scheme is http because no HTTPS variable is set.
            EXPECT_EQ(connection.written, std::string(c.who) + "|POST|" + c.path + "||body|http");
            EXPECT_NE(connection.headers.find(std::string("X-Before: ") + c.path + "\r\n"), std::string::npos);
            EXPECT_NE(connection.headers.find("Content-Length: "), std::string::npos);
            // The header block must end with the blank line that separates it from the body.
            EXPECT_EQ(connection.headers.substr(connection.headers.size() - 4), "\r\n\r\n");
        } else {
            EXPECT_EQ(answer, static_cast<DWORD>(HSE_STATUS_ERROR)) << c.path;
            EXPECT_EQ(connection.status, "404 Not Found") << c.path;
        }
    }
    // After the loop no instance is in use and one is kept idle, so the requests, run one at a
    // time, did not leave extra instances.
    EXPECT_EQ(application.WebModules().ActiveCount(), 0);
    EXPECT_EQ(application.WebModules().InactiveCount(), 1);
}

TEST_F(ApplicationTest, ReadsHeadersAndHttpsFromServerVariables) {
    TestConnection connection("POST", "/soap/x", "<e/>");
    // Request headers come from HTTP_-prefixed server variables, and HTTPS set to "on" makes
    // IsHttps true.
    connection.variables["HTTP_SOAPACTION"] = "\"urn:a#Ping\"";
    connection.variables["HTTPS"] = "on";
    application.HttpExtensionProc(&connection.ecb);
    EXPECT_EQ(connection.written, "soap|POST|/soap/x|\"urn:a#Ping\"|<e/>|https");
}

TEST_F(ApplicationTest, LongServerVariablesAreReadWhole) {
    TestConnection connection("GET", "/soap");
    // A value of 5000 characters must reach the handler whole.
    std::string longValue(5000, 'v');
    connection.variables["HTTP_SOAPACTION"] = longValue;
    application.HttpExtensionProc(&connection.ecb);
    EXPECT_NE(connection.written.find(longValue), std::string::npos);
}

// The exception escapes the handler, and the result is a 500 page. It names the exception type and
// shows its message with < and > HTML-escaped. The instance is still given back afterwards.
TEST_F(ApplicationTest, AnEscapingExceptionGivesTheErrorPage) {
    TestConnection connection("GET", "/fail");
    EXPECT_EQ(application.HttpExtensionProc(&connection.ecb), static_cast<DWORD>(HSE_STATUS_ERROR));
    EXPECT_EQ(connection.status, "500 Internal Server Error");
    EXPECT_NE(connection.written.find("std::invalid_argument"), std::string::npos) << connection.written;
    EXPECT_NE(connection.written.find("bad &lt;input&gt;"), std::string::npos) << connection.written;
    EXPECT_EQ(application.WebModules().ActiveCount(), 0) << "the instance went back";
}

TEST_F(ApplicationTest, TheInstanceLimitGivesTheErrorPageWithItsText) {
    // With a limit of zero, even the first request exceeds it and gets the 500 page with the
    // limit's message.
    application.WebModules().SetMaxConnections(0);
    TestConnection connection("GET", "/ws");
    EXPECT_EQ(application.HttpExtensionProc(&connection.ecb), static_cast<DWORD>(HSE_STATUS_ERROR));
    EXPECT_EQ(connection.status, "500 Internal Server Error");
    EXPECT_NE(connection.written.find("EWebBrokerException"), std::string::npos);
    EXPECT_NE(connection.written.find("Maximum number of concurrent connections exceeded.  Please try again later"),
              std::string::npos);
}

TEST_F(ApplicationTest, ReportsVersionTwoWithTheTitle) {
    HSE_VERSION_INFO version;
    // The 'x' fill shows that the description is written and terminated even when Title is empty.
    std::memset(&version, 'x', sizeof(version));
    EXPECT_EQ(application.GetExtensionVersion(&version), TRUE);
    EXPECT_EQ(version.dwExtensionVersion, 0x00020000u);
    EXPECT_STREQ(version.lpszExtensionDesc, "");
    // A 400-character Title is cut to 255 characters, so it fits the description field with its
    // terminator.
    application.Title = std::string(400, 't');
    application.GetExtensionVersion(&version);
    EXPECT_EQ(std::string(version.lpszExtensionDesc), std::string(255, 't'));
}
