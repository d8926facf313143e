// The two time-out settings: defaults when unset, whole seconds when set,
// a message naming the setting otherwise.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "database_timeouts.h"

using namespace platform::db;
using namespace tollmere;

namespace {

TEST(DatabaseTimeoutSettings, ReadWholeSecondsOrNameTheBadSetting) {
    struct Case { const char* login; const char* query; int loginSeconds; int querySeconds; const char* bad; };
    // Unset or empty values give the defaults of 15 and 30 seconds, and values up to 3600 are
    // accepted. Zero, 3601, negatives, unit suffixes and leading spaces are refused with the
    // setting's name. The seconds fields of error cases are unused.
    const Case cases[] = {
        {nullptr, nullptr, 15, 30, nullptr},
        {"", "", 15, 30, nullptr},
        {"5", "120", 5, 120, nullptr},
        {"3600", nullptr, 3600, 30, nullptr},
        {"0", nullptr, 0, 0, kLoginTimeoutSetting},  // no limit is no bound
        {nullptr, "3601", 0, 0, kQueryTimeoutSetting},
        {"-1", nullptr, 0, 0, kLoginTimeoutSetting},
        {nullptr, "10s", 0, 0, kQueryTimeoutSetting},
        {" 5", nullptr, 0, 0, kLoginTimeoutSetting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.login ? c.login : "(unset)") + " / " + (c.query ? c.query : "(unset)"));
        // Each case sets or clears both variables, so no value carries over from the case before.
        c.login ? setenv(kLoginTimeoutSetting, c.login, 1) : unsetenv(kLoginTimeoutSetting);
        c.query ? setenv(kQueryTimeoutSetting, c.query, 1) : unsetenv(kQueryTimeoutSetting);
        // A fresh connection for each case means the values checked come only from this call.
        TADOConnection connection;
        if (c.bad) {
            try {
                ApplyDatabaseTimeouts(connection);
                ADD_FAILURE() << "no error";
            } catch (const std::runtime_error& e) {
                EXPECT_NE(std::string(e.what()).find(c.bad), std::string::npos) << e.what();
            }
            continue;
        }
        ApplyDatabaseTimeouts(connection);
        EXPECT_EQ(connection.ConnectionTimeout(), c.loginSeconds);
        EXPECT_EQ(connection.CommandTimeout(), c.querySeconds);
    }
    // Both are cleared so that later tests in the process see the defaults.
    unsetenv(kLoginTimeoutSetting);
    unsetenv(kQueryTimeoutSetting);
}

}  // namespace
