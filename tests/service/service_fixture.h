// A service as a call sees it: the current folder holding tollmerecfg.ini and a
// real account database, reached directly or through ODBC, and a pinned clock.
#pragma once

#include "datetime.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <string>

class ServiceFixture : public testing::TestWithParam<DbPath> {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string ConnectionString() const { return db_.ConnectionString(GetParam()); }
    int DataSourceType() const { return GetParam() == DbPath::kSqliteDirect ? 1 : 2; }
    void Configure();                       // writes the configuration file
    void WriteRawConfig(const std::string& text);
    // Inserts an account row; answers its key.
    int AddAccount(const std::string& name, bool admin, const std::string& sessionID = "",
                   platform::datetime::TDateTime expires = 0, bool deleted = false, const std::string& hash = "");
    TestDatabase db_;
    std::string oldFolder_;
};

std::string PathName(const testing::TestParamInfo<DbPath>& info);
std::string SqlDateTime(platform::datetime::TDateTime value);
