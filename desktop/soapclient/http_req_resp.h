// THTTPReqResp: carries one SOAP request at a time to the service over HTTP or
// HTTPS (libcurl) and hands the raw answer back; also fetches documents by GET.
#pragma once

#include <string>
#include <string_view>

struct curl_slist;

namespace varnholt::admin {

class ICredentialsPrompt;
class TWSDLView;
struct HttpAnswer;

// Flag set of TSOAPInvokeOptions.
enum SOAPInvokeOptions : unsigned char {
    soNoValueForEmptySOAPAction = 1 << 0,  // an empty action is sent as "SOAPAction:"
    soIgnoreInvalidCerts = 1 << 1,         // HTTPS accepts a wrong name or date
};
using TSOAPInvokeOptions = unsigned char;

class THTTPReqResp {
public:
    enum class Scheme { None, Http, Https };

    THTTPReqResp();
    ~THTTPReqResp();
    THTTPReqResp(const THTTPReqResp&) = delete;
    THTTPReqResp& operator=(const THTTPReqResp&) = delete;

    // Taken when the transport next connects.
    std::string Agent = "Wardenfell SOAP 1.1";
    // Hosts reached without the configured proxy, in the Windows form
    // ("a.example;*.intra <local>"); unused without Proxy.
    std::string ProxyByPass;
    // Taken for each request.
    bool UseUTF8InHeader = false;
    // A server that never accepts, stalls or trickles would hold the calling
    // (user-interface) thread for ever; an endless answer would fill memory.
    long ConnectTimeoutSeconds = 15;
    long LowSpeedBytesPerSecond = 64;  // slower than this for LowSpeedSeconds fails
    long LowSpeedSeconds = 40;
    // The whole call, however the server paces it: a trickle just above the
    // low-speed limit would otherwise hold the thread until the size cap.
    long TimeoutSeconds = 60;
    size_t MaxAnswerBytes = size_t(256) << 20;
    TSOAPInvokeOptions InvokeOptions = 0;
    std::string CAFile;  // PEM bundle; empty = libcurl's default. Starts as $WARDENFELL_CA_FILE
    ICredentialsPrompt* CredentialsPrompt;  // not owned; none = no asking. Starts as the default

    void SetWSDLView(TWSDLView* view) { wsdlView_ = view; }
    // Also handed to an attached WSDL view.
    const std::string& UserName() const { return userName_; }
    const std::string& Password() const { return password_; }
    const std::string& Proxy() const { return proxy_; }  // "host:port"; empty = environment
    void SetUsername(const std::string& value);
    void SetPassword(const std::string& value);
    void SetProxy(const std::string& value);

    // Accepts only http and https addresses; a refused one leaves the old parts.
    void SetURL(const std::string& address);
    const std::string& URL() const { return url_; }
    const std::string& Host() const { return host_; }
    const std::string& Path() const { return path_; }
    int Port() const { return port_; }
    Scheme UrlScheme() const { return scheme_; }

    void SetSOAPAction(const std::string& action) { soapAction_ = action; }
    std::string GetSOAPAction() const;

    // Fixes the action of the next call from actionPattern, in which
    // "%operationName%" stands for operationName (a pattern without it is an
    // interface namespace: action "namespace#operation"). Without a user-set
    // address, action and address come from the WSDL view.
    void BeforeExecute(const std::string& actionPattern, const std::string& operationName);
    // Posts the UTF-8 envelope; appends the answer body (status < 300 or 500).
    void Execute(std::string_view envelope, std::string& response);
    // GET of the URL; appends the body and always ends disconnected.
    void Get(std::string& response);

    bool Connected() const { return curl_ != nullptr; }

private:
    void InitURL(const std::string& address);
    void Connect(bool open);
    void SetSessionOptions();
    // Sets one libcurl option; a refused one fails the call with its name.
    template <typename Value>
    void Set(int option, Value value, const char* setting);
    void CheckOption(int result, const char* setting) const;
    void Perform(bool post, std::string_view body, HttpAnswer& answer);
    bool AskAgain(HttpAnswer& answer, bool sendFailed);
    void SetRequestOptions(bool post, std::string_view body, struct curl_slist* headers,
                           bool ownProxyHeader);
    void SetCertificateOptions();
    const std::string& ProxyUser() const { return proxyAnswered_ ? promptUser_ : userName_; }
    const std::string& ProxyPassword() const { return proxyAnswered_ ? promptPassword_ : password_; }
    void Receive(const HttpAnswer& answer, std::string& response);
    void RaiseForStatus(const HttpAnswer& answer) const;
    void RaiseRefusingStatus(const HttpAnswer& answer) const;
    [[noreturn]] void Check(int code, const HttpAnswer& answer);
    std::string GetSOAPActionHeader() const;
    std::string GetAuthenticationHeader() const;

    TWSDLView* wsdlView_ = nullptr;
    std::string userName_, password_, proxy_;
    bool urlSetByUser_ = false;
    std::string url_, host_, path_;
    std::string requestUrl_;  // url_ with its blanks percent-encoded, as sent
    int port_ = 0;
    Scheme scheme_ = Scheme::None;
    std::string soapAction_;
    void* curl_ = nullptr;  // curl easy handle: session and connection; null = disconnected
    std::string defaultCAInfo_;  // libcurl's own bundle, for requests without CAFile
    // Proxy credentials entered at the prompt; they last as long as the connection.
    bool proxyAnswered_ = false;
    std::string promptUser_, promptPassword_;
    char errorText_[256] = {};
};

}  // namespace varnholt::admin
