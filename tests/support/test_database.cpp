/*
 * Creates and queries SQLite files straight through the SQLite C library. CreateTollmereDatabase
 * creates the file, then runs the schema script from the source tree plus any extra SQL. ExecSql
 * and ScalarSql each open their own connection, wait up to ten seconds on a busy file, and close
 * it again. TestDatabase wraps one such file in its own folder, and the driver helpers set
 * TOLLMERE_ODBC_DRIVER from build-time paths.
 */
#include "test_database.h"

#include <sqlite3.h>

#include <cstdlib>
#include <stdexcept>

#include "file_text.h"

namespace {

std::string ReadSchema() { return ReadText(std::string(TOLLMERE_SOURCE_DIR) + "/service/schema/tollmere_users.sqlite.sql"); }

}  // namespace

void CreateTollmereDatabase(const std::string& file, const std::string& extraSql) {
    sqlite3* db = nullptr;
    // Plain sqlite3_open creates the file; ExecSql opens it read-write only, which does not create
    // a missing file.
    sqlite3_open(file.c_str(), &db);
    sqlite3_close(db);
    ExecSql(file, ReadSchema() + extraSql);
}

void ExecSql(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db, 10000);
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    std::string message = error ? error : sqlite3_errmsg(db);
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error("test SQL failed: " + message);
}

std::string ScalarSql(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt* st = nullptr;
    std::string value = "<none>";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(st, 0);
        value = text ? reinterpret_cast<const char*>(text) : "<null>";
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return value;
}

TestDatabase::TestDatabase() : file_(folder_.Path("t.mdb")) { CreateTollmereDatabase(file_); }

std::string TestDatabase::ConnectionString(DbPath path) const {
    if (path == DbPath::kSqliteDirect)
        return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file_ + ";";
    return "Provider=SQLOLEDB.1;Data Source=localhost;Initial Catalog=" + file_ + ";";
}

void TestDatabase::Exec(const std::string& sql) const { ExecSql(file_, sql); }

std::string TestDatabase::Scalar(const std::string& sql) const { return ScalarSql(file_, sql); }

bool UseSqliteOdbcDriver() {
    const std::string driver = SQLITE3_ODBC_DRIVER;
    // An empty build-time path means no driver was found, and the variable is then left untouched.
    if (driver.empty()) return false;
    setenv("TOLLMERE_ODBC_DRIVER", driver.c_str(), 1);
    return true;
}

bool UseFreeTdsDriver() {
    const std::string driver = FREETDS_ODBC_DRIVER;
    if (driver.empty()) return false;
    setenv("TOLLMERE_ODBC_DRIVER", driver.c_str(), 1);
    return true;
}
