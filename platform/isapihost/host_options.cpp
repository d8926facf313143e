#include "host_options.h"

#include <stdexcept>

const char* const kIsapiHostUsage =
    "usage: isapi-host --listen ADDR:PORT --module PATH [--prefix /tollmere.dll]"
    " [--tls-cert FILE --tls-key FILE] [--debug-output]";

TIsapiHostOptions ParseIsapiHostArgs(const std::vector<std::string>& args) {
    TIsapiHostOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--debug-output") {
            options.debugOutput = true;
            continue;
        }
        std::string* target = arg == "--listen"     ? &options.listen
                              : arg == "--module"   ? &options.module
                              : arg == "--prefix"   ? &options.prefix
                              : arg == "--tls-cert" ? &options.tlsCert
                              : arg == "--tls-key"  ? &options.tlsKey
                                                    : nullptr;
        if (!target) throw std::runtime_error("unknown option " + arg);
        if (i + 1 >= args.size()) throw std::runtime_error("option " + arg + " needs a value");
        *target = args[++i];
    }
    if (options.tlsCert.empty() != options.tlsKey.empty())
        throw std::runtime_error("--tls-cert and --tls-key go together");
    if (options.prefix.empty() || options.prefix.front() != '/')
        throw std::runtime_error("the prefix must begin with \"/\"");
    while (options.prefix.size() > 1 && options.prefix.back() == '/') options.prefix.pop_back();
    return options;
}
