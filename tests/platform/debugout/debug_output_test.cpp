/*
 * Checks that messages reach a listener only while one is set: those sent before it is set, or
 * after it is cleared with nullptr, are not recorded.
 */
#include "debug_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::debugout;

TEST(DebugOutput, ReachesOnlyAnAttachedListener) {
    std::vector<std::string> seen;
    OutputDebugString("before");
    SetDebugOutputListener([&](std::string_view m) { seen.emplace_back(m); });
    OutputDebugString("one");
    OutputDebugString("two");
    SetDebugOutputListener(nullptr);
    OutputDebugString("after");
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "two"}));
}
