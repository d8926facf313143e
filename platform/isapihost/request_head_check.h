// Refuses request heads that could be read two ways, so that a request cannot
// hide another in its body behind a proxy (RFC 9112): conflicting framing
// headers, transfer codings the host does not know, HTTP/1.1 without one Host,
// and header values holding a bare CR or a NUL.
#pragma once

struct MHD_Connection;

namespace platform::isapihost {

struct THeadVerdict {
    unsigned status = 0;  // 0: the head is sound; else 400 or 501
    const char* reason = "";
};

// `method` and `version` are those the server passed with the head: the
// method marks where the head begins in the server's read buffer.
THeadVerdict CheckRequestHead(MHD_Connection* connection, const char* method, const char* version);

}  // namespace platform::isapihost
