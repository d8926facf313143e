/*
 * Registers the contract once per process as the service end, with this side's TRecordResponse.
 */
#include "tollmere_service_intf.h"

using namespace tollmere::contract;
using namespace platform::soap;

namespace tollmere {

const InterfaceInfo& RegisterTollmereInterface() {
    static const InterfaceInfo& info = RegisterTollmereContract<TRecordResponse>(TollmereEnd::Service);
    return info;
}

}  // namespace tollmere
