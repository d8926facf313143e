// The records, enumeration and interface of the Tollmere service as test fixtures, a
// small implementation bound to them, and helpers to post raw messages.
#pragma once

#include "soap_client.h"
#include "soap_server.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

enum TTollmereDataSourceType { zkdstUNKNOWN, zkdstAccess, zkdstSQLServer, zkdstCustomConnStr };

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
    TTollmereUserRecord() { ++live; }
    ~TTollmereUserRecord() override { --live; }
    int32_t TollmereUserID = 0;
    bool IsAdministrator = false;
    std::string TollmereUserName;
    std::string PasswordHash;
    std::string Password;
    std::string PrimaryEMail;
    bool Deleted = false;
    static inline std::atomic<int> live = 0;  // records alive in this process
};

class TTollmereUserRecords : public TRemotable {
public:
    bool Success = false;
    std::string ErrorMessage;
    int32_t NumRecords = 0;
    std::vector<std::unique_ptr<TTollmereUserRecord>> TollmereUserRecordArray;
};

class TDatabaseConfig : public TRemotable {
public:
    bool Success = false;
    TTollmereDataSourceType DBDataSourceType = zkdstUNKNOWN;
    std::string ConnectionString;
    bool ConfigFileExists = false;
    std::string ErrorMessage;
};

// A record holding a record of its own kind, for nesting and cycles.
class TNode : public TRemotable {
public:
    std::string Name;
    std::unique_ptr<TNode> Child;
};

inline const char* kServiceNs = "urn:TollmereService-ITollmereService";
inline const char* kTypeNs = "urn:TollmereService";

// Registers the types and the interface and binds the test implementation, once.
const InterfaceInfo& TollmereInterface();

// Service objects alive now and made so far.
int LiveServiceObjects();
int ServiceObjectsMade();

// "id|admin|name|hash|password|mail|deleted", to compare a record in one line.
std::string Describe(const TTollmereUserRecord& r);

// A request envelope around `bodyContent`, with the usual prefixes declared.
std::string Envelope(const std::string& bodyContent);
SoapResponse Post(const std::string& body, std::optional<std::string> action = std::nullopt,
                  const std::string& path = "/soap/ITollmereService");
// The text of the first element named `name` (qualified name as written), or "<none>".
std::string FirstText(const std::string& xml, const std::string& name);
// A client whose transport calls HandleSoapRequest directly.
SoapClient LoopbackClient();
