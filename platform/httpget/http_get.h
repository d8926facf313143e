// THttpGet: one plain-HTTP GET at a time, with the header lines in a fixed
// order, an optional proxy with basic authentication, no redirects followed.
#pragma once

#include "exceptions.h"

#include <string>

namespace platform::httpget {

// A GET that failed: no answer (transport, time-out, proxy) or a status
// outside 200 to 299. Status() is 0 when no answer came.
class EHttpGetError : public sysutils::Exception {
public:
    EHttpGetError(const std::string& message, int status) : sysutils::Exception(message), status_(status) {}
    int Status() const { return status_; }

private:
    int status_;
};

struct HttpGetRequest {
    std::string Accept;
    std::string UserAgent;
    std::string ProxyServer;  // empty: the request goes direct
    int ProxyPort = 0;
    std::string ProxyUsername;  // with ProxyServer: sent as basic Proxy-Authorization
    std::string ProxyPassword;
    // A server that takes longer to accept, or sends slower than
    // LowSpeedBytes a second for LowSpeedSeconds, fails the GET; so does
    // one whose whole answer takes longer than TimeoutSeconds (a trickle
    // above the low-speed limit would otherwise hold the caller for ever).
    long ConnectTimeoutSeconds = 30;
    long LowSpeedBytes = 1;
    long LowSpeedSeconds = 30;
    long TimeoutSeconds = 60;
};

class THttpGet {
public:
    HttpGetRequest Request;

    // The body of the answer to a GET of url (http only). Sends the request
    // line, "Host", then Accept, User-Agent and, with a proxy and a proxy
    // user, Proxy-Authorization, in that order. Throws EHttpGetError, also
    // before sending anything when a setting cannot be applied (a proxy port
    // outside 1 to 65535, a negative time-out).
    std::string Get(const std::string& url);
    // The status of the last answer; 0 before any, or when none came.
    int ResponseCode() const { return responseCode_; }

private:
    int responseCode_ = 0;
};

}  // namespace platform::httpget
