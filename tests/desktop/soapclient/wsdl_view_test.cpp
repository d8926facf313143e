/*
 * Tests TWSDLView and how THTTPReqResp uses it. SetUp writes a WSDL file with three ports into a
 * temp folder; the tests then pick a service and port and check the address, whether a binding
 * exists, and the soapAction of each operation. Documents with a DOCTYPE or invalid XML must be
 * refused when activated. When attached to a transport, the view supplies credentials, the
 * endpoint and the SOAPAction in BeforeExecute. kPattern is the fallback action when the binding
 * names none, and a port without an address stops the call.
 */
#include "wsdl_view.h"

#include <gtest/gtest.h>

#include "capture_server.h"
#include "exceptions.h"
#include "http_req_resp.h"
#include "file_text.h"
#include "temp_folder.h"

using namespace platform::sysutils;
using namespace varnholt::admin;

namespace {

// BeforeExecute replaces %operationName% when the binding gives no action. For example, NoAction
// becomes "urn:TollmereService-ITollmereService#NoAction".
const char* const kPattern = "urn:TollmereService-ITollmereService#%operationName%";

// Prefixes differ on purpose from the usual ones: names are matched by namespace.
std::string Wsdl(const std::string& address) {
    // Only the first port gets the given address. The second port has none, and the third points
    // to a binding the document does not define.
    return R"(<?xml version="1.0"?>
<w:definitions xmlns:w="http://schemas.xmlsoap.org/wsdl/"
    xmlns:s="http://schemas.xmlsoap.org/wsdl/soap/" xmlns:tns="urn:TollmereService"
    name="ITollmereServiceservice" targetNamespace="urn:TollmereService">
  <w:binding name="ITollmereServicebinding" type="tns:ITollmereService">
    <s:binding style="rpc" transport="http://schemas.xmlsoap.org/soap/http"/>
    <w:operation name="PingService">
      <s:operation soapAction="urn:TollmereService-ITollmereService#PingService" style="rpc"/>
    </w:operation>
    <w:operation name="AnAdminExists">
      <s:operation soapAction="urn:custom#Exists" style="rpc"/>
    </w:operation>
    <w:operation name="NoAction"><s:operation style="rpc"/></w:operation>
  </w:binding>
  <w:service name="ITollmereServiceservice">
    <w:port name="ITollmereServicePort" binding="tns:ITollmereServicebinding">
      <s:address location=")" + address + R"("/>
    </w:port>
    <w:port name="NoAddressPort" binding="tns:ITollmereServicebinding"/>
    <w:port name="OtherPort" binding="tns:Unknown">
      <s:address location="http://other.example/soap"/>
    </w:port>
  </w:service>
</w:definitions>)";
}

// Each test starts with a view reading a file whose first port has a loopback address.
class WsdlViewTest : public ::testing::Test {
protected:
    TempFolder folder;
    TWSDLView view;
    void SetUp() override {
        view.WSDL = folder.Path("service.wsdl");
        WriteText(view.WSDL, Wsdl("http://127.0.0.1:1/tollmere.dll/soap/ITollmereService"));
    }
};

TEST_F(WsdlViewTest, ReadsAddressAndActionsOfTheChosenServiceAndPort) {
    struct Case {
        std::string service, port;
        bool binding;
        std::string address, pingAction;
    };
    // Empty names pick the first service and port. NoAddressPort has a binding but no address.
    // OtherPort has an address, but its binding cannot be found, so it has no action. An unknown
    // service yields nothing.
    const std::vector<Case> cases = {
        {"", "", true, "http://127.0.0.1:1/tollmere.dll/soap/ITollmereService",
         "urn:TollmereService-ITollmereService#PingService"},
        {"ITollmereServiceservice", "ITollmereServicePort", true,
         "http://127.0.0.1:1/tollmere.dll/soap/ITollmereService",
         "urn:TollmereService-ITollmereService#PingService"},
        {"", "NoAddressPort", true, "", "urn:TollmereService-ITollmereService#PingService"},
        {"", "OtherPort", false, "http://other.example/soap", ""},
        {"NoSuchService", "", false, "", ""},
    };
    // Activated once; changing Service and Port afterwards changes the answers without reading the
    // file again.
    view.Activate();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.service + "/" + c.port);
        view.Service = c.service;
        view.Port = c.port;
        EXPECT_EQ(view.HasBinding(), c.binding);
        EXPECT_EQ(view.SoapAddress(), c.address);
        EXPECT_EQ(view.SoapAction("PingService"), c.pingAction);
    }
    // With the default port, a custom soapAction comes back as written, and both an operation
    // without one and an unknown operation give "".
    view.Service = view.Port = "";
    EXPECT_EQ(view.SoapAction("AnAdminExists"), "urn:custom#Exists");
    EXPECT_EQ(view.SoapAction("NoAction"), "");
    EXPECT_EQ(view.SoapAction("Missing"), "");
}

TEST_F(WsdlViewTest, RefusesDocumentsItCannotTrust) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE definitions [<!ENTITY x \"y\">]>\n<definitions/>",
         "holds a DOCTYPE"},
        {"<definitions><unclosed></definitions>", "is not valid XML"},
    };
    // Each case uses a new view over the rewritten file, so nothing from an earlier parse is
    // reused. The error text must contain the expected phrase.
    for (const auto& [text, error] : cases) {
        WriteText(view.WSDL, text);
        TWSDLView fresh;
        fresh.WSDL = view.WSDL;
        try {
            fresh.Activate();
            ADD_FAILURE() << "accepted: " << text;
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find(error), std::string::npos) << e.what();
        }
    }
}

TEST_F(WsdlViewTest, TransportWithoutAddressTakesItFromTheView) {
    CaptureServer server;
    // The first reply is the WSDL itself, whose address points back at this same server. The
    // second answers the SOAP call.
    server.Script({Reply{200, Wsdl(server.Url("/tollmere.dll/soap/ITollmereService")), {}},
                   Reply{200, "<ok/>", {}}});
    view.WSDL = server.Url("/wsdl/ITollmereService");
    THTTPReqResp http;
    http.SetWSDLView(&view);
    http.SetUsername("u");
    http.SetPassword("p");
    http.SetProxy("");
    // Credentials set on the transport are written through to the attached view.
    EXPECT_EQ(view.UserName, "u");
    EXPECT_EQ(view.Password, "p");

    std::string response;
    // Fetches the document, then takes both the action and the URL from it, even though http was
    // never given a URL.
    http.BeforeExecute(kPattern, "AnAdminExists");
    EXPECT_EQ(http.GetSOAPAction(), "urn:custom#Exists");
    EXPECT_EQ(http.URL(), server.Url("/tollmere.dll/soap/ITollmereService"));
    http.Execute("<x/>", response);
    EXPECT_EQ(response, "<ok/>");

    // The action is cleared so that the pattern supplies the next one.
    http.SetSOAPAction("");
    http.BeforeExecute(kPattern, "NoAction");  // the binding names no action
    EXPECT_EQ(http.GetSOAPAction(), "urn:TollmereService-ITollmereService#NoAction");
    http.Execute("<x/>", response);

    auto requests = server.Requests();
    // One GET for the document and two POSTs; the second BeforeExecute does not fetch it again.
    ASSERT_EQ(requests.size(), 3u);  // the document is read once
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/wsdl/ITollmereService");
    EXPECT_EQ(requests[1].Header("SOAPAction"), "\"urn:custom#Exists\"");
    EXPECT_EQ(requests[2].path, "/tollmere.dll/soap/ITollmereService");
}

// The file has an address, but the chosen port has none, so BeforeExecute throws naming the
// service, the port and the WSDL source.
TEST_F(WsdlViewTest, PortWithoutAddressStopsTheCall) {
    THTTPReqResp http;
    http.SetWSDLView(&view);
    view.Service = "ITollmereServiceservice";
    view.Port = "NoAddressPort";
    try {
        http.BeforeExecute(kPattern, "PingService");
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Unable to retrieve the URL endpoint for Service/Port "
                  "'ITollmereServiceservice'/'NoAddressPort' from WSDL '" + view.WSDL + "'");
    }
}

}  // namespace
