/*
 * Routes the module's three ISAPI entry points either through a shared TISAPIThreadPool or
 * straight to Application(). Whether a pool is used is decided once at load from the host
 * executable's name: a host named httpd.exe gets none. GetExtensionVersion creates the pool under
 * poolLock. HttpExtensionProc takes its own copy of the pointer under that lock, so a concurrent
 * terminate cannot free the pool while a request is inside it. TerminateExtension takes the
 * pointer out, stops the pool and then pauses for the settle time.
 */
#include "isapi_exports.h"

#include <unistd.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "isapi_application.h"
#include "isapi_thread_pool.h"
#include "path_pattern.h"
#include "thread_annotations.h"

using namespace platform::sysutils;

namespace platform::webbroker {

namespace {

std::string ReadExecutablePath() {
    char buffer[4096];
    // readlink writes no terminating NUL, so the returned length bounds the string; on failure
    // (-1) or an empty result the path is empty and the host is not taken for httpd.
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

// Evaluated once during static initialization; an empty path does not match, so a pool is then
// used.
const bool hostIsHttpd = IsHttpdHostPath(ReadExecutablePath());

std::mutex poolLock;
std::shared_ptr<TISAPIThreadPool> pool GUARDED_BY(poolLock);  // shared: a request may hold it while it stops

// The returned copy keeps the pool alive for the caller even if IsapiTerminateExtension clears
// `pool` meanwhile.
std::shared_ptr<TISAPIThreadPool> CurrentPool() {
    std::lock_guard guard(poolLock);
    return pool;
}

}  // namespace

bool IsHttpdHostPath(std::string_view executablePath) {
    // For example "/usr/sbin/HTTPD.EXE" gives the name "HTTPD.EXE", which matches because SameText
    // ignores case; a path without "/" is compared whole.
    size_t slash = executablePath.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? executablePath : executablePath.substr(slash + 1);
    return SameText(name, "httpd.exe");
}

BOOL IsapiGetExtensionVersion(HSE_VERSION_INFO* version) {
    try {
        if (!hostIsHttpd) {
            std::lock_guard guard(poolLock);
            // A repeated call keeps the pool already made.
            if (!pool)
                pool = std::make_shared<TISAPIThreadPool>(
                    [](EXTENSION_CONTROL_BLOCK* ecb) { Application().HttpExtensionProc(ecb); });
        }
        return Application().GetExtensionVersion(version);
    } catch (...) {
        return FALSE;
    }
}

DWORD IsapiHttpExtensionProc(EXTENSION_CONTROL_BLOCK* ecb) {
    if (auto threads = CurrentPool()) return threads->HttpExtensionProc(ecb);
    return Application().HttpExtensionProc(ecb);
}

BOOL IsapiTerminateExtension(DWORD flags) {
    std::shared_ptr<TISAPIThreadPool> stopping;
    {
        std::lock_guard guard(poolLock);
        // Moving the pointer out empties `pool` under the lock, so later requests go straight to
        // Application() and a second terminate finds no pool.
        stopping = std::move(pool);
    }
    if (!stopping) return Application().TerminateExtension(flags);
    // Read while `stopping` still points at the pool, because the pointer is reset before the
    // pause.
    auto settle = stopping->GetLimits().settle;
    stopping->Stop();
    // Drops this reference only; a request still holding a copy from CurrentPool keeps the object
    // until it returns.
    stopping.reset();
    std::this_thread::sleep_for(settle);
    return TRUE;
}

}  // namespace platform::webbroker
