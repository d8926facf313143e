// GetTollmereService: a remote ITollmereService for a server address and the
// proxy settings. Contacts no server; the first operation call does.
#pragma once

#include "tollmere_client_intf.h"

#include <memory>
#include <string>

namespace varnholt::admin {

// Raises "Tollmere Web-Service URI not specified" for an empty address and the
// transport's error for an address it refuses. The proxy settings count only
// with useProxy, the credentials only with useProxy and useProxyAuth.
std::shared_ptr<ITollmereService> GetTollmereService(const std::string& address, bool useProxy, bool useProxyAuth,
                                                     const std::string& proxyHost, int proxyPort,
                                                     const std::string& proxyUser, const std::string& proxyPassword);

}  // namespace varnholt::admin
