/*
 * Stores the one process-wide IServiceUrlCheck pointer; it is null until SetServiceUrlCheck stores
 * one, and nothing here deletes it.
 */
#include "service_url_check.h"

namespace varnholt::admin {

namespace {

IServiceUrlCheck* gServiceUrlCheck = nullptr;

}  // namespace

IServiceUrlCheck* ServiceUrlCheck() { return gServiceUrlCheck; }

void SetServiceUrlCheck(IServiceUrlCheck* check) { gServiceUrlCheck = check; }

}  // namespace varnholt::admin
