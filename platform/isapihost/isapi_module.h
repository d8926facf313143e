// One ISAPI extension module loaded with dlopen, reached through its three exports.
#pragma once

#include <string>

#include "isapi.h"

namespace platform::isapihost {

class TIsapiModule {
public:
    // A path without "/" is a file in the current folder. Throws
    // std::runtime_error when the file cannot be loaded or lacks an export.
    explicit TIsapiModule(const std::string& name);
    TIsapiModule(const TIsapiModule&) = delete;
    TIsapiModule& operator=(const TIsapiModule&) = delete;

    BOOL GetExtensionVersion(HSE_VERSION_INFO* version) const { return getVersion_(version); }
    DWORD HttpExtensionProc(EXTENSION_CONTROL_BLOCK* ecb) const { return proc_(ecb); }
    BOOL TerminateExtension(DWORD flags) const { return terminate_(flags); }

private:
    void* handle_;
    PFN_GETEXTENSIONVERSION getVersion_;
    PFN_HTTPEXTENSIONPROC proc_;
    PFN_TERMINATEEXTENSION terminate_;
};

}  // namespace platform::isapihost
