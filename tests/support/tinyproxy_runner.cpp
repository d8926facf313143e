#include "tinyproxy_runner.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "file_text.h"
#include "refusing_port.h"

namespace {

// A port free a moment ago; tinyproxy binds it itself.
int FreePort() { return RefusingPort().Number(); }

bool Accepts(int port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    bool ok = connect(s, (sockaddr*)&a, sizeof a) == 0;
    close(s);
    return ok;
}

}  // namespace

TinyproxyRunner::TinyproxyRunner(const std::string& user, const std::string& password) {
    // A free port can be taken by another test's server before tinyproxy binds
    // it; tinyproxy then exits, and the next free port is tried.
    for (int attempt = 0; attempt < 5; ++attempt)
        if (Start(user, password)) return;
    throw std::runtime_error("tinyproxy did not start:\n" + ReadText(folder_.Path("tinyproxy.log")));
}

bool TinyproxyRunner::Start(const std::string& user, const std::string& password) {
    port_ = FreePort();
    std::string conf = folder_.Path("tinyproxy.conf");
    WriteText(conf, "Port " + std::to_string(port_) +
                        "\nListen 127.0.0.1\nTimeout 30\nAllow 127.0.0.1\nMaxClients 20\n"
                        "LogLevel Info\nBasicAuth " + user + " " + password +
                        "\nPidFile \"" + folder_.Path("tinyproxy.pid") + "\"\n");
    std::string log = folder_.Path("tinyproxy.log");
    process_ = std::make_unique<ChildProcess>("/usr/bin/tinyproxy", std::vector<std::string>{"-d", "-c", conf},
                                              ChildSetup{false, log});
    // Only tinyproxy's own word tells that the port is its: another process
    // may be the one accepting there.
    for (int i = 0; i < 400; ++i) {
        if (process_->Ended()) return false;
        if (access(log.c_str(), R_OK) == 0 &&
            ReadText(log).find("Accepting connections") != std::string::npos && Accepts(port_))
            return true;
        usleep(25000);
    }
    process_.reset();
    return false;
}

TinyproxyRunner::~TinyproxyRunner() {
    process_->Signal(SIGTERM);
    process_->Wait();
}
