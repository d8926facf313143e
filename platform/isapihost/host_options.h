// The host's command line: where to listen, which module under which prefix,
// TLS files, the limits that keep one client from starving the others, and
// whether debug output goes to standard error.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace platform::isapihost {

struct TIsapiHostOptions {
    std::string listen = "127.0.0.1:8080";
    std::string module = "tollmere.so";  // a name without "/" is a file in the current folder
    std::string prefix = "/tollmere.dll";
    std::string tlsCert;
    std::string tlsKey;
    bool debugOutput = false;
    bool help = false;
    unsigned maxPerAddress = 256;      // open connections from one client address
    unsigned headSeconds = 20;         // to receive a whole request head
    unsigned bodySeconds = 60;         // to receive a whole request body
    unsigned bodyBudgetMiB = 256;      // the request bodies held in memory, all connections together
};

// The least body budget that lets the largest body (1 MiB) through: bodies
// over 8 KiB may use half the budget, and a chunked body of 1 MiB holds its
// buffer of 512 KiB and its next one of 1 MiB for a moment as it grows.
constexpr unsigned kMinBodyBudgetMiB = 3;

// A command line the host cannot run with; the usage text goes with it.
class EIsapiHostUsage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws EIsapiHostUsage naming the fault for a bad command line.
TIsapiHostOptions ParseIsapiHostArgs(const std::vector<std::string>& args);

extern const char* const kIsapiHostUsage;

}  // namespace platform::isapihost
