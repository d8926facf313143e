/*
 * Fakes the web-server side of one request for a module under test. The constructor points the
 * control block at the connection's own strings and at four callbacks. ConnID carries the
 * TestConnection pointer, so each callback finds its object again. Variables come from the map,
 * writes append to written, reads give nothing, and the support call records the header or counts
 * session ends.
 */
#include "test_connection.h"

#include <cstring>

namespace {

TestConnection& Of(HCONN conn) { return *static_cast<TestConnection*>(conn); }

BOOL GetVariable(HCONN conn, LPSTR name, LPVOID buffer, LPDWORD size) {
    auto found = Of(conn).variables.find(name);
    if (found == Of(conn).variables.end()) {
        *size = 0;
        return FALSE;
    }
    // The size counts the terminating NUL, so a 5-character value needs 6. A smaller buffer gets
    // FALSE with *size set to 6, so the caller can ask again.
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

BOOL Read(HCONN, LPVOID, LPDWORD size) {
    *size = 0;
    return FALSE;
}

BOOL Support(HCONN conn, DWORD request, LPVOID buffer, LPDWORD, LPDWORD) {
    if (request == HSE_REQ_SEND_RESPONSE_HEADER_EX) {
        auto* info = static_cast<HSE_SEND_HEADER_EX_INFO*>(buffer);
        Of(conn).status = info->pszStatus;
        Of(conn).headers = info->pszHeader;
        return TRUE;
    }
    if (request == HSE_REQ_DONE_WITH_SESSION) {
        ++Of(conn).doneCount;
        return TRUE;
    }
    return FALSE;
}

}  // namespace

TestConnection::TestConnection(std::string m, std::string p, std::string b)
    : method(std::move(m)), pathInfo(std::move(p)), body(std::move(b)) {
    ecb.cbSize = sizeof(ecb);
    ecb.dwVersion = HSE_VERSION;
    ecb.ConnID = this;
    ecb.lpszMethod = method.data();
    ecb.lpszPathInfo = pathInfo.data();
    ecb.lpszQueryString = query.data();
    ecb.lpszContentType = contentType.data();
    ecb.cbTotalBytes = ecb.cbAvailable = static_cast<DWORD>(body.size());
    ecb.lpbData = reinterpret_cast<LPBYTE>(body.data());
    ecb.GetServerVariable = GetVariable;
    ecb.WriteClient = Write;
    ecb.ReadClient = Read;
    ecb.ServerSupportFunction = Support;
}
