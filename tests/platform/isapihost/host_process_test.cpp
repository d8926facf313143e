/*
 * Starts the host as a separate process through HostProcess and drives it over HTTP to check what
 * depends on the process itself. That covers how the executable's name chooses where requests run,
 * the 32-request limit in that mode, stop signals, exit codes and the usage text. Each HostProcess
 * test starts its own host and stops it with a signal, expecting exit code zero. RunHostToEnd
 * instead runs the binary through the shell, capturing output and exit code for runs that end on
 * their own.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "host_process.h"
#include "http_client.h"
#include "raw_client.h"
#include "wait_for.h"

namespace {

// How long a drain test waits for the host to reach each step.
constexpr std::chrono::seconds kWait{15};


// Listens on an ephemeral loopback port and loads the test extension; debugOutput adds the flag
// whose lines the stop tests look for in the host's stderr.
std::vector<std::string> HostArgs(bool debugOutput = false) {
    std::vector<std::string> args{"--listen", "127.0.0.1:0", "--module",
                                  std::string(TOLLMERE_BIN_DIR) + "/test_extension.so"};
    if (debugOutput) args.push_back("--debug-output");
    return args;
}

}  // namespace

TEST(HostProcess, AnHttpdHostRunsRequestsOnTheCallingThread) {
    struct Case {
        const char* exeName;
        const char* thread;
    } cases[] = {{"httpd.exe", "caller"}, {"HTTPD.EXE", "caller"}, {"HttpD.Exe", "caller"}, {"isapi-host", "pool"},
                 {"httpd.exe.bak", "pool"}};
    for (const auto& c : cases) {
        HostProcess host(c.exeName, HostArgs());
        HttpReply reply = Fetch("GET", host.BaseUrl() + "/tollmere.dll/soap/x");
        EXPECT_EQ(reply.status, 200) << c.exeName << " " << reply.error;
        // The extension echoes bar-separated fields; here the query, SOAPAction and body are
        // empty, and the sixth field names the thread that ran the request.
        EXPECT_EQ(reply.body, std::string("soap|GET|/soap/x|||") + c.thread + "|http|127.0.0.1|") << c.exeName;
        HttpReply missing = Fetch("GET", host.BaseUrl() + "/tollmere.dll/none");
        EXPECT_EQ(missing.status, 404) << c.exeName;
        EXPECT_EQ(host.StopWith(SIGTERM), 0) << c.exeName;
    }
}

TEST(HostProcess, MoreThan32ConcurrentRequestsGetTheLimitPage) {
    HostProcess host("httpd.exe", HostArgs());
    const std::string gate = host.Folder() + "/gate";
    constexpr int kRequests = 40, kLimit = 32;
    std::mutex lock;
    std::condition_variable answered;
    std::vector<HttpReply> replies(kRequests);
    int done = 0;
    std::vector<std::thread> clients;
    for (int i = 0; i < kRequests; ++i)
        clients.emplace_back([&, i] {
            HttpReply reply = Fetch("GET", host.BaseUrl() + "/tollmere.dll/hold?gate=" + gate);
            std::lock_guard guard(lock);
            replies[i] = reply;
            ++done;
            answered.notify_all();
        });
    {
        // Held requests keep their instances until the gate opens, so only
        // the refused ones come back before it.
        std::unique_lock guard(lock);
        // With 40 requests and 32 held, the 8 refused replies are the only ones that can arrive
        // before the gate opens, so reaching 8 means all 32 are held.
        answered.wait_for(guard, std::chrono::seconds(120), [&] { return done >= kRequests - kLimit; });
    }
    // Writing the gate file releases the held requests, so their threads can finish and be joined.
    std::ofstream(gate) << "open";
    for (auto& client : clients) client.join();

    int held = 0, refused = 0;
    for (const auto& reply : replies) {
        // rfind at position 0 tests that the body starts with the prefix.
        if (reply.status == 200 && reply.body.rfind("hold|", 0) == 0) ++held;
        if (reply.status == 500 &&
            reply.body.find("Maximum number of concurrent connections exceeded.  Please try again later") !=
                std::string::npos)
            ++refused;
    }
    EXPECT_EQ(held, kLimit);
    EXPECT_EQ(refused, kRequests - kLimit);
    EXPECT_EQ(host.StopWith(SIGTERM), 0);
}

TEST(HostProcess, AStopSignalTerminatesTheExtensionAndExitsZero) {
    for (int signal : {SIGTERM, SIGINT}) {
        HostProcess host("isapi-host", HostArgs(true));
        EXPECT_EQ(Fetch("GET", host.BaseUrl() + "/tollmere.dll/ws").status, 200);
        EXPECT_EQ(host.StopWith(signal), 0) << signal;
        std::string err = host.Stderr();
        EXPECT_NE(err.find("BeforeDispatch /ws\n"), std::string::npos) << err;
        EXPECT_NE(err.find("TerminateExtension\n"), std::string::npos) << err;
    }
}

TEST(HostProcess, ABadCommandLineEndsWithUsage) {
    EXPECT_THROW(HostProcess("isapi-host", {"--listen"}), std::runtime_error);
}

namespace {

struct Ended {
    int code = -1;
    std::string out, err;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the host to its end with `args` (a shell word list).
Ended RunHostToEnd(const std::string& args) {
    std::string out = ::testing::TempDir() + "host-out-" + std::to_string(getpid());
    std::string err = out + "-err";
    // The shell does the redirection, so stdout and stderr land in files named by this process id
    // and are read back after the host exits.
    int status = std::system((std::string(TOLLMERE_BIN_DIR) + "/isapi-host " + args + " >" + out + " 2>" + err).c_str());
    // WEXITSTATUS is only meaningful when the child exited normally; a death by signal is reported
    // as -1.
    Ended ended{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(out), ReadAll(err)};
    std::remove(out.c_str());
    std::remove(err.c_str());
    return ended;
}

}  // namespace

TEST(HostProcess, AStopSignalRefusesNewConnectionsWhileARequestDrains) {
    HostProcess host("isapi-host", HostArgs(true));
    const std::string gate = host.Folder() + "/gate";
    HttpReply held;
    std::thread client([&] { held = Fetch("GET", host.BaseUrl() + "/tollmere.dll/hold?gate=" + gate); });
    ASSERT_TRUE(WaitFor([&] { return host.Stderr().find("BeforeDispatch /hold") != std::string::npos; }, kWait));

    host.Signal(SIGTERM);
    // After the stop signal the listening socket closes while the held request is still in the
    // module, so new connects are refused before the gate opens.
    EXPECT_TRUE(WaitFor([&] { return ConnectionRefused(PortOf(host.BaseUrl())); }, kWait));
    std::ofstream(gate) << "open";
    client.join();
    EXPECT_EQ(held.status, 200) << held.error;
    EXPECT_EQ(held.body.rfind("hold|GET|/hold|", 0), 0u) << held.body;
    EXPECT_EQ(host.Wait(), 0);
    EXPECT_NE(host.Stderr().find("TerminateExtension\n"), std::string::npos);
}

TEST(HostProcess, APortInUseGivesOneClearLine) {
    HostProcess first("isapi-host", HostArgs());
    const std::string address = "127.0.0.1:" + std::to_string(PortOf(first.BaseUrl()));
    Ended second = RunHostToEnd("--listen " + address + " --module " + TOLLMERE_BIN_DIR + "/test_extension.so");
    EXPECT_EQ(second.code, 1);
    EXPECT_EQ(second.err, "isapi-host: cannot listen on " + address + ": the port is already in use\n");
    EXPECT_EQ(second.out, "");
}

TEST(HostProcess, HelpAndBadCommandLinesShowTheUsage) {
    Ended help = RunHostToEnd("--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out.rfind("usage: isapi-host", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--max-per-address"), std::string::npos);
    EXPECT_NE(help.out.find("--body-budget-mib"), std::string::npos);
    Ended bad = RunHostToEnd("--listen");
    // Exit code 2 marks a bad command line, against 1 for a port in use and 0 for help.
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("option --listen needs a value\nusage: isapi-host"), std::string::npos) << bad.err;
}
