// The records and the enumeration that travel in ITollmereService's messages, as the
// service declares them: the contract's, with the service's own TRecordResponse.
#pragma once

#include "tollmere_contract.h"

namespace tollmere {

// The records of the contract are this side's records too.
using contract::TDatabaseConfig;
using contract::TLogInResult;
using contract::TTollmereDataSourceType;
using contract::TTollmereUserRecord;
using contract::TTollmereUserRecordArray;
using contract::TTollmereUserRecords;
using enum contract::TTollmereDataSourceType;

// The answer of the four operations on one account. PrimaryKeyValue stays -1 when
// the operation finds no account to name.
class TRecordResponse : public platform::soap::TRemotable {
public:
    bool Success = false;
    int32_t PrimaryKeyValue = -1;
    std::string ErrorMessage;
};

}  // namespace tollmere
