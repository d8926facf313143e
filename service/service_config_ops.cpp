// The two database-configuration operations of TTollmereServiceImpl.
#include "tollmere_service_impl.h"

#include "connection_string.h"
#include "data_source_path.h"

#include <stdexcept>

using namespace tollmere::contract;
using namespace platform::db;

namespace tollmere {

namespace {

// Both operations report a connection that did not open with this message, quoting the exact
// string tried: for SetDatabaseConfig that is the candidate after any Access folder prefix, not
// the caller's text.
std::string UnableToConnect(const std::string& connectionString) {
    return "Unable to connect to database (Connection String: " + connectionString + ").";
}

std::string TablesMissing(const std::string& connectionString) {
    return "Database was connected sucessfully (Connection String: " + connectionString +
           "), but some or all of the Tollmere tables were missing";
}

}  // namespace

// Checks the stored configuration without changing it: reads the file, reopens the data module's
// connection with the stored string, then asks whether the tables exist; Success is set true only
// when the connection opened and the tables were found, and any exception becomes the
// ErrorMessage.
std::unique_ptr<TDatabaseConfig> TTollmereServiceImpl::TestDatabaseConfig(const std::string& ASessionID) {
    auto answer = std::make_unique<TDatabaseConfig>();
    // Filled before the permission check, so even a refused caller learns whether a configuration
    // file is present.
    answer->ConfigFileExists = ConfigFileExists();
    try {
        if (!IsSetUpAllowed(ASessionID, answer->ErrorMessage)) {
            answer->Success = false;
            // Whatever IsSetUpAllowed wrote into ErrorMessage is replaced by a message telling
            // whether the session itself was valid.
            answer->ErrorMessage = IsSessionValid(ASessionID)
                                       ? "SessionID valid - but did not belong to an administrator."
                                       : "SessionID invalid";
            return answer;
        }
        TDatabaseConfig stored;
        // With no file or no record the answer returns without any connection being tried.
        if (!GetDM().ReadConfigFile(&stored))
            return answer;
        answer->ConfigFileExists = true;
        answer->ConnectionString = stored.ConnectionString;
        answer->DBDataSourceType = stored.DBDataSourceType;

        TTollmereDM& dm = GetDM();
        dm.OpenStoredConnection(answer->ConnectionString);
        if (!dm.ADOConnection1.Connected()) {
            answer->Success = false;
            answer->ErrorMessage = UnableToConnect(answer->ConnectionString);
        } else if (dm.TablesExist()) {
            answer->Success = true;
        } else {
            answer->Success = false;
            answer->ErrorMessage = TablesMissing(answer->ConnectionString);
        }
    } catch (const std::exception& e) {
        answer->Success = false;
        answer->ErrorMessage = e.what();
    }
    return answer;
}

std::unique_ptr<TDatabaseConfig> TTollmereServiceImpl::SetDatabaseConfig(const std::string& NewConnectionString,
                                                                         TTollmereDataSourceType NewDataSourceType,
                                                                         const std::string& ASessionID) {
    auto answer = std::make_unique<TDatabaseConfig>();
    try {
        // A refused caller gets ConfigFileExists false whatever is on disk; this return comes
        // before ReportFileAtEnd exists, so nothing overwrites that value.
        if (!IsSetUpAllowed(ASessionID, answer->ErrorMessage)) {
            answer->Success = false;
            answer->ConfigFileExists = false;
            return answer;
        }
        // Its destructor runs on every return below and also while an exception unwinds to the
        // catch, so ConfigFileExists reflects the disk after any write; a failure of that check
        // itself reads as false.
        struct ReportFileAtEnd {
            TTollmereServiceImpl& self;
            TDatabaseConfig& answer;
            ~ReportFileAtEnd() {
                try {
                    answer.ConfigFileExists = self.ConfigFileExists();
                } catch (...) {
                    answer.ConfigFileExists = false;
                }
            }
        } reportFileAtEnd{*this, *answer};

        // A type the data module cannot apply would lock the service out until
        // the file is mended by hand, so it is never stored.
        if (NewDataSourceType != zkdstAccess && NewDataSourceType != zkdstSQLServer) {
            answer->Success = false;
            answer->ErrorMessage =
                "Unknown data source type: only Access (1) and SQL Server (2) databases can be configured";
            return answer;
        }
        TTollmereDM& dm = GetDM();
        std::string candidate = NewConnectionString;
        // Of a key named twice the connection takes the last, which an operator
        // reading the stored string may overlook, whatever the type (the
        // folder's prefix refuses it for Access).
        if (NewDataSourceType == zkdstAccess)
            candidate = PrefixDataSource(candidate, dm.GetModuleFolder());
        else
            RequireEachKeyOnce(candidate);

        // A candidate that fails here or in the tables check leaves the stored file untouched,
        // since WriteConfigFile is reached only after TablesExist and OpenToServe have both
        // succeeded.
        dm.OpenCandidateToExamine(candidate);
        if (!dm.ADOConnection1.Connected()) {
            answer->Success = false;
            answer->ErrorMessage = UnableToConnect(candidate);
        } else if (dm.TablesExist()) {
            // Set up before it is stored: a database that cannot serve the
            // service's calls is not stored.
            dm.OpenToServe();
            answer->ConnectionString = candidate;
            dm.WriteConfigFile(candidate, NewDataSourceType);
            answer->Success = true;
        } else {
            answer->Success = false;
            answer->ErrorMessage = TablesMissing(candidate);
        }
    } catch (const std::exception& e) {
        answer->Success = false;
        answer->ErrorMessage = e.what();
    }
    return answer;
}

}  // namespace tollmere
