// The records and the enumeration that travel in ITollmereService's messages, as the
// service declares them: the contract's, with the service's own TRecordResponse.
#pragma once

#include "tollmere_contract.h"

// The answer of the four operations on one account. PrimaryKeyValue stays -1 when
// the operation finds no account to name.
class TRecordResponse : public TRemotable {
public:
    bool Success = false;
    int32_t PrimaryKeyValue = -1;
    std::string ErrorMessage;
};
