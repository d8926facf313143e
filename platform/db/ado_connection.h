// A database connection opened from an ADO connection string: the Jet provider
// maps to an SQLite file, SQLOLEDB to ODBC (see connection_string.h).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend.h"

namespace platform::db {

class TADODataSet;

enum TConnectMode {
    cmUnknown, cmRead, cmWrite, cmReadWrite,
    cmShareDenyRead, cmShareDenyWrite, cmShareExclusive, cmShareDenyNone
};

class TADOConnection {
public:
    TADOConnection();
    ~TADOConnection();
    TADOConnection(const TADOConnection&) = delete;
    TADOConnection& operator=(const TADOConnection&) = delete;

    const std::string& ConnectionString() const { return connectionString_; }
    // Closes the connection first when it is open.
    void SetConnectionString(const std::string& value);

    // The prompt is accepted for the settings' sake; none is ever shown. In
    // mode cmRead an SQLite file is only examined, opened read-only and left
    // as it stands (SqliteAccess::kExamine); in every other mode it is opened
    // shared, for reading and writing. A database server is reached the same
    // way in every mode: a log-in and reading its tables change nothing there.
    bool LoginPrompt() const { return loginPrompt_; }
    void SetLoginPrompt(bool value) { loginPrompt_ = value; }
    TConnectMode Mode() const { return mode_; }
    void SetMode(TConnectMode value) { mode_ = value; }

    // Seconds to wait for the log-in to a database server, and for any one
    // statement (for an SQLite file: for a lock, the open's as well); 0 waits
    // without limit, except for an SQLite lock, which is then waited for 30 s.
    // Take effect at Open.
    int ConnectionTimeout() const { return timeouts_.loginSeconds; }
    void SetConnectionTimeout(int seconds) { timeouts_.loginSeconds = seconds; }
    int CommandTimeout() const { return timeouts_.querySeconds; }
    void SetCommandTimeout(int seconds) { timeouts_.querySeconds = seconds; }

    // Throws EDatabaseError with the database's message. Close also closes
    // the data sets on this connection.
    void Open();
    void Close();
    bool Connected() const { return backend_ != nullptr; }

    // User tables only; opens the connection if needed.
    std::vector<std::string> GetTableNames();

private:
    friend class TADODataSet;
    DbBackend& Backend();  // opens the connection if needed
    // Ends the walks of every data set on this connection, before a statement.
    void StopReading();
    // The table's auto-increment key column, asked once per open connection.
    const std::string& KeyColumnOf(const std::string& table);
    void Attach(TADODataSet* dataSet);
    void Detach(TADODataSet* dataSet);

    std::string connectionString_;
    bool loginPrompt_ = true;
    TConnectMode mode_ = cmUnknown;
    DbTimeouts timeouts_;
    std::unique_ptr<DbBackend> backend_;
    std::map<std::string, std::string> keyColumns_;
    std::vector<TADODataSet*> dataSets_;
};

}  // namespace platform::db
