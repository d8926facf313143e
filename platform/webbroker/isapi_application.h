// The application object of an extension module: it records the web-module
// class and runs each request on a web-module instance from its pool.
#pragma once

#include <string>
#include <typeindex>

#include "isapi.h"
#include "web_module_pool.h"

namespace platform::webbroker {

class TISAPIApplication {
public:
    std::string Title;  // reported as the extension's description

    void Initialize() {}
    // Records the web-module class; instances are made per request later.
    template <class T>
    void RegisterWebModuleClass() {
        modules_.SetModuleClass(std::type_index(typeid(T)), [] { return std::make_unique<T>(); });
    }
    // In a library there is nothing to run: requests arrive through the exports.
    void Run() {}

    TWebModulePool& WebModules() { return modules_; }

    BOOL GetExtensionVersion(HSE_VERSION_INFO* version);
    // Serves the request on the calling thread: HSE_STATUS_SUCCESS when a
    // handler took it, else HSE_STATUS_ERROR (a 404 or 500 page was sent).
    DWORD HttpExtensionProc(EXTENSION_CONTROL_BLOCK* ecb);
    BOOL TerminateExtension(DWORD flags);

private:
    bool HandleRequest(EXTENSION_CONTROL_BLOCK* ecb);
    TWebModulePool modules_;
};

// The module's one application object.
TISAPIApplication& Application();

// The status-500 page for an exception that escaped request handling.
std::string ErrorPageHtml(const std::string& exceptionName, const std::string& message);

}  // namespace platform::webbroker
