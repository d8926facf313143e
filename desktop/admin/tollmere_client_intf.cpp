#include "tollmere_client_intf.h"

const InterfaceInfo& RegisterTollmereClient() {
    static const InterfaceInfo& info = RegisterTollmereContract<TRecordResponse>(TollmereEnd::Client);
    return info;
}
