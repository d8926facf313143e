// The loadable module tollmere.so: its load-time work and the three ISAPI
// exports, each handing over to the application's thread pool, and the one
// test hook.
#include "datetime.h"
#include "isapi_application.h"
#include "isapi_exports.h"
#include "tollmere_invoker.h"
#include "wm_tollmere.h"

using namespace platform::webbroker;
using namespace tollmere;

namespace {

// Runs when the module is loaded: the service's registrations, the web-module
// class with one trace, then the application's start-up, whose failure must
// never fail the load.
const bool loaded = [] {
    RegisterTollmereService();
    Application().RegisterWebModuleClass<TTollmereWM>();
    OutputConnectionData();
    try {
        Application().Initialize();
        Application().Run();
    } catch (...) {
    }
    return true;
}();

}  // namespace

extern "C" {

BOOL GetExtensionVersion(HSE_VERSION_INFO* version) {
    return IsapiGetExtensionVersion(version);
}

DWORD HttpExtensionProc(EXTENSION_CONTROL_BLOCK* ecb) {
    return IsapiHttpExtensionProc(ecb);
}

BOOL TerminateExtension(DWORD flags) {
    return IsapiTerminateExtension(flags);
}

// The module keeps a date-time library of its own, out of a test program's
// reach: a test that loads the module hands it its clock here, so that pinning
// that clock moves the service's sessions too. No web server calls it.
void TEST_UseClock(platform::datetime::TUtcClock clock) {
    platform::datetime::UseClock(clock);
}

}  // extern "C"
