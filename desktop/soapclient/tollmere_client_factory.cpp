/*
 * Builds a THTTPRIO for the given address and, when asked, sets its proxy as "host:port" and the
 * proxy credentials, then hands it back as a shared ITollmereService. No request is sent here.
 */
#include "tollmere_client_factory.h"

#include "exceptions.h"
#include "http_rio.h"

using namespace platform::sysutils;

namespace varnholt::admin {

std::shared_ptr<ITollmereService> GetTollmereService(const std::string& address, bool useProxy, bool useProxyAuth,
                                                     const std::string& proxyHost, int proxyPort,
                                                     const std::string& proxyUser, const std::string& proxyPassword) {
    if (address.empty()) throw Exception("Tollmere Web-Service URI not specified");
    auto rio = std::make_shared<THTTPRIO>();
    rio->SetURL(address);  // a refused address leaves with the object released
    if (useProxy) {
        THTTPReqResp& http = rio->HTTPWebNode();
        // The port is written as decimal text after the host as given.
        http.SetProxy(proxyHost + ":" + std::to_string(proxyPort));
        if (useProxyAuth) {
            // These become the transport's user name and password, which its proxy credentials
            // fall back to unless answered at the prompt.
            http.SetUsername(proxyUser);
            http.SetPassword(proxyPassword);
        }
    }
    return rio;
}

}  // namespace varnholt::admin
