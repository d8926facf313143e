/*
 * Registers with the shared type registry, under kTollmereTypeNamespace, the data-source enum and
 * the records the service's operations take and answer, each record naming its wire fields against
 * member pointers so the SOAP layer can encode and decode them.
 */
#include "tollmere_records.h"

void RegisterTollmereTypes() {
    TypeRegistry& types = Types();
    const std::string ns = kTollmereTypeNamespace;
    types.RegisterEnum<TTollmereDataSourceType>(
        "TTollmereDataSourceType", ns, {"zkdstUNKNOWN", "zkdstAccess", "zkdstSQLServer", "zkdstCustomConnStr"});
    types.RegisterRecord<TDatabaseConfig>("TDatabaseConfig", ns)
        .Field("Success", &TDatabaseConfig::Success)
        .Field("DBDataSourceType", &TDatabaseConfig::DBDataSourceType)
        .Field("ConnectionString", &TDatabaseConfig::ConnectionString)
        .Field("ConfigFileExists", &TDatabaseConfig::ConfigFileExists)
        .Field("ErrorMessage", &TDatabaseConfig::ErrorMessage);
    // Both Password and PasswordHash travel: requests carry Password, which AddTollmereUserRecord
    // and EditAccount hash before storing, while GetTollmereUserRecord and GetAllAdministrators
    // fill PasswordHash from the row.
    types.RegisterRecord<TTollmereUserRecord>("TTollmereUserRecord", ns)
        .Field("TollmereUserID", &TTollmereUserRecord::TollmereUserID)
        .Field("IsAdministrator", &TTollmereUserRecord::IsAdministrator)
        .Field("TollmereUserName", &TTollmereUserRecord::TollmereUserName)
        .Field("PasswordHash", &TTollmereUserRecord::PasswordHash)
        .Field("Password", &TTollmereUserRecord::Password)
        .Field("PrimaryEMail", &TTollmereUserRecord::PrimaryEMail)
        .Field("Deleted", &TTollmereUserRecord::Deleted);
    // The array type is registered after its element record and before TTollmereUserRecords, whose
    // TollmereUserRecordArray field holds it.
    types.RegisterArray<TTollmereUserRecord>("TTollmereUserRecordArray", ns);
    types.RegisterRecord<TTollmereUserRecords>("TTollmereUserRecords", ns)
        .Field("Success", &TTollmereUserRecords::Success)
        .Field("ErrorMessage", &TTollmereUserRecords::ErrorMessage)
        .Field("NumRecords", &TTollmereUserRecords::NumRecords)
        .Field("TollmereUserRecordArray", &TTollmereUserRecords::TollmereUserRecordArray);
    types.RegisterRecord<TLogInResult>("TLogInResult", ns)
        .Field("SessionID", &TLogInResult::SessionID)
        .Field("Success", &TLogInResult::Success)
        .Field("TollmereUserID", &TLogInResult::TollmereUserID)
        .Field("IsAdmin", &TLogInResult::IsAdmin);
    // PrimaryKeyValue carries the account's TollmereUserID when adding or reading an account
    // succeeds.
    types.RegisterRecord<TRecordResponse>("TRecordResponse", ns)
        .Field("Success", &TRecordResponse::Success)
        .Field("PrimaryKeyValue", &TRecordResponse::PrimaryKeyValue)
        .Field("ErrorMessage", &TRecordResponse::ErrorMessage);
}
