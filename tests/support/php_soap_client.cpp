/*
 * Drives the php command-line program on a WSDL written to a temporary folder and reads back what
 * it prints, one prefixed line per fact. PhpReadsWsdl runs a listing script once;
 * PhpCallsOperation runs a call script twice with the same arguments, first to capture the request
 * PHP builds and then, once this process's SOAP server has answered that request and the answer
 * sits in a file, to read PHP's result.
 */
#include "php_soap_client.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "file_text.h"
#include "soap_server.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

std::string FindPhp() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((fs::path(dir) / "php").c_str(), X_OK) == 0) return (fs::path(dir) / "php").string();
    return {};
}

// Lines printed by the command, its exit status in `status`.
std::vector<std::string> RunCommand(const std::string& command, int& status) {
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return lines;
    std::string text;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof(buffer), pipe)) text.append(buffer, n);
    // pclose gives a wait status, 0 for a clean exit; when popen fails, status keeps whatever the
    // caller set.
    status = pclose(pipe);
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Runs `script` with the WSDL file and `args`; its lines, with a failure when PHP fails.
std::vector<std::string> RunPhp(const TempFolder& folder, const std::string& script, const std::string& args) {
    const std::string file = folder.Path("script.php");
    WriteText(file, script);
    int status = -1;
    std::vector<std::string> lines = RunCommand(
        FindPhp() + " -d soap.wsdl_cache_enabled=0 " + file + " " + folder.Path("service.wsdl") + args + " 2>&1",
        status);
    EXPECT_EQ(status, 0) << ::testing::PrintToString(lines);
    return lines;
}

const char* kListScript =
    "<?php\n"
    "$c = new SoapClient($argv[1], ['trace' => 1, 'cache_wsdl' => WSDL_CACHE_NONE]);"
    "foreach ($c->__getFunctions() as $f) echo 'F ', $f, PHP_EOL;"
    "foreach ($c->__getTypes() as $t) echo 'T ', str_replace(\"\\n\", ' ', $t), PHP_EOL;";

// Keeps the request PHP writes in $argv[2] and answers with the file $argv[3],
// when there is one; prints the SOAPAction, the address and the result or fault.
const char* kCallScript =
    "<?php\n"
    "class Relay extends SoapClient {\n"
    "  function __doRequest($request, $location, $action, $version, $oneWay = false): ?string {\n"
    "    global $argv;\n"
    "    file_put_contents($argv[2], $request);\n"
    "    echo 'A ', $action, PHP_EOL, 'L ', $location, PHP_EOL;\n"
    "    return is_file($argv[3]) ? file_get_contents($argv[3]) : '';\n"
    "  }\n"
    "}\n"
    "$c = new Relay($argv[1], ['cache_wsdl' => WSDL_CACHE_NONE]);\n"
    "try { $r = $c->{$argv[4]}(); echo 'R ', var_export($r, true), PHP_EOL; }\n"
    "catch (SoapFault $f) { echo 'E ', $f->getMessage(), PHP_EOL; }\n";

}  // namespace

bool PhpInstalled() { return !FindPhp().empty(); }

PhpDeclarations PhpReadsWsdl(const std::string& wsdl) {
    TempFolder folder("wsdl-php");
    WriteText(folder.Path("service.wsdl"), wsdl);
    PhpDeclarations seen;
    for (const std::string& line : RunPhp(folder, kListScript, "")) {
        if (line.rfind("F ", 0) == 0) seen.functions.push_back(line.substr(2));
        if (line.rfind("T ", 0) == 0) seen.types.push_back(line.substr(2));
    }
    // Sorted so tests compare types regardless of PHP's order; functions keep the order PHP gives.
    std::sort(seen.types.begin(), seen.types.end());
    return seen;
}

PhpCall PhpCallsOperation(const std::string& wsdl, const std::string& operation, const std::string& path) {
    TempFolder folder("wsdl-php");
    WriteText(folder.Path("service.wsdl"), wsdl);
    const std::string args = " " + folder.Path("request") + " " + folder.Path("answer") + " " + operation;
    // No answer yet: PHP reports a fault, having written its request.
    std::vector<std::string> first = RunPhp(folder, kCallScript, args);
    PhpCall call;
    // The first run must print the A and L lines before anything else.
    if (first.size() < 2 || first[0].rfind("A ", 0) != 0 || first[1].rfind("L ", 0) != 0) {
        ADD_FAILURE() << ::testing::PrintToString(first);
        return call;
    }
    call.action = first[0].substr(2);
    call.location = first[1].substr(2);
    call.request = ReadText(folder.Path("request"));
    // The action goes back into double quotes, as a SOAPAction header value carries it.
    platform::soap::SoapResponse served = platform::soap::HandleSoapRequest({"\"" + call.action + "\"", path, call.request});
    call.status = served.status;
    call.answer = served.body;
    WriteText(folder.Path("answer"), served.body);
    std::vector<std::string> second = RunPhp(folder, kCallScript, args);
    // The last line is the R or E line the script prints after the call.
    if (!second.empty()) call.result = second.back();
    return call;
}
