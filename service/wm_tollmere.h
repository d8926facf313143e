// The service's web module: SOAP calls on "soap*", WSDL documents on "wsdl*",
// the service listing on "/ws", and a trace of the web-module pool before
// every request.
#pragma once

#include "web_module.h"
#include "wsdl_publish.h"

class TTollmereWM : public TWebModule {
public:
    TTollmereWM();
    ~TTollmereWM() override;

    void WebModuleBeforeDispatch(TWebModule& sender, TWebRequest& request, TWebResponse& response, bool& handled);
    void TollmereWMaiWebServicesAction(TWebModule& sender, TWebRequest& request, TWebResponse& response,
                                       bool& handled);

    TWSDLHTMLPublish WSDLHTMLPublish1;
};

// Writes the seven-line trace of the web-module pool to the debugger output.
void OutputConnectionData();
