/*
 * Turns the argument list into TIsapiHostOptions. Each option is matched to a string field or a
 * number field and takes the next argument as its value. The options as a whole are then checked:
 * the TLS pair, the floor of the body budget and the form of the prefix. Every fault throws
 * EIsapiHostUsage with a message that names it.
 */
#include "host_options.h"

#include <cstdlib>

namespace platform::isapihost {

const char* const kIsapiHostUsage =
    "usage: isapi-host [--listen ADDR:PORT] [--module FILE] [--prefix /tollmere.dll]\n"
    "                  [--tls-cert FILE --tls-key FILE] [--max-per-address N]\n"
    "                  [--head-seconds N] [--body-seconds N] [--body-budget-mib N]\n"
    "                  [--debug-output] [--help]\n"
    "Serves one ISAPI extension module over HTTP until SIGINT or SIGTERM.\n"
    "  --listen ADDR:PORT     address to listen on, e.g. 127.0.0.1:8080, localhost:8080,\n"
    "                         [::1]:8080; port 0 picks a free one (default 127.0.0.1:8080)\n"
    "  --module FILE          the module; a name without \"/\" is a file in the current\n"
    "                         folder (default tollmere.so)\n"
    "  --prefix PATH          URL path the module is served under (default /tollmere.dll)\n"
    "  --tls-cert, --tls-key  PEM files: serve HTTPS instead of HTTP\n"
    "  --max-per-address N    open connections allowed from one client address (default 256)\n"
    "  --head-seconds N       time a client has to send a whole request head (default 20)\n"
    "  --body-seconds N       time a client has to send a whole request body (default 60)\n"
    "  --body-budget-mib N    memory for the request bodies held at one time, all\n"
    "                         connections together, in MiB, at least 3; a body beyond\n"
    "                         it is refused with 503 (default 256). Bodies up to 8 KiB\n"
    "                         keep 8 KiB for each connection the host admits, at most\n"
    "                         half the budget; larger bodies share the rest\n"
    "  --debug-output         write the module's debug output to standard error\n"
    "  --help                 show this text";

namespace {

// Accepts only a whole decimal number from 1 to 1000000: "12" gives 12, while "", "12x", "-3", "0"
// and "2000000" each throw.
unsigned PositiveNumber(const std::string& option, const std::string& text) {
    char* end = nullptr;
    unsigned long value = std::strtoul(text.c_str(), &end, 10);
    if (text.empty() || *end || text.front() == '-' || value == 0 || value > 1000000)
        throw EIsapiHostUsage("option " + option + " wants a whole number from 1, not " + text);
    return static_cast<unsigned>(value);
}

}  // namespace

TIsapiHostOptions ParseIsapiHostArgs(const std::vector<std::string>& args) {
    TIsapiHostOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // These two are flags and take no value; giving one twice leaves it true.
        if (arg == "--debug-output" || arg == "--help") {
            (arg == "--help" ? options.help : options.debugOutput) = true;
            continue;
        }
        // Each known option sets exactly one of text and number, because the two lists of names do
        // not overlap.
        std::string* text = arg == "--listen"     ? &options.listen
                            : arg == "--module"   ? &options.module
                            : arg == "--prefix"   ? &options.prefix
                            : arg == "--tls-cert" ? &options.tlsCert
                            : arg == "--tls-key"  ? &options.tlsKey
                                                  : nullptr;
        unsigned* number = arg == "--max-per-address" ? &options.maxPerAddress
                           : arg == "--head-seconds"  ? &options.headSeconds
                           : arg == "--body-seconds"  ? &options.bodySeconds
                           : arg == "--body-budget-mib" ? &options.bodyBudgetMiB
                                                        : nullptr;
        // An unknown option is reported before any value is consumed, so a stray word is named as
        // the fault itself.
        if (!text && !number) throw EIsapiHostUsage("unknown option " + arg);
        // An option that takes a value but ends the list has nothing to read.
        if (i + 1 >= args.size()) throw EIsapiHostUsage("option " + arg + " needs a value");
        const std::string& value = args[++i];
        // A repeated option overwrites the earlier one: "--prefix /a --prefix /b" keeps /b.
        if (text) *text = value;
        else *number = PositiveNumber(arg, value);
    }
    // Both TLS files or neither; one given alone is refused.
    if (options.tlsCert.empty() != options.tlsKey.empty())
        throw EIsapiHostUsage("--tls-cert and --tls-key go together");
    // Checked after the loop, so the default of 256 passes while an explicit 1 or 2 is refused. At
    // 3 MiB the large share is at least 1.5 MiB, exactly a 512 KiB buffer plus the 1 MiB buffer it
    // grows into.
    if (options.bodyBudgetMiB < kMinBodyBudgetMiB)
        throw EIsapiHostUsage("--body-budget-mib wants at least " + std::to_string(kMinBodyBudgetMiB) +
                              ", the least that lets a body of 1 MiB through, not " +
                              std::to_string(options.bodyBudgetMiB));
    // Both "" and a prefix without a leading slash are refused before trimming, so the trimmed
    // value always starts with "/".
    if (options.prefix.empty() || options.prefix.front() != '/')
        throw EIsapiHostUsage("the prefix must begin with \"/\"");
    while (options.prefix.size() > 1 && options.prefix.back() == '/') options.prefix.pop_back();
    return options;
}

}  // namespace platform::isapihost
