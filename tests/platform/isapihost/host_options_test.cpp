#include "host_options.h"

#include <gtest/gtest.h>

TEST(HostOptions, ReadsEveryOption) {
    TIsapiHostOptions options = ParseIsapiHostArgs({"--listen", "[::1]:0", "--module", "/m/x.so", "--prefix",
                                                    "/x.dll/", "--tls-cert", "c.pem", "--tls-key", "k.pem",
                                                    "--debug-output"});
    EXPECT_EQ(options.listen, "[::1]:0");
    EXPECT_EQ(options.module, "/m/x.so");
    EXPECT_EQ(options.prefix, "/x.dll");
    EXPECT_EQ(options.tlsCert, "c.pem");
    EXPECT_EQ(options.tlsKey, "k.pem");
    EXPECT_TRUE(options.debugOutput);
    TIsapiHostOptions defaults = ParseIsapiHostArgs({});
    EXPECT_EQ(defaults.prefix, "/tollmere.dll");
    EXPECT_EQ(defaults.module, "tollmere.so");
    EXPECT_FALSE(defaults.debugOutput);
}

TEST(HostOptions, RefusesABadCommandLine) {
    const std::vector<std::vector<std::string>> cases = {
        {"--port", "1"},
        {"--module"},
        {"--tls-cert", "c.pem"},
        {"--prefix", "x.dll"},
    };
    for (const auto& args : cases) EXPECT_THROW(ParseIsapiHostArgs(args), std::runtime_error) << args[0];
}
