/*
 * Runs a renamed copy of the host binary as a ChildProcess with stdout piped and stderr logged to
 * stderr.txt, and takes its address from the first stdout line. The other methods forward to the
 * ChildProcess or read the host's /proc entries by pid.
 */
#include "host_process.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

HostProcess::HostProcess(const std::string& exeName, const std::vector<std::string>& args, unsigned openFiles) {
    std::string exe = folder_.Path(exeName);
    std::filesystem::copy_file(std::string(TOLLMERE_BIN_DIR) + "/isapi-host", exe);
    process_ = std::make_unique<ChildProcess>(exe, args, ChildSetup{true, folder_.Path("stderr.txt"), openFiles});
    std::string line = process_->ReadLine(std::chrono::seconds(60));
    const std::string mark = "listening on ";
    if (line.rfind(mark, 0) != 0) {
        std::string err = Stderr();
        // Destroying the child kills and reaps it before the throw; stderr.txt is read first so
        // its text goes into the message.
        process_.reset();
        throw std::runtime_error("host did not start: [" + line + "] " + err);
    }
    baseUrl_ = line.substr(mark.size());
}

int HostProcess::StopWith(int signal) {
    Signal(signal);
    return Wait();
}

void HostProcess::Signal(int signal) { process_->Signal(signal); }

int HostProcess::Wait() { return process_->Wait(); }

int HostProcess::WaitAtMost(std::chrono::seconds limit) {
    return process_->EndsWithin(limit) ? process_->Wait() : kStillRunning;
}

int HostProcess::OpenDescriptors() const {
    std::error_code error;
    auto entries = std::filesystem::directory_iterator("/proc/" + std::to_string(Pid()) + "/fd", error);
    // -1 when the fd folder cannot be listed, for example once the host has been reaped.
    return error ? -1 : static_cast<int>(std::distance(entries, std::filesystem::directory_iterator()));
}

size_t HostProcess::ResidentBytes() const {
    std::ifstream status("/proc/" + std::to_string(Pid()) + "/status");
    const std::string mark = "VmRSS:";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(mark, 0) == 0) return std::stoull(line.substr(mark.size())) * 1024;  // given in kB
    return 0;
}

std::string HostProcess::Stderr() const {
    std::ifstream in(folder_.Path("stderr.txt"));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
