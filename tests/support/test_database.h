// Test databases: a fresh folder with an account table made from the SQLite
// schema script, and the ADO connection strings that reach it either way.
#pragma once

#include <ostream>
#include <string>

#include "temp_folder.h"

enum class DbPath { kSqliteDirect, kOdbc };

inline void PrintTo(DbPath path, std::ostream* os) {
    *os << (path == DbPath::kSqliteDirect ? "SQLite directly" : "ODBC");
}

class TestDatabase {
public:
    TestDatabase();  // a new folder under the temp folder holding t.mdb
    const std::string& Folder() const { return folder_.Folder(); }
    const std::string& File() const { return file_; }
    std::string ConnectionString(DbPath path) const;
    // Runs SQL straight on the file, outside the layer under test.
    void Exec(const std::string& sql) const;
    std::string Scalar(const std::string& sql) const;

private:
    TempFolder folder_{"tollmere-db"};
    std::string file_;
};

// The same, on any database file, outside the layer under test.
void CreateTollmereDatabase(const std::string& file, const std::string& extraSql = "");
void ExecSql(const std::string& file, const std::string& sql);
std::string ScalarSql(const std::string& file, const std::string& sql);  // "<none>", "<null>" or the text

// Points TOLLMERE_ODBC_DRIVER at the SQLite ODBC driver; false when none is installed.
bool UseSqliteOdbcDriver();
// Points TOLLMERE_ODBC_DRIVER at FreeTDS, the SQL Server driver; false when it is not installed.
bool UseFreeTdsDriver();
