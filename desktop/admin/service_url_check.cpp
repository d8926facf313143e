#include "service_url_check.h"

namespace {

IServiceUrlCheck* gServiceUrlCheck = nullptr;

}  // namespace

IServiceUrlCheck* ServiceUrlCheck() { return gServiceUrlCheck; }

void SetServiceUrlCheck(IServiceUrlCheck* check) { gServiceUrlCheck = check; }
