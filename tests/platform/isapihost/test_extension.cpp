// An extension module for the host tests. Its web module echoes
// "who|method|path|query|SOAPAction|pool|https|remote|body"; "hold*" waits
// until the file named by the query exists.
#include <sys/stat.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "debug_output.h"
#include "isapi_application.h"
#include "isapi_exports.h"
#include "isapi_thread_pool.h"

using namespace platform::debugout;
using namespace platform::webbroker;

namespace {

THTTPMethodEvent Echo(std::string who) {
    return [who](TWebModule&, TWebRequest& request, TWebResponse& response, bool&) {
        response.ContentType = "text/plain";
        response.SetCustomHeader("X-Test", "echo");
        response.Content = who + "|" + request.Method() + "|" + request.PathInfo() + "|" + request.Query() + "|" +
                           request.GetFieldByName("SOAPAction") + "|" +
                           (TISAPIThreadPool::OnPoolThread() ? "pool" : "caller") + "|" +
                           (request.IsHttps() ? "https" : "http") + "|" + request.RemoteAddr() + "|" +
                           request.Content();
    };
}

void Hold(TWebModule& sender, TWebRequest& request, TWebResponse& response, bool& handled) {
    // The gate path is everything after the first '='; with no '=' at all, npos + 1 wraps to 0 and
    // the whole query is taken.
    std::string gate = request.Query().substr(request.Query().find('=') + 1);
    struct stat info;
    // Polls every 100 ms, at most 1200 times (about 120 s), then answers anyway, so a gate file
    // that never appears does not hold the request forever.
    for (int i = 0; i < 1200 && stat(gate.c_str(), &info) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Echo("hold")(sender, request, response, handled);
}

struct TTestWM : TWebModule {
    TTestWM() {
        // Every request reaching the module reports "BeforeDispatch <path>"; tests count these
        // messages to know when hold requests are under way.
        BeforeDispatch = [](TWebModule&, TWebRequest& request, TWebResponse&, bool&) {
            OutputDebugString("BeforeDispatch " + request.PathInfo());
        };
        AddAction("aiWebServices", "/ws", Echo("ws"));
        AddDispatch("Soap", "soap*", Echo("soap"));
        AddDispatch("Wsdl", "wsdl*", Echo("wsdl"));
        AddDispatch("Hold", "hold*", Hold);
        AddDispatch("Fail", "fail*", [](TWebModule&, TWebRequest&, TWebResponse&, bool&) {
            throw std::logic_error("failing on purpose");
        });
    }
};

// Registration runs as a static initializer, so the web module is set up as soon as the library is
// loaded, before the host calls any export.
const bool registered = [] {
    Application().Initialize();
    Application().RegisterWebModuleClass<TTestWM>();
    Application().Run();
    return true;
}();

}  // namespace

extern "C" BOOL GetExtensionVersion(HSE_VERSION_INFO* version) { return IsapiGetExtensionVersion(version); }

extern "C" DWORD HttpExtensionProc(EXTENSION_CONTROL_BLOCK* ecb) { return IsapiHttpExtensionProc(ecb); }

// The message is sent only after the library's own terminate has returned.
extern "C" BOOL TerminateExtension(DWORD flags) {
    BOOL result = IsapiTerminateExtension(flags);
    OutputDebugString("TerminateExtension");
    return result;
}
