// A certificate authority made with the openssl tool at test time, and
// server certificates it signs, for HTTPS tests on loopback.
#pragma once

#include <string>

#include "temp_folder.h"

class TestCerts {
public:
    struct KeyAndCert {
        std::string keyPem, certPem;
    };

    TestCerts();
    std::string CAFile() const { return folder_.Path("ca.pem"); }
    // names as in subjectAltName, e.g. "IP:127.0.0.1,DNS:localhost".
    KeyAndCert Server(const std::string& names, bool expired = false);

private:
    TempFolder folder_;
    int made_ = 0;
};
