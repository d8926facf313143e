// Reads ADO (OLE DB) connection strings and maps them onto the databases this
// layer reaches: an SQLite file for the Jet provider, ODBC for SQLOLEDB.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform::db {

// Key/value pairs in order; keys trimmed, values trimmed and unquoted
// (" or ', a doubled quote standing for one). Throws EDatabaseError when a
// part has no "=" or a quote is not closed.
std::vector<std::pair<std::string, std::string>> ParseConnectionString(const std::string& text);

// The value of `key` (matched without regard to case; the last one wins), or "".
std::string ConnectionStringValue(const std::string& text, const std::string& key);

// Throws EDatabaseError "The connection string names "<key>" more than once;
// ..." for a key given twice (in any letter case): the connection takes the
// last, while whoever reads the string may see the first.
void RequireEachKeyOnce(const std::string& text);

struct DatabaseTarget {
    enum Kind { kSqliteFile, kOdbc } kind = kSqliteFile;
    std::string sqlitePath;        // kSqliteFile: the database file
    std::string odbcConnect;       // kOdbc: what goes to SQLDriverConnect
    std::string odbcDescription;   // kOdbc: the same without the password, for messages
    std::string password;          // kOdbc: kept out of every message
};

// Throws EDatabaseError for an empty string, no provider or an unknown one.
// The ODBC driver is TOLLMERE_ODBC_DRIVER from the environment, else "FreeTDS".
DatabaseTarget MapConnectionString(const std::string& text);

// One ODBC attribute "Name=value;", the value braced when it could otherwise
// end the attribute or start another.
std::string OdbcAttribute(const std::string& name, const std::string& value);

}  // namespace platform::db
