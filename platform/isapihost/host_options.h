// The host's command line: where to listen, which module under which prefix,
// TLS files and whether debug output goes to standard error.
#pragma once

#include <string>
#include <vector>

struct TIsapiHostOptions {
    std::string listen = "127.0.0.1:8080";
    std::string module = "tollmere.so";
    std::string prefix = "/tollmere.dll";
    std::string tlsCert;
    std::string tlsKey;
    bool debugOutput = false;
};

// Throws std::runtime_error naming the fault for a bad command line.
TIsapiHostOptions ParseIsapiHostArgs(const std::vector<std::string>& args);

extern const char* const kIsapiHostUsage;
