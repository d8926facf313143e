#include "tollmere_service_intf.h"

const InterfaceInfo& RegisterTollmereInterface() {
    static const InterfaceInfo& info = RegisterTollmereContract<TRecordResponse>(TollmereEnd::Service);
    return info;
}
