// The records and the enumeration that travel in ITollmereService's messages,
// as the service declares them (its defaults differ from the client's).
#pragma once

#include "remotable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum TTollmereDataSourceType : uint8_t { zkdstUNKNOWN, zkdstAccess, zkdstSQLServer, zkdstCustomConnStr };

class TLogInResult : public TRemotable {
public:
    std::string SessionID;
    bool Success = false;
    int32_t TollmereUserID = 0;
    bool IsAdmin = false;
};

class TRecordResponse : public TRemotable {
public:
    bool Success = false;
    int32_t PrimaryKeyValue = -1;
    std::string ErrorMessage;
};

class TTollmereUserRecord : public TRemotable {
public:
    int32_t TollmereUserID = 0;
    bool IsAdministrator = false;
    std::string TollmereUserName;
    std::string PasswordHash;
    std::string Password;
    std::string PrimaryEMail;
    bool Deleted = false;
};

using TTollmereUserRecordArray = std::vector<std::unique_ptr<TTollmereUserRecord>>;

class TTollmereUserRecords : public TRemotable {
public:
    bool Success = false;
    std::string ErrorMessage;
    int32_t NumRecords = 0;
    TTollmereUserRecordArray TollmereUserRecordArray;
};

class TDatabaseConfig : public TRemotable {
public:
    bool Success = false;
    TTollmereDataSourceType DBDataSourceType = zkdstUNKNOWN;
    std::string ConnectionString;
    bool ConfigFileExists = false;
    std::string ErrorMessage;
};

inline constexpr const char* kTollmereTypeNamespace = "urn:TollmereService";

// Registers the enumeration, the records and the array with the SOAP layer's
// type registry. Once per process, before the interface is registered.
void RegisterTollmereTypes();
