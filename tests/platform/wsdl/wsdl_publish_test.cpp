/*
 * Drives the WSDL publisher through fake connections. It checks which pages the "/wsdl" and "/ws"
 * paths give and that the SOAP address in the document is rebuilt from the request's host, port,
 * scheme and script name. It also checks that markup taken from the request is escaped. Get builds
 * request and response objects over a fake connection, calls one publisher page through a member
 * pointer and collects the result. The last test routes through a web module and reads the status
 * line and body the connection received.
 */
#include <gtest/gtest.h>

#include "test_connection.h"
#include "web_module.h"
#include "wsdl_fixture.h"
#include "wsdl_publish.h"

using namespace platform::soap;
using namespace platform::webbroker;
using namespace platform::wsdl;

namespace {

using Variables = std::map<std::string, std::string>;

const Variables kServed = {{"HTTP_HOST", "example.test:8080"}, {"HTTPS", "off"}, {"SCRIPT_NAME", "/layer.dll"}};

struct Answer {
    bool handled = false;
    int status = 0;
    std::string contentType, content;
};

class Publisher : public ::testing::Test {
protected:
    // Registers the test interface before any page lists or describes it.
    void SetUp() override { TestInterface(); }

    template <class Page> Answer Get(Page page, const std::string& path, const Variables& variables = kServed) {
        TestConnection fake("GET", path);
        fake.variables = variables;
        TWebRequest request(&fake.ecb);
        TWebResponse response(&fake.ecb);
        // The page argument is a pointer to a publisher member function, so one helper serves both
        // DispatchWsdl and ServiceInfo.
        Answer answer;
        (publisher.*page)(request, response, answer.handled);
        answer.status = response.StatusCode;
        answer.contentType = response.ContentType;
        answer.content = response.Content;
        return answer;
    }
    // Reads the soap:address location from the service port of a written document.
    static std::string LocationIn(const std::string& wsdl) {
        pugi::xml_document doc;
        Parse(doc, wsdl);
        pugi::xml_node port = Child(Child(doc.document_element(), kWsdlNs, "service"), kWsdlNs, "port");
        return Child(port, kWsdlSoapNs, "address").attribute("location").value();
    }

    TWSDLHTMLPublish publisher{kTargetNs};
};

TEST_F(Publisher, SoapAddressIsTheServiceUrlAsTheRequestReachedIt) {
    struct Case {
        Variables variables;
        std::string address;
    };
    // The host header is used when present; otherwise SERVER_NAME and SERVER_PORT are used. The
    // port is left out when it is the scheme's default, e.g. 443 with HTTPS on. A trailing slash
    // on the script name is dropped and an IPv6 literal is bracketed. Without SCRIPT_NAME the
    // service path sits directly under the host.
    const std::vector<Case> cases = {
        {kServed, "http://example.test:8080/layer.dll/soap/ITestService"},
        {{{"HTTP_HOST", "secure.test"}, {"HTTPS", "on"}, {"SCRIPT_NAME", "/layer.dll"}},
         "https://secure.test/layer.dll/soap/ITestService"},
        {{{"SERVER_NAME", "127.0.0.1"}, {"SERVER_PORT", "8080"}, {"HTTPS", "off"}, {"SCRIPT_NAME", "/layer.dll"}},
         "http://127.0.0.1:8080/layer.dll/soap/ITestService"},
        {{{"SERVER_NAME", "host.test"}, {"SERVER_PORT", "443"}, {"HTTPS", "on"}, {"SCRIPT_NAME", "/x.dll/"}},
         "https://host.test/x.dll/soap/ITestService"},
        {{{"SERVER_NAME", "::1"}, {"SERVER_PORT", "8080"}}, "http://[::1]:8080/soap/ITestService"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        Answer answer = Get(&TWSDLHTMLPublish::DispatchWsdl, "/wsdl/ITestService", c.variables);
        ASSERT_EQ(answer.status, 200);
        EXPECT_EQ(LocationIn(answer.content), c.address);
    }
}

TEST_F(Publisher, WsdlPathsAnswerListDocumentOrNotFound) {
    struct Case {
        const char* path;
        int status;
        const char* contentType;
    };
    // Paths match without regard to case and a trailing slash is ignored. "/wsdl" gives the HTML
    // list and "/wsdl/<interface>" gives the document. An unknown interface, an extra segment or a
    // name joined to "/wsdl" without a slash gives a plain-text 404.
    const std::vector<Case> cases = {
        {"/wsdl", 200, "text/html"},
        {"/wsdl/", 200, "text/html"},
        {"/WSDL", 200, "text/html"},
        {"/wsdl/ITestService", 200, "text/xml"},
        {"/Wsdl/itestservice", 200, "text/xml"},
        {"/wsdl/ITestService/", 200, "text/xml"},
        {"/wsdl/INoSuchService", 404, "text/plain"},
        {"/wsdl/ITestService/more", 404, "text/plain"},
        {"/wsdlITestService", 404, "text/plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Answer answer = Get(&TWSDLHTMLPublish::DispatchWsdl, c.path);
        EXPECT_TRUE(answer.handled);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.contentType, c.contentType);
        // The list links each interface under the script name.
        if (c.status == 200 && answer.contentType == "text/html") {
            EXPECT_NE(answer.content.find("<a href=\"/layer.dll/wsdl/ITestService\">ITestService</a>"),
                      std::string::npos)
                << answer.content;
        }
        if (answer.contentType == "text/xml") {
            EXPECT_EQ(LocationIn(answer.content), "http://example.test:8080/layer.dll/soap/ITestService");
        }
    }
}

TEST_F(Publisher, ServiceInfoListsInterfaceOperationsAndWsdlLink) {
    Answer answer = Get(&TWSDLHTMLPublish::ServiceInfo, "/ws");
    EXPECT_TRUE(answer.handled);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.contentType, "text/html");
    // Each operation must appear as a list item that begins with its name and an opening
    // parenthesis.
    for (const OperationInfo& op : TestInterface().operations)
        EXPECT_NE(answer.content.find("<li>" + op.name + "("), std::string::npos) << op.name;
    // The signature text marks an in-and-out parameter with "var", as GetItem's AItem shows.
    for (const char* expected : {
             "<h2>ITestService</h2>",
             "urn:LayerTest-ITestService",
             "<a href=\"/layer.dll/wsdl/ITestService\">",
             "http://example.test:8080/layer.dll/soap/ITestService",
             "GetItem(AItemID: int; ATag: string; var AItem: TItem): TAnswer",
         })
        EXPECT_NE(answer.content.find(expected), std::string::npos) << expected << "\n" << answer.content;
}

TEST_F(Publisher, HostHeaderMarkupIsEscapedOnPagesAndInTheWsdl) {
    // The host header and script name carry markup, and neither page may echo it unescaped. The
    // WSDL location must still read back exactly as given, since parsing undoes the XML escaping.
    const std::string host = "evil.test\"><script>alert(1)</script>";
    Variables variables = kServed;
    variables["HTTP_HOST"] = host;
    variables["SCRIPT_NAME"] = "/x<b>.dll";
    for (auto page : {&TWSDLHTMLPublish::ServiceInfo, &TWSDLHTMLPublish::DispatchWsdl}) {
        Answer answer = Get(page, "/wsdl", variables);
        EXPECT_EQ(answer.content.find("<script>"), std::string::npos) << answer.content;
        EXPECT_EQ(answer.content.find("<b>"), std::string::npos) << answer.content;
    }
    Answer wsdl = Get(&TWSDLHTMLPublish::DispatchWsdl, "/wsdl/ITestService", variables);
    EXPECT_EQ(LocationIn(wsdl.content), "http://" + host + "/x<b>.dll/soap/ITestService");
}

// The wiring a web module uses: the "/ws" action and the "wsdl*" component.
TEST_F(Publisher, WebModuleRoutesWsAndWsdlPathsToThePublisher) {
    TWebModule module;
    // The action answers "/ws" and the dispatch component answers the "wsdl*" pattern; both
    // handlers forward to the fixture's publisher.
    module.AddAction("aiWebServices", "/ws", [this](TWebModule&, TWebRequest& rq, TWebResponse& rs, bool& h) {
        publisher.ServiceInfo(rq, rs, h);
    });
    module.AddDispatch("WSDLHTMLPublish1", "wsdl*", [this](TWebModule&, TWebRequest& rq, TWebResponse& rs, bool& h) {
        publisher.DispatchWsdl(rq, rs, h);
    });
    struct Case {
        const char* path;
        const char* status;
        const char* marker;
    };
    const std::vector<Case> cases = {
        {"/WS", "200 OK", "<h2>ITestService</h2>"},
        {"/wsdl", "200 OK", ">ITestService</a></li>"},
        {"/wsdl/ITestService", "200 OK", "<wsdl:definitions"},
        {"/wsdl/IOther", "404 Not Found", "No interface"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TestConnection fake("GET", c.path);
        fake.variables = kServed;
        TWebRequest request(&fake.ecb);
        TWebResponse response(&fake.ecb);
        // Every case, including the 404 for an unknown interface, is reported as handled. Status
        // and body are read from what the module wrote to the connection.
        EXPECT_TRUE(module.DispatchRequest(request, response));
        EXPECT_EQ(fake.status, c.status);
        EXPECT_NE(fake.written.find(c.marker), std::string::npos) << fake.written;
    }
}

}  // namespace
