// A fresh service for one scenario: the live service's folder holding a copy of
// tollmere.so, the account database Tollmere.mdb and the machine key, served by
// the real host.
#pragma once

#include "live_service.h"
#include "soap_wire.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

class ServiceUnderTest {
public:
    // The shared live service, its folder reset for this scenario.
    explicit ServiceUnderTest(DbPath path);
    // A live service of this scenario's own.
    ServiceUnderTest(DbPath path, std::unique_ptr<LiveService> own);

    DbPath Path() const { return path_; }
    const std::string& Folder() const { return folder_; }  // with a trailing "/"
    std::string DbFile() const { return folder_ + "Tollmere.mdb"; }
    std::string ConfigFile() const { return folder_ + "tollmerecfg.ini"; }
    std::string ReadConfigBytes() const;  // "<none>" when there is no file
    void WriteConfigBytes(const std::string& text) const;
    void Exec(const std::string& sql) const;
    std::string Scalar(const std::string& sql) const;

    SoapReply Call(const std::string& op, const std::string& params = "", const std::string& appendix = "") const;
    // The connection string the desktop program would send for this path, and its type.
    std::string Candidate() const;
    std::string CandidateType() const;
    // What the service stores for Candidate().
    std::string StoredConnectionString() const;

    // Shortcuts for the common steps of a scenario; each asserts its own success.
    void Configure() const;
    int AddUser(const UserFields& user, const std::string& session = "") const;
    std::string LogIn(const std::string& name, const std::string& password) const;

private:
    DbPath path_;
    std::unique_ptr<LiveService> own_;
    LiveService& live_;
    std::string folder_;
};

// A test over both database paths; the ODBC one is skipped without its driver.
class E2E : public testing::TestWithParam<DbPath> {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<ServiceUnderTest> Fresh() const { return std::make_unique<ServiceUnderTest>(GetParam()); }
};

std::string PathName(const testing::TestParamInfo<DbPath>& info);
// Runs call(0) .. call(count - 1) each on a thread of its own, released at the
// same moment, and returns when all have ended.
void AtOnce(int count, const std::function<void(int)>& call);
// Runs both at the same moment.
void AtOnce(const std::function<void()>& a, const std::function<void()>& b);
// Makes a SQLite file from the account schema script, plus any extra SQL.
void MakeDatabase(const std::string& file, const std::string& extraSql = "");
