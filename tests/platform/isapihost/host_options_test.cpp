/*
 * Checks the host's command-line parser in three ways. One call sets every option, an empty list
 * yields the defaults, and each of a set of malformed lists must throw the usage exception.
 */
#include "host_options.h"

#include <gtest/gtest.h>

using namespace platform::isapihost;

TEST(HostOptions, ReadsEveryOption) {
    TIsapiHostOptions options = ParseIsapiHostArgs({"--listen", "[::1]:0", "--module", "/m/x.so", "--prefix",
                                                    "/x.dll/", "--tls-cert", "c.pem", "--tls-key", "k.pem",
                                                    "--debug-output", "--max-per-address", "9",
                                                    "--head-seconds", "3", "--body-seconds", "4",
                                                    "--body-budget-mib", "5", "--help"});
    EXPECT_EQ(options.listen, "[::1]:0");
    EXPECT_EQ(options.module, "/m/x.so");
    // The prefix is given with a trailing slash and read back without it, so the parser drops that
    // slash.
    EXPECT_EQ(options.prefix, "/x.dll");
    EXPECT_EQ(options.tlsCert, "c.pem");
    EXPECT_EQ(options.tlsKey, "k.pem");
    EXPECT_TRUE(options.debugOutput);
    EXPECT_EQ(options.maxPerAddress, 9u);
    EXPECT_EQ(options.headSeconds, 3u);
    EXPECT_EQ(options.bodySeconds, 4u);
    EXPECT_EQ(options.bodyBudgetMiB, 5u);
    EXPECT_TRUE(options.help);
    TIsapiHostOptions defaults = ParseIsapiHostArgs({});
    EXPECT_EQ(defaults.prefix, "/tollmere.dll");
    EXPECT_EQ(defaults.module, "tollmere.so");
    EXPECT_FALSE(defaults.debugOutput);
    EXPECT_FALSE(defaults.help);
    EXPECT_EQ(defaults.maxPerAddress, 256u);
    EXPECT_EQ(defaults.headSeconds, 20u);
    EXPECT_EQ(defaults.bodySeconds, 60u);
    EXPECT_EQ(defaults.bodyBudgetMiB, 256u);
}

TEST(HostOptions, RefusesABadCommandLine) {
    // Each list breaks one rule: an unknown option, an option with no value, a certificate without
    // a key, a prefix without a leading slash, a zero, negative, non-numeric or empty number, and
    // a body budget below the largest body.
    const std::vector<std::vector<std::string>> cases = {
        {"--port", "1"},
        {"--module"},
        {"--tls-cert", "c.pem"},
        {"--prefix", "x.dll"},
        {"--max-per-address", "0"},
        {"--head-seconds", "-1"},
        {"--body-seconds", "ten"},
        {"--head-seconds", ""},
        {"--body-budget-mib", "0"},
        {"--body-budget-mib", "2"},  // too small for a body of 1 MiB
    };
    for (const auto& args : cases) EXPECT_THROW(ParseIsapiHostArgs(args), EIsapiHostUsage) << args[0];
}
