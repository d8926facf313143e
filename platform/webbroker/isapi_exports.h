// What a module's three ISAPI exports call, so each export is one line:
// the thread pool when it is used, else the application directly.
#pragma once

#include <string_view>

#include "isapi.h"

namespace platform::webbroker {

BOOL IsapiGetExtensionVersion(HSE_VERSION_INFO* version);
DWORD IsapiHttpExtensionProc(EXTENSION_CONTROL_BLOCK* ecb);
BOOL IsapiTerminateExtension(DWORD flags);

// Whether a host executable of this path gets no thread pool ("httpd.exe", any case).
bool IsHttpdHostPath(std::string_view executablePath);

}  // namespace platform::webbroker
