#include "live_service.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "datetime.h"
#include "isapi_host.h"
#include "test_database.h"

using namespace platform::isapihost;

namespace {

// The module the host has loaded reads the time from its own copy of the
// date-time library; from here on that copy asks this program's, which the
// tests pin with SetTestClock.
void HandClockTo(const std::string& module) {
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) throw std::runtime_error("module " + module + " is not loaded");
    auto hook = reinterpret_cast<void (*)(platform::datetime::TUtcClock)>(dlsym(handle, "TEST_UseClock"));
    if (hook) hook(&platform::datetime::NowUTC);
    dlclose(handle);
    if (!hook) throw std::runtime_error("module " + module + " does not export TEST_UseClock");
}

std::unique_ptr<LiveService>& Shared() {
    static std::unique_ptr<LiveService> service;
    return service;
}

// Stops the shared service after the last test, while the module can still
// terminate cleanly (not from a static destructor at exit).
class StopShared : public testing::Environment {
public:
    void TearDown() override { Shared().reset(); }
};

[[maybe_unused]] testing::Environment* const stopShared = testing::AddGlobalTestEnvironment(new StopShared);

}  // namespace

LiveService& LiveService::Fresh() {
    auto& service = Shared();
    if (service) service->Reset();
    else service = std::make_unique<LiveService>();
    return *service;
}

LiveService::LiveService(const std::string& keyFile, const std::string& certFile) {
    std::filesystem::copy_file(std::string(TOLLMERE_BIN_DIR) + "/tollmere.so", folder_.Path("tollmere.so"));
    Reset();
    TIsapiHostOptions options;
    options.listen = "127.0.0.1:0";
    options.module = folder_.Path("tollmere.so");
    options.prefix = "/tollmere.dll";
    options.tlsKey = keyFile;
    options.tlsCert = certFile;
    host_ = std::make_unique<TIsapiHost>(options);
    host_->Start();
    HandClockTo(options.module);
}

LiveService::~LiveService() = default;

void LiveService::Reset() {
    folder_.EmptyBut("tollmere.so");
    // The service protects its connection string with a key kept here.
    setenv("WARDENFELL_MACHINE_KEY_DIR", folder_.Path("keys").c_str(), 1);
    CreateTollmereDatabase(folder_.Path("Tollmere.mdb"));
}

std::string LiveService::BaseUrl() const { return host_->BaseUrl(); }

std::string LiveService::Address() const { return BaseUrl() + "/tollmere.dll/soap/ITollmereService"; }
