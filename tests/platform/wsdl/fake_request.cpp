/*
 * Backs an extension control block with in-memory strings and a variable map, so a module can be
 * driven without a web server. The constructor stores the object's own address as the connection
 * id. Each callback casts that id back to read variables and to record the status, headers and
 * body that are written.
 */
#include "fake_request.h"

#include <cstring>

namespace {

FakeRequest& Of(HCONN conn) { return *static_cast<FakeRequest*>(conn); }

// Uses the two-call size protocol. An unknown name sets the size to 0 and fails. A buffer too
// small for the value plus its terminating zero gets the needed size and fails, e.g. "off" needs
// 4. Otherwise the value is copied with its terminator.
BOOL GetVariable(HCONN conn, LPSTR name, LPVOID buffer, LPDWORD size) {
    auto found = Of(conn).variables.find(name);
    if (found == Of(conn).variables.end()) {
        *size = 0;
        return FALSE;
    }
    DWORD needed = static_cast<DWORD>(found->second.size() + 1);
    if (*size < needed) {
        *size = needed;
        return FALSE;
    }
    std::memcpy(buffer, found->second.c_str(), needed);
    *size = needed;
    return TRUE;
}

BOOL Write(HCONN conn, LPVOID buffer, LPDWORD size, DWORD) {
    Of(conn).written.append(static_cast<const char*>(buffer), *size);
    return TRUE;
}

BOOL Support(HCONN conn, DWORD request, LPVOID buffer, LPDWORD, LPDWORD) {
    // Only the send-header-ex request is served; its status and header texts are kept for the
    // test, and any other request fails.
    if (request != HSE_REQ_SEND_RESPONSE_HEADER_EX) return FALSE;
    auto* info = static_cast<HSE_SEND_HEADER_EX_INFO*>(buffer);
    Of(conn).status = info->pszStatus;
    Of(conn).headers = info->pszHeader;
    return TRUE;
}

}  // namespace

FakeRequest::FakeRequest(std::string path, std::map<std::string, std::string> vars)
    : pathInfo(std::move(path)), variables(std::move(vars)) {
    ecb.cbSize = sizeof(ecb);
    ecb.dwVersion = HSE_VERSION;
    // The callbacks find this object through the connection id and read strings through stored
    // data pointers, so the object must not move while the block is in use.
    ecb.ConnID = this;
    ecb.lpszMethod = method.data();
    ecb.lpszPathInfo = pathInfo.data();
    ecb.lpszQueryString = empty.data();
    ecb.lpszContentType = empty.data();
    ecb.GetServerVariable = GetVariable;
    ecb.WriteClient = Write;
    ecb.ServerSupportFunction = Support;
}
