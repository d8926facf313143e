// The contract's records and interface, with this test's own answer record and a
// few test-only records and operations for the layer itself, a small
// implementation bound to them, and helpers to post raw messages.
#pragma once

#include "soap_client.h"
#include "soap_server.h"
#include "tollmere_contract.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

using enum tollmere::contract::TTollmereDataSourceType;

// The answer of the operations on one account: the contract leaves it to each
// side, and this test is a side of its own. PrimaryKeyValue stays -1 when no
// account is named.
class TRecordResponse : public platform::soap::TRemotable {
public:
    bool Success = false;
    int32_t PrimaryKeyValue = -1;
    std::string ErrorMessage;
};

// A record holding a record of its own kind, for nesting and cycles; counted, so
// tests can see that the layer frees every record it makes.
class TNode : public platform::soap::TRemotable {
public:
    TNode() { ++live; }
    ~TNode() override { --live; }
    std::string Name;
    std::unique_ptr<TNode> Child;
    static inline std::atomic<int> live = 0;  // nodes alive in this process
};

// A list answer that owns its nodes, as TTollmereUserRecords owns its records.
class TNodeList : public platform::soap::TRemotable {
public:
    std::vector<std::unique_ptr<TNode>> Nodes;
};

inline const char* kServiceNs = "urn:TollmereService-ITollmereService";
inline const char* kTypeNs = "urn:TollmereService";

// Registers the real types and operations with the test-only ones after them, and
// binds the test implementation, once.
const platform::soap::InterfaceInfo& TollmereInterface();

// Service objects alive now and made so far.
int LiveServiceObjects();
int ServiceObjectsMade();

// "id|admin|name|hash|password|mail|deleted", to compare a record in one line.
std::string Describe(const tollmere::contract::TTollmereUserRecord& r);

// A request envelope around `bodyContent`, with the usual prefixes declared.
std::string Envelope(const std::string& bodyContent);
platform::soap::SoapResponse Post(const std::string& body, std::optional<std::string> action = std::nullopt,
                  const std::string& path = "/soap/ITollmereService");
// The text of the first element named `name` (qualified name as written), or "<none>".
std::string FirstText(const std::string& xml, const std::string& name);
// A client whose transport calls HandleSoapRequest directly.
platform::soap::SoapClient LoopbackClient();
