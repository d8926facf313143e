/*
 * Holds the service's account database: one ADO connection and two datasets over the accounts
 * table, one selecting administrators and one selecting every account not deleted. The constructor
 * turns off the login prompt, sets the shared mode and the timeouts, and binds both datasets to
 * the table, then connects from the configuration file in the module folder. The stored
 * data-source type chooses the Access or SQL Server command texts before the connection opens, and
 * OpenExplained reports a failed unprotection ahead of the database's own error. Other members
 * reopen the connection read-only to examine a candidate string, or shared again to serve.
 */
#include "dm_tollmere.h"

#include "ascii_case.h"
#include "config_file.h"
#include "database_timeouts.h"
#include "module_folder.h"
#include "text_lines.h"

#include <stdexcept>

using namespace platform::db;
using namespace tollmere::contract;
using namespace platform::sysutils;

namespace tollmere {

namespace {

// The command texts, numbered as they are known in the field: 10000 + n for
// Access, 20000 + n for SQL Server; n = 5 administrators, 7 accounts.
enum QueryId {
    kAccessAdmins = 10005,
    kAccessUsers = 10007,
    kSqlServerAdmins = 20005,
    kSqlServerUsers = 20007,
};

// Both dialects filter the same way; Access compares with true/false, SQL Server with 1/0.
const char* LoadQueryText(QueryId id) {
    switch (id) {
    case kAccessAdmins:
        return "SELECT * FROM [TollmereUsers] WHERE ([IsAdministrator] = true) AND ([Deleted] = false)";
    case kAccessUsers:
        return "SELECT * FROM [TollmereUsers] WHERE [Deleted] = false";
    case kSqlServerAdmins:
        return "SELECT * FROM [TollmereUsers] WHERE ([IsAdministrator] = 1) AND ([Deleted] = 0)";
    case kSqlServerUsers:
        return "SELECT * FROM [TollmereUsers] WHERE [Deleted] = 0";
    }
    return "";
}

const char* const kAccountTable = "TollmereUsers";
// Shared: concurrent calls open the same database.
constexpr TConnectMode kServeMode = cmShareDenyNone;

}  // namespace

// Mode and timeouts are set before ConnectFromConfigFile opens anything; a bad timeout setting, a
// bad data-source type or a failed open throws out of construction.
TTollmereDM::TTollmereDM() {
    ADOConnection1.SetLoginPrompt(false);
    ADOConnection1.SetMode(kServeMode);
    ApplyDatabaseTimeouts(ADOConnection1);
    adoDSTollmereUsers.SetTableName(kAccountTable);
    adoDSTollmereAdmins.SetTableName(kAccountTable);
    ConnectFromConfigFile();
}

// The datasets are closed before the connection they run on.
TTollmereDM::~TTollmereDM() {
    CloseDataSets();
    ADOConnection1.Close();
}

void TTollmereDM::ConnectFromConfigFile() {
    // Once connected, later calls do nothing; when the file is missing the connection stays
    // closed, so a later call tries again.
    if (FConnected)
        return;
    ADOConnection1.Close();
    TDatabaseConfig config;
    if (ReadConfigFile(&config)) {
        ADOConnection1.SetConnectionString(config.ConnectionString);
        ApplyDataSourceType(config);
        OpenExplained();
    } else {
        ADOConnection1.SetConnectionString("");
    }
    // Reached only when the open did not throw.
    if (ADOConnection1.Connected())
        FConnected = true;
}

bool TTollmereDM::TablesExist() {
    if (!ADOConnection1.Connected())
        return false;
    // Names are compared with SameText against the accounts table.
    for (const std::string& name : ADOConnection1.GetTableNames()) {
        if (SameText(name, kAccountTable))
            return true;
    }
    return false;
}

std::string TTollmereDM::GetModuleFolder() const {
    return FindTollmereModuleFolder();
}

std::string TTollmereDM::ConfigFilePath() const {
    // Plain concatenation; no separator is inserted.
    return GetModuleFolder() + kConfigFileName;
}

// False for a null argument or a missing file; an unreadable file throws. FProtectionProblem is
// replaced on every read, so it is empty when the stored string opened or was plain.
bool TTollmereDM::ReadConfigFile(TDatabaseConfig* config) {
    if (!config)
        return false;
    auto stored = tollmere::ReadConfigFile(ConfigFilePath());
    if (!stored)
        return false;
    FProtectionProblem = stored->protectionProblem;
    config->ConnectionString = stored->connectionString;
    config->DBDataSourceType = static_cast<TTollmereDataSourceType>(stored->dataSourceType);
    // A type outside the enum's range becomes unknown, which ApplyDataSourceType then rejects.
    if (stored->dataSourceType < zkdstUNKNOWN || stored->dataSourceType > zkdstCustomConnStr)
        config->DBDataSourceType = zkdstUNKNOWN;  // cannot be applied either way
    return true;
}

// Keeps the current mode and reports protection problems like the constructor's open does.
void TTollmereDM::OpenStoredConnection(const std::string& connectionString) {
    ADOConnection1.Close();
    ADOConnection1.SetConnectionString(connectionString);
    OpenExplained();
}

// Read mode, opened plainly, so no protection problem is added to its errors.
void TTollmereDM::OpenCandidateToExamine(const std::string& connectionString) {
    ADOConnection1.Close();
    ADOConnection1.SetMode(cmRead);
    ADOConnection1.SetConnectionString(connectionString);
    ADOConnection1.Open();
}

// Reopens with whatever connection string was set last.
void TTollmereDM::OpenToServe() {
    ADOConnection1.Close();
    ADOConnection1.SetMode(kServeMode);
    ADOConnection1.Open();
}

// A stored string that could not be unprotected is Base64 read as plain text;
// the database's complaint about it ("names no Provider") hides the key file's
// fault, so that fault is named first.
void TTollmereDM::OpenExplained() {
    try {
        ADOConnection1.Open();
    } catch (const std::exception& e) {
        if (FProtectionProblem.empty())
            throw;
        throw std::runtime_error(FProtectionProblem + ". Read as plain text instead, it fails: " + e.what());
    }
}

void TTollmereDM::WriteConfigFile(const std::string& connectionString, TTollmereDataSourceType dataSourceType) {
    tollmere::WriteConfigFile(ConfigFilePath(), connectionString, dataSourceType);
}

void TTollmereDM::CloseDataSets() {
    adoDSTollmereUsers.Close();
    adoDSTollmereAdmins.Close();
}

void TTollmereDM::ApplyDataSourceType(const TDatabaseConfig& config) {
    // Closes the datasets before changing their command text; every type but Access and SQL Server
    // throws, including unknown and custom.
    CloseDataSets();
    switch (config.DBDataSourceType) {
    case zkdstAccess:
        LoadAccessQueries();
        break;
    case zkdstSQLServer:
        LoadSQLServerQueries();
        break;
    default:
        throw std::runtime_error("Unknown FDBDataSourceType");
    }
}

void TTollmereDM::LoadAccessQueries() {
    adoDSTollmereAdmins.SetCommandText(LoadQueryText(kAccessAdmins));
    adoDSTollmereUsers.SetCommandText(LoadQueryText(kAccessUsers));
}

void TTollmereDM::LoadSQLServerQueries() {
    adoDSTollmereAdmins.SetCommandText(LoadQueryText(kSqlServerAdmins));
    adoDSTollmereUsers.SetCommandText(LoadQueryText(kSqlServerUsers));
}

}  // namespace tollmere
