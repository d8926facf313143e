// A tinyproxy process on a free loopback port with basic authentication,
// started for a test and stopped with it.
#pragma once

#include <memory>
#include <string>

#include "child_process.h"
#include "temp_folder.h"

class TinyproxyRunner {
public:
    TinyproxyRunner(const std::string& user, const std::string& password);
    ~TinyproxyRunner();
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    // Starts tinyproxy on a fresh free port; false when it could not listen there.
    bool Start(const std::string& user, const std::string& password);

    TempFolder folder_;
    int port_ = 0;
    std::unique_ptr<ChildProcess> process_;
};
