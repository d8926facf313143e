#include "isapi_module.h"

#include <dlfcn.h>

#include <stdexcept>

namespace {

void* Export(void* handle, const std::string& path, const char* name) {
    void* symbol = dlsym(handle, name);
    if (!symbol) throw std::runtime_error("module " + path + " does not export " + name);
    return symbol;
}

}  // namespace

// The module is never unloaded: threads it left running after its
// termination may still be inside its code until the process ends.
TIsapiModule::TIsapiModule(const std::string& path) {
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* error = dlerror();
        throw std::runtime_error("cannot load module " + path + ": " + (error ? error : "unknown error"));
    }
    getVersion_ = reinterpret_cast<PFN_GETEXTENSIONVERSION>(Export(handle_, path, "GetExtensionVersion"));
    proc_ = reinterpret_cast<PFN_HTTPEXTENSIONPROC>(Export(handle_, path, "HttpExtensionProc"));
    terminate_ = reinterpret_cast<PFN_TERMINATEEXTENSION>(Export(handle_, path, "TerminateExtension"));
}
