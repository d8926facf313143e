#include "run_isapi_host.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "debug_output.h"
#include "host_options.h"
#include "isapi_host.h"

namespace {

void SendDebugOutputToStderr() {
    SetDebugOutputListener([](std::string_view message) {
        std::string line(message);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    });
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

    try {
        TIsapiHostOptions options = ParseIsapiHostArgs(std::vector<std::string>(argv + 1, argv + argc));
        if (options.debugOutput) SendDebugOutputToStderr();
        TIsapiHost host(options);
        host.Start();
        std::cout << "listening on " << host.BaseUrl() << std::endl;
        int signal = 0;
        sigwait(&stopSignals, &signal);
        host.Stop();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "isapi-host: " << e.what() << "\n" << kIsapiHostUsage << std::endl;
        return 1;
    }
}
