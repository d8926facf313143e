// A blocking HTTP request over libcurl for the tests.
#pragma once

#include <string>
#include <vector>

struct HttpReply {
    long status = 0;  // 0: no answer (see error)
    std::string headers;
    std::string body;
    std::string error;
};

HttpReply Fetch(const std::string& method, const std::string& url, const std::string& body = "",
                const std::vector<std::string>& headers = {}, const std::string& caFile = "");
