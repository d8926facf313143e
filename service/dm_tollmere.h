// The data module of one service call: the database connection named by the
// configuration file, and the two data sets over the account table.
#pragma once

#include "ado_connection.h"
#include "ado_dataset.h"
#include "tollmere_records.h"

#include <string>

namespace tollmere {

class TTollmereDM {
public:
    // Reads the configuration file and opens its database; throws when a file
    // exists that cannot be applied.
    TTollmereDM();
    ~TTollmereDM();
    TTollmereDM(const TTollmereDM&) = delete;
    TTollmereDM& operator=(const TTollmereDM&) = delete;

    void ConnectFromConfigFile();
    bool TablesExist();
    std::string GetModuleFolder() const;
    std::string ConfigFilePath() const;
    // False, leaving the record untouched, when there is no file or no record.
    bool ReadConfigFile(TDatabaseConfig* config);
    // Closes the connection and opens it with the stored connection string
    // (as ReadConfigFile gave it); a failure names first why a protected
    // string had to be read as plain text.
    void OpenStoredConnection(const std::string& connectionString);
    // Closes the connection and opens a candidate database only to examine
    // it, read-only: one that is refused stays as it was.
    void OpenCandidateToExamine(const std::string& connectionString);
    // Reopens the connection as every call opens the database, which sets an
    // SQLite file up for the service (write-ahead logging).
    void OpenToServe();
    void WriteConfigFile(const std::string& connectionString, TTollmereDataSourceType dataSourceType);
    void CloseDataSets();
    void ApplyDataSourceType(const TDatabaseConfig& config);
    void LoadAccessQueries();
    void LoadSQLServerQueries();

    platform::db::TADOConnection ADOConnection1;
    platform::db::TADODataSet adoDSTollmereUsers{ADOConnection1};   // accounts not deleted
    platform::db::TADODataSet adoDSTollmereAdmins{ADOConnection1};  // administrators not deleted

private:
    void OpenExplained();

    bool FConnected = false;
    std::string FProtectionProblem;  // of the last ReadConfigFile; empty when none
};

}  // namespace tollmere
