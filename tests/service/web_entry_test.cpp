/*
 * Loads the built module into an in-process TIsapiHost, or into a separate host process, and
 * drives it over HTTP. The tests check its trace output, the SOAP ping, the service listing and
 * WSDL, per-folder configuration, 404 answers and the body size limit. The fixture copies the
 * module into a temporary folder and points WARDENFELL_MACHINE_KEY_DIR at a keys folder inside it.
 * It also installs a debug-output listener that gathers lines under a mutex. Debug() flushes the
 * channel before reading those lines, and TearDown releases the host before it clears the
 * listener.
 */
#include "debug_output.h"
#include "host_process.h"
#include "http_client.h"
#include "isapi_host.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

using namespace platform::debugout; using namespace platform::isapihost;

namespace fs = std::filesystem;

namespace {

// The SOAP envelope for a PingService call; kPingHeaders carries a SOAPAction that names the same
// operation.
const std::string kPing =
    R"(<?xml version="1.0" encoding="utf-8"?><SOAP-ENV:Envelope )"
    R"(xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/"><SOAP-ENV:Body>)"
    R"(<NS1:PingService xmlns:NS1="urn:TollmereService-ITollmereService"/></SOAP-ENV:Body></SOAP-ENV:Envelope>)";
const std::vector<std::string> kPingHeaders = {"SOAPAction: \"urn:TollmereService-ITollmereService#PingService\"",
                                               "Content-Type: text/xml"};

// The module copied into a folder of its own, as a web server would load it.
class WebEntry : public testing::Test {
protected:
    // The module is copied first so that StartHost loads it from the temporary folder and not from
    // the build directory; setenv's third argument 1 overwrites any value already set.
    void SetUp() override {
        fs::copy_file(fs::path(TOLLMERE_BIN_DIR) / "tollmere.so", folder_ / "tollmere.so");
        setenv("WARDENFELL_MACHINE_KEY_DIR", (folder_ / "keys").c_str(), 1);
        // The listener runs on the channel's reading thread, so it shares lock_ with Debug().
        SetDebugOutputListener([this](std::string_view m) {
            std::lock_guard guard(lock_);
            debug_.emplace_back(m);
        });
    }
    // The host is released first, so the module stops serving before the listener is cleared.
    void TearDown() override {
        host_.reset();
        SetDebugOutputListener({});
    }
    void StartHost() {
        TIsapiHostOptions options;
        // Port 0 lets the system pick a free port; BaseUrl() reports the address actually used.
        options.listen = "127.0.0.1:0";
        options.module = (folder_ / "tollmere.so").string();
        host_ = std::make_unique<TIsapiHost>(options);
        host_->Start();
    }
    // Every request goes under "/tollmere.dll", even though the loaded file is tollmere.so.
    std::string Url(const std::string& path) const { return host_->BaseUrl() + "/tollmere.dll" + path; }
    std::vector<std::string> Debug() {
        FlushDebugOutput();  // the module's lines come through the channel's reading thread
        std::lock_guard guard(lock_);
        return debug_;
    }
    // Counts trace blocks by their opening line; each block is seven lines long and starts with
    // this line.
    int TraceBlocks() {
        int blocks = 0;
        for (const auto& line : Debug())
            blocks += line == "/*********************************************";
        return blocks;
    }

    // temp_ is declared before folder_, so it is constructed first and folder_ can read its path.
    TempFolder temp_{"web-entry"};
    fs::path folder_ = temp_.Folder();
    std::unique_ptr<TIsapiHost> host_;
    std::mutex lock_;
    std::vector<std::string> debug_;
};

}  // namespace

TEST_F(WebEntry, WritesOneTraceBlockAtLoadAndOneBeforeEveryRequest) {
    StartHost();
    const std::vector<std::string> atLoad = {
        "/*********************************************", " * TOLLMERE CONNECTION DATA: ",
        " * ActiveCount      = 0", " * InActiveCount    = 0", " * MaxConnections   = 32",
        " * CacheConnections = True", " *********************************************/"};
    // At load no request is running, so both counts are 0.
    EXPECT_EQ(Debug(), atLoad);

    const char* paths[] = {"/ws", "/wsdl", "/soap/ITollmereService", "/", "/nothing"};
    for (const char* path : paths)
        Fetch("GET", Url(path));
    // One block at load, plus one for each of the five requests, including the two answered 404.
    EXPECT_EQ(TraceBlocks(), 1 + 5);
    std::vector<std::string> lines = Debug();
    // Six blocks of seven lines each give 42 lines.
    ASSERT_EQ(lines.size(), 7u * 6);
    // The request being traced holds one web module; the earlier ones wait idle.
    EXPECT_EQ(lines[7 + 2], " * ActiveCount      = 1");
    EXPECT_EQ(lines[7 + 3], " * InActiveCount    = 0");
    // Offset 35 is the sixth block, the one written before the last request, "/nothing".
    EXPECT_EQ(lines[35 + 2], " * ActiveCount      = 1");
    EXPECT_EQ(lines[35 + 3], " * InActiveCount    = 0");
    // Every trace line reaches the listener on its own, with no newline inside it.
    for (const auto& line : lines)
        EXPECT_EQ(line.find('\n'), std::string::npos);
}

TEST_F(WebEntry, AnswersPingOnTheSoapPath) {
    StartHost();
    HttpReply reply = Fetch("POST", Url("/soap/ITollmereService"), kPing, kPingHeaders);
    EXPECT_EQ(reply.status, 200) << reply.error;
    EXPECT_NE(reply.headers.find("Content-Type: text/xml\r\n"), std::string::npos) << reply.headers;
    EXPECT_NE(reply.body.find("PingServiceResponse"), std::string::npos) << reply.body;
    // The ping answers true inside a return element.
    EXPECT_NE(reply.body.find(">true</return>"), std::string::npos) << reply.body;
}

TEST_F(WebEntry, PublishesTheServiceListingAndItsWsdl) {
    StartHost();
    // The listing path matches in any letter case.
    for (const char* path : {"/ws", "/WS", "/wS"}) {
        HttpReply page = Fetch("GET", Url(path));
        EXPECT_EQ(page.status, 200) << path;
        EXPECT_NE(page.headers.find("Content-Type: text/html"), std::string::npos) << path;
        EXPECT_NE(page.body.find("ITollmereService"), std::string::npos) << path;
        EXPECT_NE(page.body.find("/tollmere.dll/wsdl/ITollmereService"), std::string::npos) << page.body;
    }
    HttpReply list = Fetch("GET", Url("/wsdl"));
    EXPECT_EQ(list.status, 200);
    EXPECT_NE(list.body.find("/tollmere.dll/wsdl/ITollmereService"), std::string::npos) << list.body;

    HttpReply wsdl = Fetch("GET", Url("/wsdl/ITollmereService"));
    ASSERT_EQ(wsdl.status, 200);
    EXPECT_NE(wsdl.headers.find("Content-Type: text/xml"), std::string::npos);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(wsdl.body.c_str()));
    // The address names the service as this request reached it.
    pugi::xpath_node address = doc.select_node("//*[local-name()='address']/@location");
    // Url() is built from this host's own base URL, so the location must come from the request
    // rather than a fixed address.
    EXPECT_EQ(std::string(address.attribute().value()), Url("/soap/ITollmereService"));
    // The published port type lists 12 operations.
    EXPECT_EQ(doc.select_nodes("//*[local-name()='portType']/*[local-name()='operation']").size(), 12u);
}

TEST_F(WebEntry, EachLoadedCopyServesFromItsOwnFolder) {
    StartHost();
    fs::path other = folder_ / "other";
    fs::create_directories(other);
    fs::copy_file(fs::path(TOLLMERE_BIN_DIR) / "tollmere.so", other / "tollmere.so");
    // Only the second folder gets a tollmerecfg.ini; its DSType of 9 makes calls through that copy
    // fail with an unknown data source type.
    std::ofstream(other / "tollmerecfg.ini") << "ZKConnStr=x\r\nDSType=9\r\n";
    TIsapiHostOptions options;
    options.listen = "127.0.0.1:0";
    options.module = (other / "tollmere.so").string();
    TIsapiHost second(options);
    second.Start();

    const std::string body =
        R"(<?xml version="1.0"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/">)"
        R"(<SOAP-ENV:Body><NS1:AnAdminExists xmlns:NS1="urn:TollmereService-ITollmereService"/>)"
        R"(</SOAP-ENV:Body></SOAP-ENV:Envelope>)";
    const std::vector<std::string> headers = {"SOAPAction: \"urn:TollmereService-ITollmereService#AnAdminExists\""};
    HttpReply first = Fetch("POST", Url("/soap/ITollmereService"), body, headers);
    // The first copy has no configuration file beside it and answers false.
    EXPECT_NE(first.body.find(">false</return>"), std::string::npos) << first.body;
    HttpReply broken = Fetch("POST", second.BaseUrl() + "/tollmere.dll/soap/ITollmereService", body, headers);
    EXPECT_NE(broken.body.find("Unknown FDBDataSourceType"), std::string::npos) << broken.body;
    // This host is stopped here; host_ is released in TearDown.
    second.Stop();
}

TEST_F(WebEntry, OtherPathsAnswerNotFound) {
    StartHost();
    // "/wss" and "/w" show that the listing path is not matched as a prefix.
    for (const char* path : {"/", "/nothing", "/wss", "/w"}) {
        HttpReply reply = Fetch("GET", Url(path));
        EXPECT_EQ(reply.status, 404) << path;
    }
}

TEST_F(WebEntry, RefusesBodiesOverTheLimitBeforeTheModuleSeesThem) {
    StartHost();
    // Counting before the posts shows that a refused request adds no trace block.
    int before = TraceBlocks();
    // With a declared length and sent in chunks of unknown total alike.
    for (const char* framing : {"Expect: 100-continue", "Transfer-Encoding: chunked"}) {
        // The body is one byte over 1 MiB.
        HttpReply reply = Fetch("POST", Url("/soap/ITollmereService"), std::string(1024 * 1024 + 1, 'x'),
                                {"Content-Type: text/xml", framing});
        EXPECT_EQ(reply.status, 413) << framing << ": " << reply.error;
    }
    // No new block means the module never ran for either request.
    EXPECT_EQ(TraceBlocks(), before);
}

TEST_F(WebEntry, AHostNamedHttpdExeServesTheModuleToo) {
    // A separate host process started under the name httpd.exe must give the same ping answer as
    // the in-process host.
    HostProcess host("httpd.exe", {"--listen", "127.0.0.1:0", "--module", (folder_ / "tollmere.so").string()});
    HttpReply reply = Fetch("POST", host.BaseUrl() + "/tollmere.dll/soap/ITollmereService", kPing, kPingHeaders);
    EXPECT_EQ(reply.status, 200) << reply.error;
    EXPECT_NE(reply.body.find(">true</return>"), std::string::npos);
    // SIGTERM must end the host with exit status 0.
    EXPECT_EQ(host.StopWith(SIGTERM), 0);
}

// As on another server: the module in one folder, the host in another, neither
// in the build. The module's trace reaches the host's debug output through
// the channel both their copies of it write to.
TEST_F(WebEntry, RunsCopiedOutOfTheBuildAndTracesToTheHostsDebugOutput) {
    HostProcess host("isapi-host",
                     {"--listen", "127.0.0.1:0", "--module", (folder_ / "tollmere.so").string(), "--debug-output"});
    // The host runs from a folder other than the module's.
    ASSERT_NE(host.Folder(), folder_.string());
    HttpReply reply = Fetch("POST", host.BaseUrl() + "/tollmere.dll/soap/ITollmereService", kPing, kPingHeaders);
    EXPECT_EQ(reply.status, 200) << reply.error;
    EXPECT_NE(reply.body.find(">true</return>"), std::string::npos);
    EXPECT_EQ(host.StopWith(SIGTERM), 0);
    // On stderr lines end in "\n", and ActiveCount is 1 because the block is written for the ping
    // request itself.
    EXPECT_NE(host.Stderr().find(" * TOLLMERE CONNECTION DATA: \n * ActiveCount      = 1\n"), std::string::npos)
        << host.Stderr();
}
