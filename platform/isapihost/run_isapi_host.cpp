#include "run_isapi_host.h"

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "debug_output.h"
#include "host_options.h"
#include "isapi_host.h"

using namespace platform::debugout;

namespace platform::isapihost {

namespace {

void SendDebugOutputToStderr() {
    SetDebugOutputListener([](std::string_view message) {
        std::string line(message);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    });
}

// Every connection holds a descriptor, so the host takes all the system lets it have.
void RaiseOpenFilesLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    rlim_t hard = limit.rlim_max;
    if (hard == RLIM_INFINITY) {
        // The kernel's own ceiling stands in for "unlimited".
        std::ifstream ceiling("/proc/sys/fs/nr_open");
        if (!(ceiling >> hard)) return;
    }
    if (limit.rlim_cur >= hard) return;
    limit.rlim_cur = hard;
    setrlimit(RLIMIT_NOFILE, &limit);
}

// A stop signal ends the host within its drain time whatever state the
// server is in: should the stop itself hang, the process ends without it.
void EndIfStopHangs() {
    std::thread([] {
        std::this_thread::sleep_for(TIsapiHost::kDrainTime);
        std::fputs("isapi-host: the stop did not finish within its drain time; ending without it\n", stderr);
        _exit(1);
    }).detach();
}

}  // namespace

int RunIsapiHost(int argc, char** argv) {
    // Blocked before any thread starts, so only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    TIsapiHostOptions options;
    try {
        options = ParseIsapiHostArgs(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const EIsapiHostUsage& e) {
        std::cerr << "isapi-host: " << e.what() << "\n" << kIsapiHostUsage << std::endl;
        return 2;
    }
    if (options.help) {
        std::cout << kIsapiHostUsage << std::endl;
        return 0;
    }
    try {
        RaiseOpenFilesLimit();
        if (options.debugOutput) SendDebugOutputToStderr();
        TIsapiHost host(options);
        host.Start();
        std::cout << "listening on " << host.BaseUrl() << std::endl;
        int signal = 0;
        sigwait(&stopSignals, &signal);
        EndIfStopHangs();
        host.Stop();
        // The module's last lines may still be on their way to standard error.
        FlushDebugOutput();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "isapi-host: " << e.what() << std::endl;
        return 1;
    }
}

}  // namespace platform::isapihost
