/*
 * Makes the client's SOAP registrations once, after checking the client against the contract.
 */
#include "tollmere_client_intf.h"

#include "http_rio.h"

using namespace tollmere::contract;
using namespace platform::soap;

namespace varnholt::admin {

const InterfaceInfo& RegisterTollmereClient() {
    // A function-local static runs the check and registration once; if the check throws, the
    // static stays unset and the next call tries again.
    static const InterfaceInfo& info = []() -> const InterfaceInfo& {
        CheckTollmereClient(kTollmereOperations);
        return RegisterTollmereContract<TRecordResponse>(TollmereEnd::Client);
    }();
    return info;
}

}  // namespace varnholt::admin
