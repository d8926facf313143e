/*
 * Registers the Tollmere contract for the client end on the first call only; later calls return
 * the same interface record.
 */
#include "tollmere_client_intf.h"

using namespace tollmere::contract;
using namespace platform::soap;

namespace varnholt::admin {

const InterfaceInfo& RegisterTollmereClient() {
    static const InterfaceInfo& info = RegisterTollmereContract<TRecordResponse>(TollmereEnd::Client);
    return info;
}

}  // namespace varnholt::admin
