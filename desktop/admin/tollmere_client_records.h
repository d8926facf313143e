// The records and the enumeration of ITollmereService as the desktop program
// declares them: the contract's, with the client's own TRecordResponse.
#pragma once

#include "tollmere_contract.h"

class TRecordResponse : public TRemotable {
public:
    bool Success = false;
    int32_t PrimaryKeyValue = 0;  // an answer carries the server's value, -1 when it set none
    std::string ErrorMessage;
};
