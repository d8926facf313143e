// PHP's SoapClient, a widely used WSDL 1.1 reader, must accept the document
// and see every operation and type with its real signature.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "soap_server.h"
#include "temp_folder.h"
#include "wsdl_fixture.h"
#include "wsdl_writer.h"

using namespace platform::soap;
using namespace platform::wsdl;

namespace {

namespace fs = std::filesystem;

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
    status = pclose(pipe);
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

const char* kScript =
    "<?php\n"
    "$c = new SoapClient($argv[1], ['trace' => 1, 'cache_wsdl' => WSDL_CACHE_NONE]);"
    "foreach ($c->__getFunctions() as $f) echo 'F ', $f, PHP_EOL;"
    "foreach ($c->__getTypes() as $t) echo 'T ', str_replace(\"\\n\", ' ', $t), PHP_EOL;";

TEST(WsdlWithPhp, SoapClientListsEveryFunctionAndType) {
    std::string php = FindPhp();
    if (php.empty()) GTEST_SKIP() << "php is not installed";
    TempFolder folder("wsdl-php");
    fs::path stem = folder.Path("wsdl_php");
    fs::path file = stem.string() + ".wsdl", script = stem.string() + ".php";
    std::ofstream(file) << WriteWsdl(TollmereInterface(), kSoapAddress, kTargetNs);
    std::ofstream(script) << kScript;

    int status = -1;
    std::vector<std::string> lines = RunCommand(
        php + " -d soap.wsdl_cache_enabled=0 " + script.string() + " " + file.string() + " 2>&1", status);
    fs::remove(file);
    fs::remove(script);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(lines);

    std::vector<std::string> functions, types;
    for (const std::string& line : lines) {
        if (line.rfind("F ", 0) == 0) functions.push_back(line.substr(2));
        if (line.rfind("T ", 0) == 0) types.push_back(line.substr(2));
    }
    EXPECT_EQ(functions, (std::vector<std::string>{
        "TDatabaseConfig TestDatabaseConfig(string $ASessionID)",
        "TDatabaseConfig SetDatabaseConfig(string $NewConnectionString, TTollmereDataSourceType $NewDataSourceType, "
        "string $ASessionID)",
        "boolean AnAdminExists()",
        "TTollmereUserRecords GetAllAdministrators(string $ASessionID)",
        "TLogInResult GetSessionIDLogIn(string $ATollmereUserName, string $APassword)",
        "void TerminateSession(string $ASessionID)",
        "boolean RenewSession(string $ASessionID)",
        "TRecordResponse AddTollmereUserRecord(TTollmereUserRecord $ATollmereUserRecord, string $ASessionID)",
        "TRecordResponse EditTollmereUserRecord(TTollmereUserRecord $ATollmereUserRecord, string $ASessionID)",
        "TRecordResponse DeleteTollmereUserRecord(TTollmereUserRecord $ATollmereUserRecord, string $ASessionID)",
        "list(TRecordResponse $return, TTollmereUserRecord $ATollmereUserRecord) GetTollmereUserRecord("
        "int $ATollmereUserID, string $ASessionID, TTollmereUserRecord $ATollmereUserRecord)",
        "boolean PingService()",
    }));
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<std::string>{
        "TTollmereUserRecord TTollmereUserRecordArray[]",
        "string TTollmereDataSourceType",
        "struct TDatabaseConfig {  boolean Success;  TTollmereDataSourceType DBDataSourceType;  "
        "string ConnectionString;  boolean ConfigFileExists;  string ErrorMessage; }",
        "struct TLogInResult {  string SessionID;  boolean Success;  int TollmereUserID;  boolean IsAdmin; }",
        "struct TRecordResponse {  boolean Success;  int PrimaryKeyValue;  string ErrorMessage; }",
        "struct TTollmereUserRecord {  int TollmereUserID;  boolean IsAdministrator;  string TollmereUserName;  "
        "string PasswordHash;  string Password;  string PrimaryEMail;  boolean Deleted; }",
        "struct TTollmereUserRecords {  boolean Success;  string ErrorMessage;  int NumRecords;  "
        "TTollmereUserRecordArray TollmereUserRecordArray; }",
    }));
}

// A client made from the document calls PingService through our own SOAP server:
// PHP writes the request, the server answers it, PHP reads the answer.
struct PingAnswer {};

void BindPingService() {
    TollmereInterface();
    BindService<PingAnswer>("ITollmereService").On("PingService", [](PingAnswer&, SoapCall& c) { c.SetResult(true); });
}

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
    "try { $r = $c->PingService(); echo 'R ', var_export($r, true), PHP_EOL; }\n"
    "catch (SoapFault $f) { echo 'E ', $f->getMessage(), PHP_EOL; }\n";

TEST(WsdlWithPhp, ClientBuiltFromTheDocumentCallsTheServer) {
    std::string php = FindPhp();
    if (php.empty()) GTEST_SKIP() << "php is not installed";
    BindPingService();
    TempFolder folder("wsdl-php");
    fs::path stem = folder.Path("wsdl_call");
    fs::path wsdl = stem.string() + ".wsdl", script = stem.string() + ".php";
    fs::path request = stem.string() + ".request", answer = stem.string() + ".answer";
    std::ofstream(wsdl) << WriteWsdl(TollmereInterface(), kSoapAddress, kTargetNs);
    std::ofstream(script) << kCallScript;
    const std::string command = php + " -d soap.wsdl_cache_enabled=0 " + script.string() + " " + wsdl.string() + " " +
                                request.string() + " " + answer.string() + " 2>&1";

    int status = -1;
    std::vector<std::string> first = RunCommand(command, status);  // no answer yet: PHP reports a fault
    ASSERT_EQ(status, 0) << ::testing::PrintToString(first);
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(first[0], "A urn:TollmereService-ITollmereService#PingService");
    EXPECT_EQ(first[1], std::string("L ") + kSoapAddress);

    std::ifstream in(request);
    std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SoapResponse served = HandleSoapRequest({"\"" + first[0].substr(2) + "\"", "/soap/ITollmereService", body});
    ASSERT_EQ(served.status, 200) << served.body;
    std::ofstream(answer) << served.body;

    std::vector<std::string> second = RunCommand(command, status);
    for (const fs::path& p : {wsdl, script, request, answer}) fs::remove(p);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(second.back(), "R true") << ::testing::PrintToString(second) << "\n" << body << "\n" << served.body;
}

}  // namespace
