/*
 * Builds a throwaway certificate authority with the openssl command inside a TempFolder. The
 * constructor makes a self-signed CA certificate, plus the index, serial and config files that
 * `openssl ca` reads. Each Server call makes a key and request, then has the CA sign it with the
 * given subjectAltName. Commands run through the shell with their output discarded, and any
 * non-zero exit throws.
 */
#include "test_certs.h"

#include <cstdlib>
#include <stdexcept>

#include "file_text.h"

namespace {

void Run(const std::string& command) {
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
        throw std::runtime_error("failed: " + command);
}

// New keys are EC on prime256v1 and are written unencrypted (-nodes).
const char* const kNewKey = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";

}  // namespace

TestCerts::TestCerts() {
    auto p = [this](const char* name) { return folder_.Path(name); };
    Run(std::string("openssl req -x509 ") + kNewKey + " -keyout " + p("ca.key") + " -out " +
        p("ca.pem") + " -days 30 -subj '/CN=Admin Test CA'" +
        " -addext basicConstraints=critical,CA:TRUE -addext keyUsage=keyCertSign,cRLSign");
    WriteText(p("index.txt"), "");
    WriteText(p("serial"), "1000\n");
    WriteText(p("ca.cnf"), "[ca]\ndefault_ca=d\n[d]\ndatabase=" + p("index.txt") +
                               "\nnew_certs_dir=" + p("") + "\nserial=" + p("serial") +
                               "\ndefault_md=sha256\nunique_subject=no\npolicy=p\n"
                               "[p]\ncommonName=supplied\n");
}

TestCerts::KeyAndCert TestCerts::Server(const std::string& names, bool expired) {
    // made_ numbers each server's files. The first call writes server1.ext, server1.key,
    // server1.csr and server1.pem, so calls never overwrite each other.
    std::string base = folder_.Path("server" + std::to_string(++made_));
    WriteText(base + ".ext", "subjectAltName=" + names + "\n");
    Run(std::string("openssl req -new ") + kNewKey + " -keyout " + base + ".key -out " + base +
        ".csr -subj /CN=server");
    std::string dates = expired ? "-startdate 20200101000000Z -enddate 20200201000000Z"
                                : "-days 30";
    Run("openssl ca -batch -notext -config " + folder_.Path("ca.cnf") + " -cert " + CAFile() +
        " -keyfile " + folder_.Path("ca.key") + " -in " + base + ".csr -out " + base +
        ".pem -extfile " + base + ".ext " + dates);
    return {ReadText(base + ".key"), ReadText(base + ".pem")};
}
