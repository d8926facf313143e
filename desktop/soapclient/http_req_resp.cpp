#include "http_req_resp.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <span>

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include "ascii_case.h"
#include "base64.h"
#include "blanks.h"
#include "exceptions.h"
#include "credentials_prompt.h"
#include "curl_option.h"
#include "debug_output.h"
#include "proxy_bypass.h"
#include "wsdl_view.h"

using namespace platform::sysutils;
using namespace platform::base64;
using namespace platform::httpget;
using namespace platform::debugout;

namespace varnholt::admin {

struct HttpAnswer {
    long status = 0;
    bool haveStatusText = false;  // a status line was read
    std::string statusText;
    std::string realm;
    std::string body;
    size_t maxBody = 0;
    std::string abortReason;  // why a callback stopped the transfer; empty when none
};

namespace {

struct CurlUrl {
    CURLU* h = curl_url();
    ~CurlUrl() { curl_url_cleanup(h); }
    std::string Part(CURLUPart part, unsigned flags = 0) const {
        char* text = nullptr;
        if (curl_url_get(h, part, &text, flags) != CURLUE_OK) return "";
        std::string value = text;
        curl_free(text);
        return value;
    }
};

// Status lines and curl's messages end in a line break, perhaps after spaces;
// a tab there is part of the text.
constexpr std::string_view kTrailingBreaks = "\r\n ";

std::string RealmOf(std::string_view value) {
    size_t at = value.find("realm=\"");
    if (at == std::string_view::npos) return "";
    at += 7;
    size_t end = value.find('"', at);
    return std::string(value.substr(at, end == std::string_view::npos ? end : end - at));
}

// "HTTP/1.1 404 Not Found": keeps the reason phrase of the last status line
// (a proxy's CONNECT answer comes before the server's).
void ReadHeader(HttpAnswer& answer, std::string_view line) {
    if (StartsWithNoCase(line, "HTTP/")) {
        answer.realm.clear();
        size_t code = line.find(' ');
        size_t text = code == std::string_view::npos ? code : line.find(' ', code + 1);
        answer.statusText = text == std::string_view::npos
                                ? ""
                                : std::string(TrimRight(line.substr(text + 1), kTrailingBreaks));
        answer.haveStatusText = code != std::string_view::npos;
    } else if (StartsWithNoCase(line, "WWW-Authenticate:") ||
               StartsWithNoCase(line, "Proxy-Authenticate:")) {
        answer.realm = RealmOf(line);
    }
}

void ReadBody(HttpAnswer& answer, std::string_view data) {
    if (data.size() > answer.maxBody - std::min(answer.maxBody, answer.body.size())) {
        answer.abortReason = "The answer is larger than " + std::to_string(answer.maxBody) + " bytes";
        return;
    }
    answer.body.append(data);
}

// No C++ exception may unwind through libcurl: the callbacks stop the
// transfer instead (any other count than the one given does) and say why.
template <void (*Read)(HttpAnswer&, std::string_view)>
size_t Guarded(char* data, size_t size, size_t count, void* user) {
    auto& answer = *static_cast<HttpAnswer*>(user);
    try {
        Read(answer, std::string_view(data, size * count));
    } catch (const std::bad_alloc&) {
        answer.abortReason = "Out of memory while reading the answer";
    } catch (...) {
        answer.abortReason = "The answer could not be read";
    }
    return answer.abortReason.empty() ? size * count : 0;
}

// Lets OpenSSL accept a certificate outside its validity dates; the chain
// must still lead to a trusted authority.
CURLcode IgnoreCertDates(CURL*, void* sslContext, void*) {
    X509_VERIFY_PARAM* param = SSL_CTX_get0_param(static_cast<SSL_CTX*>(sslContext));
    X509_VERIFY_PARAM_set_flags(param, X509_V_FLAG_NO_CHECK_TIME);
    return CURLE_OK;
}

struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
    void Add(const std::string& line) { list = curl_slist_append(list, line.c_str()); }
};

}  // namespace

namespace {

// libcurl's global set-up is not thread-safe and must not be undone while any
// handle lives, so it runs once for the process and stays.
void InitCurlOnce() {
    static std::once_flag once;
    static CURLcode result = CURLE_OK;
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (result != CURLE_OK)
        throw Exception(std::string("The HTTP library could not be initialised: ") + curl_easy_strerror(result));
}

}  // namespace

THTTPReqResp::THTTPReqResp() : CredentialsPrompt(DefaultCredentialsPrompt()) {
    InitCurlOnce();
    if (const char* caFile = std::getenv("WARDENFELL_CA_FILE")) CAFile = caFile;
}

THTTPReqResp::~THTTPReqResp() { Connect(false); }

void THTTPReqResp::SetUsername(const std::string& value) {
    userName_ = value;
    if (wsdlView_) wsdlView_->UserName = value;
}

void THTTPReqResp::SetPassword(const std::string& value) {
    password_ = value;
    if (wsdlView_) wsdlView_->Password = value;
}

void THTTPReqResp::SetProxy(const std::string& value) {
    proxy_ = value;
    if (wsdlView_) wsdlView_->Proxy = value;
}

void THTTPReqResp::SetURL(const std::string& address) {
    urlSetByUser_ = !address.empty();
    InitURL(address);
    Connect(false);
}

void THTTPReqResp::InitURL(const std::string& address) {
    if (address.empty()) {
        url_.clear(), host_.clear(), path_.clear();
        port_ = 0;
        scheme_ = Scheme::None;
        return;
    }
    // Blanks are common in folder names of a server's address; curl takes
    // them only encoded.
    std::string encoded;
    for (char c : address) encoded += c == ' ' ? std::string("%20") : std::string(1, c);
    CurlUrl parsed;
    std::string scheme;
    if (parsed.h && curl_url_set(parsed.h, CURLUPART_URL, encoded.c_str(), 0) == CURLUE_OK)
        scheme = parsed.Part(CURLUPART_SCHEME);
    if (scheme != "http" && scheme != "https")
        throw Exception("Invalid url '" + address +
                        "' - only supports 'http' and 'https' schemes");
    scheme_ = scheme == "https" ? Scheme::Https : Scheme::Http;
    host_ = parsed.Part(CURLUPART_HOST);
    port_ = std::stoi(parsed.Part(CURLUPART_PORT, CURLU_DEFAULT_PORT));
    path_ = parsed.Part(CURLUPART_PATH);
    std::string query = parsed.Part(CURLUPART_QUERY);
    if (!query.empty()) path_ += "?" + query;
    url_ = address;
    requestUrl_ = encoded;
}

std::string THTTPReqResp::GetSOAPAction() const {
    if (soapAction_.empty() && !(InvokeOptions & soNoValueForEmptySOAPAction)) return "\"\"";
    return soapAction_;
}

namespace {

std::string ActionOf(const std::string& pattern, const std::string& operation) {
    static const std::string placeholder = "%operationName%";
    size_t at = pattern.find(placeholder);
    if (at == std::string::npos)
        return pattern.empty() ? operation : pattern + "#" + operation;
    std::string action = pattern;
    for (; at != std::string::npos; at = action.find(placeholder, at + operation.size()))
        action.replace(at, placeholder.size(), operation);
    return action;
}

}  // namespace

void THTTPReqResp::BeforeExecute(const std::string& actionPattern,
                                 const std::string& operationName) {
    if (urlSetByUser_) {
        soapAction_ = ActionOf(actionPattern, operationName);
        return;
    }
    if (!wsdlView_)
        throw Exception(
            "No WSDL or URL property was set in the THTTPRIO component. You must set the "
            "WSDL or URL property before invoking the Web Service");
    wsdlView_->Activate();
    std::string name;
    if (wsdlView_->HasBinding()) {
        name = operationName;
        soapAction_ = wsdlView_->SoapAction(operationName);
    }
    if (soapAction_.empty()) soapAction_ = ActionOf(actionPattern, name);
    std::string address = wsdlView_->SoapAddress();
    if (address.empty())
        throw Exception("Unable to retrieve the URL endpoint for Service/Port '" +
                        wsdlView_->Service + "'/'" + wsdlView_->Port + "' from WSDL '" +
                        wsdlView_->WSDL + "'");
    InitURL(address);
}

// A refused setting would leave libcurl's default in its place (a proxy port
// it refuses becomes 1080): the call fails instead, before anything is sent.
void THTTPReqResp::CheckOption(int result, const char* setting) const {
    if (result != CURLE_OK)
        throw Exception(CurlRefusal(CURLcode(result), setting) + " - URL:" + url_ + " - SOAPAction:" +
                        GetSOAPAction());
}

template <typename Value>
void THTTPReqResp::Set(int option, Value value, const char* setting) {
    CheckOption(curl_easy_setopt(curl_, CURLoption(option), value), setting);
}

void THTTPReqResp::Connect(bool open) {
    if (!open) {
        if (curl_) curl_easy_cleanup(curl_);
        curl_ = nullptr;
        proxyAnswered_ = false;
        promptUser_.clear(), promptPassword_.clear();
        return;
    }
    if (curl_) return;
    curl_ = curl_easy_init();
    if (!curl_) throw Exception("Out of memory - URL:" + url_ + " - SOAPAction:" + GetSOAPAction());
    char* caInfo = nullptr;
    curl_easy_getinfo(curl_, CURLINFO_CAINFO, &caInfo);
    defaultCAInfo_ = caInfo ? caInfo : "";
    SetSessionOptions();
}

void THTTPReqResp::SetSessionOptions() {
    Set(CURLOPT_ERRORBUFFER, errorText_, "error buffer");
    Set(CURLOPT_NOSIGNAL, 1L, "signal setting");
    Set(CURLOPT_USERAGENT, Agent.c_str(), "agent text");
    Set(CURLOPT_PROTOCOLS_STR, "http,https", "protocol list");
    Set(CURLOPT_FOLLOWLOCATION, 0L, "redirect setting");
    Set(CURLOPT_HTTP_VERSION, (long)CURL_HTTP_VERSION_1_1, "HTTP version");
    Set(CURLOPT_HEADERFUNCTION, Guarded<ReadHeader>, "header reader");
    Set(CURLOPT_WRITEFUNCTION, Guarded<ReadBody>, "body reader");
    if (!proxy_.empty()) Set(CURLOPT_PROXY, proxy_.c_str(), "proxy");
}

std::string THTTPReqResp::GetSOAPActionHeader() const {
    std::string action = GetSOAPAction();
    if (action.empty()) return "SOAPAction;";  // curl's form for a header without value
    if (action == "\"\"") return "SOAPAction: " + action;
    return "SOAPAction: \"" + action + "\"";
}

std::string THTTPReqResp::GetAuthenticationHeader() const {
    OutputDebugString("Getting Auth header");
    std::string credentials = ProxyUser() + ":" + ProxyPassword();
    return "Proxy-Authorization: Basic " +
           Base64Encode(std::span(reinterpret_cast<const uint8_t*>(credentials.data()), credentials.size()));
}

// Options of one request. TLS settings are taken per request; curl reuses a
// connection only when they match the ones it was opened with.
//
// soIgnoreInvalidCerts skips the host-name check and, with OpenSSL, the
// validity dates; the certificate must still chain to a trusted authority
// (system store or CAFile). A curl built on another TLS library ignores the
// date part, so an expired certificate is refused there.
//
// The proxy credentials go to curl only where the request carries no
// Proxy-Authorization header of the transport's own (https, where curl sends
// them on CONNECT, and GET); else the proxy would see them twice.
void THTTPReqResp::SetRequestOptions(bool post, std::string_view body, curl_slist* headers,
                                     bool ownProxyHeader) {
    Set(CURLOPT_URL, requestUrl_.c_str(), "address");
    // A configured proxy comes with its own by-pass list, decided here per
    // host; the environment's no_proxy must not send requests around it.
    if (!proxy_.empty())
        Set(CURLOPT_NOPROXY, ProxyByPassMatches(ProxyByPass, host_) ? "*" : "", "proxy by-pass list");
    Set(CURLOPT_CONNECTTIMEOUT, ConnectTimeoutSeconds, "connect time-out");
    Set(CURLOPT_LOW_SPEED_LIMIT, LowSpeedBytesPerSecond, "low-speed limit");
    Set(CURLOPT_LOW_SPEED_TIME, LowSpeedSeconds, "low-speed time");
    Set(CURLOPT_TIMEOUT, TimeoutSeconds, "time limit of the call");
    if (post) {
        Set(CURLOPT_POST, 1L, "request method");
        Set(CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t)body.size(), "body size");
        Set(CURLOPT_POSTFIELDS, body.data(), "body");
    } else {
        Set(CURLOPT_HTTPGET, 1L, "request method");
    }
    Set(CURLOPT_HTTPHEADER, headers, "request headers");
    bool curlProxyAuth = !ownProxyHeader && !ProxyUser().empty();
    Set(CURLOPT_PROXYUSERNAME, curlProxyAuth ? ProxyUser().c_str() : nullptr, "proxy user name");
    Set(CURLOPT_PROXYPASSWORD, curlProxyAuth ? ProxyPassword().c_str() : nullptr, "proxy password");
    Set(CURLOPT_PROXYAUTH, (long)CURLAUTH_BASIC, "proxy authentication scheme");
    SetCertificateOptions();
}

void THTTPReqResp::SetCertificateOptions() {
    // Null here would drop curl's default bundle, so an empty CAFile restores it.
    const std::string& caFile = CAFile.empty() ? defaultCAInfo_ : CAFile;
    Set(CURLOPT_CAINFO, caFile.empty() ? nullptr : caFile.c_str(), "certificate authority file");
    bool ignore = InvokeOptions & soIgnoreInvalidCerts;
    Set(CURLOPT_SSL_VERIFYPEER, 1L, "certificate check");
    Set(CURLOPT_SSL_VERIFYHOST, ignore ? 0L : 2L, "certificate name check");
    if (ignore) {
        Set(CURLOPT_SSL_CTX_FUNCTION, IgnoreCertDates, "certificate date check");
        return;
    }
    // A libcurl on another TLS library refuses the callback even as null;
    // there it can never have been set, so nothing is left to clear.
    CURLcode cleared = curl_easy_setopt(curl_, CURLOPT_SSL_CTX_FUNCTION, nullptr);
    if (cleared != CURLE_NOT_BUILT_IN) CheckOption(cleared, "certificate date check");
}

// One request, sent again for as long as the credentials prompt is answered.
void THTTPReqResp::Perform(bool post, std::string_view body, HttpAnswer& answer) {
    CURL* h = curl_;
    for (;;) {
        HeaderList headers;
        // Inside an https tunnel this header would reach the server itself;
        // there the proxy gets the credentials on CONNECT only.
        bool ownProxyHeader = post && !ProxyUser().empty() && scheme_ != Scheme::Https;
        if (post) {
            headers.Add("Accept: text/xml");
            headers.Add(GetSOAPActionHeader());
            if (ownProxyHeader) headers.Add(GetAuthenticationHeader());
            headers.Add(UseUTF8InHeader ? "Content-Type: text/xml; charset=\"utf-8\""
                                        : "Content-Type: text/xml");
            headers.Add("Expect:");
        }
        SetRequestOptions(post, body, headers.list, ownProxyHeader);
        answer = HttpAnswer();
        answer.maxBody = MaxAnswerBytes;
        Set(CURLOPT_HEADERDATA, &answer, "header buffer");
        Set(CURLOPT_WRITEDATA, &answer, "body buffer");
        errorText_[0] = 0;
        CURLcode rc = curl_easy_perform(h);
        Set(CURLOPT_HTTPHEADER, nullptr, "request headers");
        if (rc != CURLE_OK) {
            if (answer.abortReason.empty() && AskAgain(answer, true)) continue;
            RaiseRefusingStatus(answer);
            Check(rc, answer);
        }
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &answer.status);
        if (!AskAgain(answer, false)) return;
    }
}

// The server (401) or proxy (407) wants credentials: asks for them and sets
// them for the next send. False when there is nothing to ask.
bool THTTPReqResp::AskAgain(HttpAnswer& answer, bool sendFailed) {
    if (!CredentialsPrompt) return false;
    CURL* h = curl_;
    long code = answer.status, tunnelCode = 0;
    if (sendFailed) {
        // Only the proxy answers a CONNECT, whichever of the two codes it
        // picks. A proxy may also refuse a plain request and close before
        // reading its body; its answer was read all the same.
        curl_easy_getinfo(h, CURLINFO_HTTP_CONNECTCODE, &tunnelCode);
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
    }
    bool proxy = tunnelCode == 401 || tunnelCode == 407 || code == 407;
    if (!proxy && code != 401) return false;
    std::string user = proxy ? ProxyUser() : userName_;
    std::string password = proxy ? ProxyPassword() : password_;
    std::string asking = !answer.realm.empty() ? answer.realm : proxy ? proxy_ : url_;
    auto kind = proxy ? ICredentialsPrompt::Kind::Proxy : ICredentialsPrompt::Kind::Server;
    if (!CredentialsPrompt->Ask(kind, asking, user, password)) throw EAbort();
    if (proxy) {
        proxyAnswered_ = true;
        promptUser_ = user, promptPassword_ = password;
    } else {
        Set(CURLOPT_USERNAME, user.c_str(), "user name");
        Set(CURLOPT_PASSWORD, password.c_str(), "password");
        Set(CURLOPT_HTTPAUTH, (long)CURLAUTH_BASIC, "authentication scheme");
    }
    return true;
}

// A proxy may refuse (407) and close the connection before it has read the
// request; its status line was read all the same and says more than the
// broken send does.
void THTTPReqResp::RaiseRefusingStatus(const HttpAnswer& answer) const {
    if (!answer.abortReason.empty() || !answer.haveStatusText) return;
    HttpAnswer read = answer;
    long tunnelCode = 0;
    curl_easy_getinfo(curl_, CURLINFO_HTTP_CONNECTCODE, &tunnelCode);
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &read.status);
    if (tunnelCode >= 300) read.status = tunnelCode;
    RaiseForStatus(read);
}

void THTTPReqResp::Check(int code, const HttpAnswer& answer) {
    std::string text = !answer.abortReason.empty() ? answer.abortReason
                       : errorText_[0]             ? std::string(TrimRight(errorText_, kTrailingBreaks))
                                                   : std::string(TrimRight(curl_easy_strerror(CURLcode(code)), kTrailingBreaks));
    throw Exception(text + " - URL:" + url_ + " - SOAPAction:" + GetSOAPAction());
}

void THTTPReqResp::RaiseForStatus(const HttpAnswer& answer) const {
    if (answer.status >= 300 && answer.status != 500 && answer.haveStatusText)
        throw Exception(answer.statusText + " (" + std::to_string(answer.status) + ") - '" +
                        url_ + "'");
}

void THTTPReqResp::Receive(const HttpAnswer& answer, std::string& response) {
    RaiseForStatus(answer);
    response += answer.body;
}

void THTTPReqResp::Execute(std::string_view envelope, std::string& response) {
    try {
        Connect(true);  // a session failing here, half set, is dropped below
        HttpAnswer answer;
        Perform(true, envelope, answer);
        Receive(answer, response);
    } catch (...) {
        Connect(false);
        throw;
    }
}

void THTTPReqResp::Get(std::string& response) {
    if (url_.empty()) throw Exception("No URL was specified for 'GET'");
    try {
        Connect(true);  // a session failing here, half set, is dropped below
        HttpAnswer answer;
        Perform(false, {}, answer);
        Receive(answer, response);
    } catch (...) {
        Connect(false);
        throw;
    }
    Connect(false);
}

}  // namespace varnholt::admin
