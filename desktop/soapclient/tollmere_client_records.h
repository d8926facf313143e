// The records and the enumeration of ITollmereService as the desktop program
// declares them: the contract's, with the client's own TRecordResponse.
#pragma once

#include "tollmere_contract.h"

namespace varnholt::admin {

// The records of the contract are this side's records too.
using tollmere::contract::TDatabaseConfig;
using tollmere::contract::TLogInResult;
using tollmere::contract::TTollmereDataSourceType;
using tollmere::contract::TTollmereUserRecord;
using tollmere::contract::TTollmereUserRecordArray;
using tollmere::contract::TTollmereUserRecords;
using enum tollmere::contract::TTollmereDataSourceType;

class TRecordResponse : public platform::soap::TRemotable {
public:
    bool Success = false;
    int32_t PrimaryKeyValue = 0;  // an answer carries the server's value, -1 when it set none
    std::string ErrorMessage;
};

}  // namespace varnholt::admin
