/*
 * Builds the web module's routes at construction. Requests on "soap*" are copied into a
 * SoapRequest and answered by the SOAP layer. "wsdl*" and "/ws" go to the WSDL publisher.
 * BeforeDispatch writes the pool trace ahead of every request. The publisher is made with the
 * target namespace used in the WSDL documents it serves.
 */
#include "wm_tollmere.h"

#include "debug_output.h"
#include "isapi_application.h"
#include "soap_server.h"

#include <string>

using namespace platform::debugout;
using namespace platform::webbroker;
using namespace platform::soap;

namespace tollmere {

namespace {

// Names the publisher's web site in the WSDL documents.
constexpr const char* kWsdlTargetNamespace = "http://www.wardenfell.example";

// An absent or empty SOAPAction header leaves the call's action unset rather than set to an empty
// string. The SOAP layer's status, content type and body become the HTTP response as they are; the
// handled flag is not touched.
void HTTPSoapDispatcher1(TWebModule&, TWebRequest& request, TWebResponse& response, bool&) {
    std::string action = request.GetFieldByName("SOAPAction");
    SoapRequest call;
    if (!action.empty())
        call.soapAction = action;
    call.path = request.PathInfo();
    call.body = request.Content();
    SoapResponse answer = HandleSoapRequest(call);
    response.StatusCode = answer.status;
    response.ContentType = answer.contentType;
    response.Content = std::move(answer.body);
}

}  // namespace

TTollmereWM::TTollmereWM() : WSDLHTMLPublish1(kWsdlTargetNamespace) {
    using namespace std::placeholders;
    // The member handlers are bound to this, so each route works on this module's own publisher.
    BeforeDispatch = std::bind(&TTollmereWM::WebModuleBeforeDispatch, this, _1, _2, _3, _4);
    AddAction("aiWebServices", "/ws", std::bind(&TTollmereWM::TollmereWMaiWebServicesAction, this, _1, _2, _3, _4));
    AddDispatch("HTTPSoapDispatcher1", "soap*", HTTPSoapDispatcher1);
    // The lambda drops the sender, because DispatchWsdl takes only the request, response and
    // handled flag.
    AddDispatch("WSDLHTMLPublish1", "wsdl*", [this](TWebModule&, TWebRequest& request, TWebResponse& response,
                                                    bool& handled) {
        WSDLHTMLPublish1.DispatchWsdl(request, response, handled);
    });
}

TTollmereWM::~TTollmereWM() = default;

void TTollmereWM::WebModuleBeforeDispatch(TWebModule&, TWebRequest&, TWebResponse&, bool&) {
    OutputConnectionData();
}

void TTollmereWM::TollmereWMaiWebServicesAction(TWebModule&, TWebRequest& request, TWebResponse& response,
                                                 bool& handled) {
    WSDLHTMLPublish1.ServiceInfo(request, response, handled);
}

// Lines go out one by one. The counts are read at the moment each line is written, so they may not
// form one snapshot of the pool.
void OutputConnectionData() {
    // Each count takes the pool's lock, which every request also takes.
    if (!DebugOutputListened()) return;
    TWebModulePool& pool = Application().WebModules();
    OutputDebugString("/*********************************************");
    OutputDebugString(" * TOLLMERE CONNECTION DATA: ");
    OutputDebugString(" * ActiveCount      = " + std::to_string(pool.ActiveCount()));
    OutputDebugString(" * InActiveCount    = " + std::to_string(pool.InactiveCount()));
    OutputDebugString(" * MaxConnections   = " + std::to_string(pool.MaxConnections()));
    // CacheConnections prints as True or False; the other three prints as decimal numbers.
    OutputDebugString(std::string(" * CacheConnections = ") + (pool.CacheConnections() ? "True" : "False"));
    OutputDebugString(" *********************************************/");
}

}  // namespace tollmere
