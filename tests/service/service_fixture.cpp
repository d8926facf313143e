/*
 * Implements the parameterised fixture. SetUp moves the process into the test database's folder,
 * points the machine key folder at its keys subfolder, installs the ODBC driver when the parameter
 * needs it and pins the clock; TearDown releases the clock and returns to the old folder.
 * Configure and WriteRawConfig both write tollmerecfg.ini in that folder, Configure through the
 * service's own writer and WriteRawConfig verbatim. AddAccount inserts a row by building SQL text.
 */
#include "service_fixture.h"

#include "config_file.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

using namespace platform::datetime;
using namespace tollmere;

void ServiceFixture::SetUp() {
    char buffer[4096];
    // If getcwd fails, for example on a path longer than the buffer, TearDown returns to the root
    // folder instead.
    oldFolder_ = getcwd(buffer, sizeof buffer) ? buffer : "/";
    // No module named tollmere.so is loaded here, so the service looks for its
    // configuration file in the current folder.
    ASSERT_EQ(chdir(db_.Folder().c_str()), 0);
    setenv("WARDENFELL_MACHINE_KEY_DIR", (db_.Folder() + "/keys").c_str(), 1);
    if (GetParam() == DbPath::kOdbc) {
        ASSERT_TRUE(UseSqliteOdbcDriver()) << "the SQLite ODBC driver is not installed";
    }
    // Every test starts at 2026-12-14 10:00 on the pinned clock, so session expiries are computed
    // from NowUTC at that instant.
    SetTestClock(EncodeDateTime({2026, 12, 14, 10, 0, 0, 0}));
}

void ServiceFixture::TearDown() {
    SetTestClock(std::nullopt);
    (void)chdir(oldFolder_.c_str());
}

void ServiceFixture::Configure() {
    WriteConfigFile(db_.Folder() + "/tollmerecfg.ini", ConnectionString(), DataSourceType());
}

void ServiceFixture::WriteRawConfig(const std::string& text) {
    // Binary mode keeps the caller's \r\n endings exactly as given.
    std::ofstream(db_.Folder() + "/tollmerecfg.ini", std::ios::binary) << text;
}

// Formats with milliseconds, for example 2026-12-14 10:00:00.000; snprintf's bound of 32 bytes
// covers the 23 characters.
std::string SqlDateTime(TDateTime value) {
    DateTimeFields f = DecodeDateTime(value);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", f.year, f.month, f.day, f.hour,
                  f.minute, f.second, f.millisecond);
    return text;
}

int ServiceFixture::AddAccount(const std::string& name, bool admin, const std::string& sessionID,
                               TDateTime expires, bool deleted, const std::string& hash) {
    // An empty ID is stored as SQL NULL, and a given ID is put in quotes.
    std::string session = sessionID.empty() ? "NULL" : "'" + sessionID + "'";
    db_.Exec("INSERT INTO TollmereUsers (UserName, IsAdministrator, PasswordHash, PrimaryEMail, SessionID, "
             "DateTimeSessionCreated, DateTimeSessionExpires, Deleted) VALUES ('" + name + "', " +
             (admin ? "1" : "0") + ", '" + hash + "', '" + name + "@example.org', " + session + ", '" +
             SqlDateTime(expires) + "', '" + SqlDateTime(expires) + "', " + (deleted ? "1" : "0") + ")");
    // The highest key is taken as the row just inserted, since the tests insert one row at a time.
    return std::stoi(db_.Scalar("SELECT max(TollmereUserID) FROM TollmereUsers"));
}

std::string PathName(const testing::TestParamInfo<DbPath>& info) {
    return info.param == DbPath::kSqliteDirect ? "Sqlite" : "Odbc";
}
