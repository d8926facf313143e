// Driver messages lose the password's value and nothing else.
#include <gtest/gtest.h>

#include "odbc_scrub.h"

using namespace platform::db;

namespace {

TEST(ScrubPassword, HidesOnlyThePasswordsValue) {
    struct Case { const char* text; const char* scrubbed; };
    const Case cases[] = {
        // The password "x" is also part of ordinary words; those stay.
        {"[08001] Login failed: table does not exist", "[08001] Login failed: table does not exist"},
        {"Driver=FreeTDS;UID=sa;PWD=x;", "Driver=FreeTDS;UID=sa;PWD=***;"},
        {"Server=db;PWD=x", "Server=db;PWD=***"},
        {"pwd = x; Database=exist", "pwd = ***; Database=exist"},
        {"Password=se cret;Data Source=x", "Password=***;Data Source=x"},
        {"PASSWORD={a;b}}c};UID=x", "PASSWORD=***;UID=x"},
        {"Password='it''s';x", "Password=***;x"},
        {"Password=\"q;q\"", "Password=***"},
        {"PWD={never closed", "PWD=***"},
        // Not a password attribute: a longer name, or no "=".
        {"OldPWD=x;MyPassword=y", "OldPWD=x;MyPassword=y"},
        {"bad password x given", "bad password x given"},
        {"PWD=;UID=x", "PWD=;UID=x"},
        {"PWD=a;PWD=b", "PWD=***;PWD=***"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ScrubPassword(c.text), c.scrubbed) << c.text;
}

}  // namespace
