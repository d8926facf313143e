// The proxy by-pass list in the Windows form: entries separated by ";" or
// blanks, "*" matching any run of characters, "<local>" every host name
// without a dot. The transport decides with it, for each request, whether the
// proxy is by-passed, since libcurl's own list knows neither form.
#pragma once

#include <string_view>

namespace varnholt::admin {

// Whether `host` (as it stands in the address, without port) is one the list
// sends around the proxy. Names compare without regard to case.
bool ProxyByPassMatches(std::string_view byPassList, std::string_view host);

}  // namespace varnholt::admin
