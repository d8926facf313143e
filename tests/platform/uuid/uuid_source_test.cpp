/*
 * Checks that NewUuidText returns lowercase version-4 UUID text, with the variant digit 8, 9, a or
 * b, and that 1000 calls give 1000 different values.
 */
#include "uuid_source.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

using namespace platform::uuid;

TEST(UuidSource, GivesStandardTextThatDiffersEachTime) {
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        std::string id = NewUuidText();
        ASSERT_TRUE(std::regex_match(id, form)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 1000u);
}
