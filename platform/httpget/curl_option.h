// Setting a libcurl option with its result checked. A value libcurl refuses
// leaves the option at its default (a refused proxy port becomes 1080), so a
// request with any refused setting must not go out at all.
#pragma once

#include "exceptions.h"

#include <curl/curl.h>

#include <string>

namespace platform::httpget {

// A setting libcurl refused; the message names the setting and libcurl's reason.
class ECurlOptionError : public sysutils::Exception {
public:
    using sysutils::Exception::Exception;
};

// "The HTTP library refused the <setting> (<libcurl's reason>)"; setting
// names the option in words the user knows ("proxy port").
inline std::string CurlRefusal(CURLcode result, const char* setting) {
    return std::string("The HTTP library refused the ") + setting + " (" + curl_easy_strerror(result) + ")";
}

template <typename Value>
void SetCurlOption(CURL* curl, CURLoption option, Value value, const char* setting) {
    CURLcode result = curl_easy_setopt(curl, option, value);
    if (result != CURLE_OK) throw ECurlOptionError(CurlRefusal(result, setting));
}

}  // namespace platform::httpget
