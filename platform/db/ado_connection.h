// A database connection opened from an ADO connection string: the Jet provider
// maps to an SQLite file, SQLOLEDB to ODBC (see connection_string.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

class DbBackend;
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

    // Accepted for the settings' sake; no prompt is ever shown and sharing is
    // always on.
    bool LoginPrompt() const { return loginPrompt_; }
    void SetLoginPrompt(bool value) { loginPrompt_ = value; }
    TConnectMode Mode() const { return mode_; }
    void SetMode(TConnectMode value) { mode_ = value; }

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
    void Attach(TADODataSet* dataSet);
    void Detach(TADODataSet* dataSet);

    std::string connectionString_;
    bool loginPrompt_ = true;
    TConnectMode mode_ = cmUnknown;
    std::unique_ptr<DbBackend> backend_;
    std::vector<TADODataSet*> dataSets_;
};
