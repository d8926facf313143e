// An in-memory web-server side of one request: fills a control block and
// records what the module writes back.
#pragma once

#include <atomic>
#include <map>
#include <string>

#include "isapi.h"

struct TestConnection {
    explicit TestConnection(std::string method = "GET", std::string pathInfo = "/", std::string body = "");

    EXTENSION_CONTROL_BLOCK ecb{};
    std::map<std::string, std::string> variables;
    std::string method, pathInfo, query, contentType, body;
    std::string status, headers, written;
    std::atomic<int> doneCount{0};
};
