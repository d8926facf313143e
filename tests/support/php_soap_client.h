// PHP's SoapClient, a widely used WSDL 1.1 reader, run on a WSDL document: what
// it declares, and one call it writes, answered by this process's SOAP server.
#pragma once

#include <string>
#include <vector>

// Whether php is on the PATH; the tests that need it skip without it.
bool PhpInstalled();

// The functions and types SoapClient reads from `wsdl`, types sorted.
struct PhpDeclarations {
    std::vector<std::string> functions;
    std::vector<std::string> types;
};
PhpDeclarations PhpReadsWsdl(const std::string& wsdl);

// What happened to one call of `operation` (no parameters) by a SoapClient built
// from `wsdl`: the SOAPAction and address it used, the answer our server gave to
// its request at `path`, and the result PHP read from it, as var_export prints it.
struct PhpCall {
    std::string action;
    std::string location;
    int status = 0;
    std::string request, answer;
    std::string result;  // "R <value>", or "E <fault message>"
};
PhpCall PhpCallsOperation(const std::string& wsdl, const std::string& operation, const std::string& path);
