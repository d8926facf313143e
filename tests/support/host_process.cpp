#include "host_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

HostProcess::HostProcess(const std::string& exeName, const std::vector<std::string>& args) {
    std::string pattern = (fs::temp_directory_path() / "isapihost-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    folder_ = pattern;
    std::string exe = folder_ + "/" + exeName;
    fs::copy_file(std::string(TOLLMERE_BIN_DIR) + "/isapi-host", exe);

    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        FILE* err = std::fopen((folder_ + "/stderr.txt").c_str(), "w");
        if (err) dup2(fileno(err), STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv{exe.data()};
        std::vector<std::string> copies(args);
        for (auto& arg : copies) argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string line;
    char c;
    pollfd watch{out[0], POLLIN, 0};
    while (poll(&watch, 1, 60000) > 0 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    const std::string mark = "listening on ";
    if (line.rfind(mark, 0) != 0) {
        std::string err = Stderr();
        StopWith(SIGKILL);
        throw std::runtime_error("host did not start: [" + line + "] " + err);
    }
    baseUrl_ = line.substr(mark.size());
}

HostProcess::~HostProcess() {
    if (pid_ > 0) StopWith(SIGKILL);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

int HostProcess::StopWith(int signal) {
    Signal(signal);
    return Wait();
}

void HostProcess::Signal(int signal) {
    if (pid_ > 0) kill(pid_, signal);
}

int HostProcess::Wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string HostProcess::Stderr() const {
    std::ifstream in(folder_ + "/stderr.txt");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
