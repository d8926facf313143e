/*
 * Each request borrows a web-module instance from the pool for the length of its dispatch;
 * HttpExtensionProc turns an unhandled request into a 404 page and an escaping exception into a
 * 500 page naming its type.
 */
#include "isapi_application.h"

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <typeinfo>

#include "html_text.h"
#include "web_request.h"
#include "web_response.h"

namespace platform::webbroker {

namespace {

std::string Demangle(const char* name) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, freed below; when it fails the mangled name is
    // shown instead.
    char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = (status == 0 && plain) ? plain : name;
    std::free(plain);
    return result;
}

void SendPage(EXTENSION_CONTROL_BLOCK* ecb, int status, const std::string& type, const std::string& body) {
    TWebResponse response(ecb);
    response.StatusCode = status;
    response.ContentType = type;
    response.Content = body;
    response.SendResponse();
}

// Gives the instance back to the pool whatever way the request ends.
struct ModuleLease {
    TWebModulePool& pool;
    std::unique_ptr<TWebModule> module;
    // Runs also when DispatchRequest throws, so an exception never keeps an instance out of the
    // pool.
    ~ModuleLease() {
        if (module) pool.Release(std::move(module));
    }
};

}  // namespace

// Both texts are escaped, so a message holding markup is shown as text.
std::string ErrorPageHtml(const std::string& exceptionName, const std::string& message) {
    return "<html><head><title>Internal Server Error 500</title></head><body>"
           "<h1>Internal Server Error 500</h1>"
           "<p>Exception: " + HtmlEscape(exceptionName) + "</p>"
           "<p>Message: " + HtmlEscape(message) + "</p>"
           "</body></html>";
}

TISAPIApplication& Application() {
    static TISAPIApplication application;
    return application;
}

BOOL TISAPIApplication::GetExtensionVersion(HSE_VERSION_INFO* version) {
    try {
        version->dwExtensionVersion = HSE_VERSION;
        std::memset(version->lpszExtensionDesc, 0, sizeof(version->lpszExtensionDesc));
        // Truncates a long title and keeps the buffer NUL-terminated.
        std::strncpy(version->lpszExtensionDesc, Title.c_str(), sizeof(version->lpszExtensionDesc) - 1);
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

bool TISAPIApplication::HandleRequest(EXTENSION_CONTROL_BLOCK* ecb) {
    TWebRequest request(ecb);
    TWebResponse response(ecb);
    bool handled = false;
    {
        // The lease's scope ends before the 404 below, so the instance is back in the pool before
        // that page is sent.
        ModuleLease lease{modules_, modules_.Acquire()};
        handled = lease.module->DispatchRequest(request, response);
    }
    if (!handled && !response.Sent()) SendPage(ecb, 404, "text/plain", "Not Found");
    return handled;
}

DWORD TISAPIApplication::HttpExtensionProc(EXTENSION_CONTROL_BLOCK* ecb) {
    try {
        return HandleRequest(ecb) ? HSE_STATUS_SUCCESS : HSE_STATUS_ERROR;
    } catch (const std::exception& e) {
        // typeid of a reference to a polymorphic object gives the dynamic type thrown, such as a
        // class derived from Exception, not std::exception.
        SendPage(ecb, 500, "text/html", ErrorPageHtml(Demangle(typeid(e).name()), e.what()));
    } catch (...) {
        SendPage(ecb, 500, "text/html", ErrorPageHtml("unknown exception", ""));
    }
    return HSE_STATUS_ERROR;
}

BOOL TISAPIApplication::TerminateExtension(DWORD) { return TRUE; }

}  // namespace platform::webbroker
