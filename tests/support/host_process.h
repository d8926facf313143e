// The host program run as a child process from a copy under a chosen file
// name, for the tests that depend on the executable's name or on signals.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "temp_folder.h"

class HostProcess {
public:
    // Copies build/bin/isapi-host to a fresh folder as `exeName`, starts it
    // with `args` and waits for its "listening on" line (throws when it fails).
    // `openFiles` > 0: the host runs under that open-files limit, which it cannot raise.
    HostProcess(const std::string& exeName, const std::vector<std::string>& args, unsigned openFiles = 0);

    const std::string& BaseUrl() const { return baseUrl_; }
    const std::string& Folder() const { return folder_.Folder(); }
    pid_t Pid() const { return process_->Pid(); }
    // The descriptors the host holds open now.
    int OpenDescriptors() const;
    // The host's resident memory now, in bytes (VmRSS); 0 when it cannot be read.
    size_t ResidentBytes() const;
    // Sends the signal and waits for the end: the exit code, or -1 when killed by a signal.
    int StopWith(int signal);
    // The two halves of StopWith, for watching the host between them.
    void Signal(int signal);
    int Wait();
    // Wait, but gives up after `limit` and answers kStillRunning.
    int WaitAtMost(std::chrono::seconds limit);
    static constexpr int kStillRunning = -2;
    std::string Stderr() const;

private:
    TempFolder folder_{"isapihost"};
    std::unique_ptr<ChildProcess> process_;
    std::string baseUrl_;
};
