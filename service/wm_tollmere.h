// The service's web module: SOAP calls on "soap*", WSDL documents on "wsdl*",
// the service listing on "/ws", and a trace of the web-module pool before
// every request.
#pragma once

#include "web_module.h"
#include "wsdl_publish.h"

namespace tollmere {

class TTollmereWM : public platform::webbroker::TWebModule {
public:
    TTollmereWM();
    ~TTollmereWM() override;

    void WebModuleBeforeDispatch(platform::webbroker::TWebModule& sender, platform::webbroker::TWebRequest& request, platform::webbroker::TWebResponse& response, bool& handled);
    void TollmereWMaiWebServicesAction(platform::webbroker::TWebModule& sender, platform::webbroker::TWebRequest& request, platform::webbroker::TWebResponse& response,
                                       bool& handled);

    platform::wsdl::TWSDLHTMLPublish WSDLHTMLPublish1;
};

// Writes the seven-line trace of the web-module pool to the debugger output.
void OutputConnectionData();

}  // namespace tollmere
