// An in-memory web-server side of one request: server variables in, and the
// status line, headers and body a module writes back.
#pragma once

#include <map>
#include <string>

#include "isapi.h"

struct FakeRequest {
    explicit FakeRequest(std::string pathInfo, std::map<std::string, std::string> variables = {});

    EXTENSION_CONTROL_BLOCK ecb{};
    std::string method = "GET", pathInfo, empty;
    std::map<std::string, std::string> variables;
    std::string status, headers, written;
};
