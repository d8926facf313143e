// The records and the enumeration of ITollmereService as the desktop program
// declares them: same wire names and order as the service, the client's defaults.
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
    int32_t PrimaryKeyValue = 0;  // an answer carries the server's value, -1 when it set none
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

// The list owns its element records; copy one to keep it beyond the list.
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
