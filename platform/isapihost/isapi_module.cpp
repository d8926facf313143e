#include "isapi_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>

namespace platform::isapihost {

namespace {

void* Export(void* handle, const std::string& path, const char* name) {
    void* symbol = dlsym(handle, name);
    if (!symbol) throw std::runtime_error("module " + path + " does not export " + name);
    return symbol;
}

// dlopen searches the library path for a bare name; a module named so is
// meant to be the file in the current folder, which then is also the folder
// it keeps its configuration in.
std::string FilePath(const std::string& path) {
    if (path.find('/') != std::string::npos) return path;
    return std::filesystem::absolute(path).string();
}

}  // namespace

// The module is never unloaded: threads it left running after its
// termination may still be inside its code until the process ends.
TIsapiModule::TIsapiModule(const std::string& name) {
    const std::string path = FilePath(name);
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* error = dlerror();
        throw std::runtime_error("cannot load module " + path + ": " + (error ? error : "unknown error"));
    }
    getVersion_ = reinterpret_cast<PFN_GETEXTENSIONVERSION>(Export(handle_, path, "GetExtensionVersion"));
    proc_ = reinterpret_cast<PFN_HTTPEXTENSIONPROC>(Export(handle_, path, "HttpExtensionProc"));
    terminate_ = reinterpret_cast<PFN_TERMINATEEXTENSION>(Export(handle_, path, "TerminateExtension"));
}

}  // namespace platform::isapihost
