/*
 * Drives the SOAP dispatcher end to end. Each test builds an RPC-encoded envelope with Call,
 * passes it to HandleSoapRequest through Post with the matching SOAPAction and path, and reads
 * values back from the XML answer with Find. Post registers the service before every request. The
 * parameterised tests run on both database paths through the fixture, and a last test checks that
 * CheckTollmereInvoker rejects a contract whose operation names the invoker does not bind.
 */
#include "service_fixture.h"

#include "soap_server.h"
#include "tollmere_invoker.h"

#include <pugixml.hpp>

using namespace platform::datetime; using namespace platform::soap; using namespace tollmere;

namespace {

// Opening of every request envelope, declaring SOAP encoding on the body; kEnvelopeEnd closes both
// the body and the envelope.
const char* kEnvelopeStart =
    R"(<?xml version="1.0" encoding="utf-8"?>)"
    R"(<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" )"
    R"(xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" )"
    R"(xmlns:SOAP-ENC="http://schemas.xmlsoap.org/soap/encoding/">)"
    R"(<SOAP-ENV:Body SOAP-ENV:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/">)";
const char* kEnvelopeEnd = "</SOAP-ENV:Body></SOAP-ENV:Envelope>";

// Wraps the operation's element, in the interface namespace, around params. The params go in as
// raw XML, so callers write their own escapes, for example "&#1;". Call("PingService") gives an
// empty NS1:PingService element.
std::string Call(const std::string& op, const std::string& params = "") {
    return std::string(kEnvelopeStart) + "<NS1:" + op + R"( xmlns:NS1="urn:TollmereService-ITollmereService">)" +
           params + "</NS1:" + op + ">" + kEnvelopeEnd;
}

// The SOAPAction is sent in quotes; for PingService it reads
// "urn:TollmereService-ITollmereService#PingService", wrapped in double quotes.
SoapResponse Post(const std::string& op, const std::string& body) {
    RegisterTollmereService();
    return HandleSoapRequest({"\"urn:TollmereService-ITollmereService#" + op + "\"", "/soap/ITollmereService", body});
}

// The text of the first element with this local name, anywhere in the answer.
std::string Find(const std::string& xml, const std::string& local) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(xml.c_str())) << xml;
    for (const pugi::xpath_node& x : doc.select_nodes("//*")) {
        pugi::xml_node n = x.node();
        std::string name = n.name();
        // Accepts the bare name or any prefixed form such as NS1:return, so answers count whether
        // or not they prefix their elements.
        if (name == local || (name.size() > local.size() && name.ends_with(":" + local)))
            return n.text().get();
    }
    // A marker that no expected value uses, so an absent element fails the comparison instead of
    // matching an empty string.
    return "<missing>";
}

}  // namespace

using Invoker = ServiceFixture;

TEST_P(Invoker, AnswersPingAndAnAdminExists) {
    SoapResponse ping = Post("PingService", Call("PingService"));
    EXPECT_EQ(ping.status, 200);
    EXPECT_EQ(ping.contentType, "text/xml");
    EXPECT_EQ(Find(ping.body, "return"), "true");
    EXPECT_NE(ping.body.find("PingServiceResponse"), std::string::npos);

    // Before Configure there is no configuration file, and AnAdminExists answers false instead of
    // failing.
    EXPECT_EQ(Find(Post("AnAdminExists", Call("AnAdminExists")).body, "return"), "false");
    Configure();
    AddAccount("admin", true);
    EXPECT_EQ(Find(Post("AnAdminExists", Call("AnAdminExists")).body, "return"), "true");
}

TEST_P(Invoker, ExceptionsOfTheServiceBecomeFaults) {
    // DSType=9 makes the data module's constructor throw. The dispatcher still answers with status
    // 200 and a Server fault that carries the exception text.
    WriteRawConfig("ZKConnStr=" + ConnectionString() + "\r\nDSType=9\r\n");
    SoapResponse r = Post("AnAdminExists", Call("AnAdminExists"));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(Find(r.body, "faultcode"), "SOAP-ENV:Server");
    EXPECT_EQ(Find(r.body, "faultstring"), "Unknown FDBDataSourceType");
    // Ping makes no data module, so it still answers.
    EXPECT_EQ(Find(Post("PingService", Call("PingService")).body, "return"), "true");
}

TEST_P(Invoker, TestDatabaseConfigReportsTheStoredConfiguration) {
    // Without a configuration file the call succeeds at the SOAP level but reports no file, no
    // success and an empty error message.
    SoapResponse none = Post("TestDatabaseConfig", Call("TestDatabaseConfig", "<ASessionID></ASessionID>"));
    EXPECT_EQ(Find(none.body, "ConfigFileExists"), "false");
    EXPECT_EQ(Find(none.body, "Success"), "false");
    EXPECT_EQ(Find(none.body, "ErrorMessage"), "");

    Configure();
    SoapResponse ok = Post("TestDatabaseConfig", Call("TestDatabaseConfig"));
    EXPECT_EQ(Find(ok.body, "Success"), "true") << ok.body;
    EXPECT_EQ(Find(ok.body, "ConfigFileExists"), "true");
    EXPECT_EQ(Find(ok.body, "ConnectionString"), ConnectionString());
    EXPECT_EQ(Find(ok.body, "DBDataSourceType"),
              GetParam() == DbPath::kSqliteDirect ? "zkdstAccess" : "zkdstSQLServer");
}

TEST_P(Invoker, GetTollmereUserRecordWithoutARecordAnswersANewOne) {
    Configure();
    TDateTime end = NowUTC() + 1;
    // The administrator's session lasts a day past the pinned clock, and its hash column holds the
    // value the hash test gives for "abc".
    int id = AddAccount("admin", true, "{AAAAAAAA-0000-4000-8000-000000000001}", end, false, "E64C6646C6614F1F");
    // The in-out ATollmereUserRecord is left out of the request, yet the answer carries a record
    // filled from the row, with the stored hash unchanged.
    SoapResponse r = Post("GetTollmereUserRecord",
                          Call("GetTollmereUserRecord", "<ATollmereUserID>" + std::to_string(id) +
                                                            "</ATollmereUserID><ASessionID>"
                                                            "{AAAAAAAA-0000-4000-8000-000000000001}</ASessionID>"));
    EXPECT_EQ(Find(r.body, "Success"), "true") << r.body;
    EXPECT_EQ(Find(r.body, "PrimaryKeyValue"), std::to_string(id));
    EXPECT_EQ(Find(r.body, "TollmereUserName"), "admin");
    EXPECT_EQ(Find(r.body, "PasswordHash"), "E64C6646C6614F1F");
}

// A character XML 1.0 forbids stops the call before it runs: nothing is
// stored, so no later answer can carry it. CR comes through as sent.
TEST_P(Invoker, ForbiddenCharactersStoreNothingAndCarriageReturnsSurvive) {
    Configure();
    auto add = [](const std::string& name) {
        return Post("AddTollmereUserRecord",
                    Call("AddTollmereUserRecord",
                         "<ATollmereUserRecord><IsAdministrator>true</IsAdministrator><TollmereUserName>" + name +
                             "</TollmereUserName><Password>pw</Password></ATollmereUserRecord>"));
    };
    // Character 1, NUL and a lone surrogate are each refused before the operation runs, with a
    // fault that starts by naming the character reference.
    for (std::string name : {"a&#1;b", "ann&#0;ie", "&#xD800;x"}) {
        SoapResponse r = add(name);
        EXPECT_EQ(Find(r.body, "faultstring").rfind("The message holds the character reference", 0), 0u) << r.body;
    }
    // None of the three refused calls wrote a row.
    EXPECT_EQ(db_.Scalar("SELECT COUNT(*) FROM TollmereUsers"), "0");

    // CR and LF sent as character references are stored as the raw bytes, untouched by the
    // line-end normalisation XML applies to literal CR.
    SoapResponse ok = add("a&#13;&#10;b");
    EXPECT_EQ(Find(ok.body, "Success"), "true") << ok.body;
    EXPECT_EQ(db_.Scalar("SELECT UserName FROM TollmereUsers"), "a\r\nb");
}

INSTANTIATE_TEST_SUITE_P(BothPaths, Invoker, testing::Values(DbPath::kSqliteDirect, DbPath::kOdbc), PathName);

// The check the module runs as it loads, before it registers anything: a
// contract whose name the invoker does not bind stops it, naming the operation.
TEST(InvokerContract, AContractTheInvokerDoesNotMatchFailsItsCheck) {
    // A copy of the twelve-entry contract with the last name misspelt. The check compares the
    // invoker's bound names against it and throws std::logic_error, quoting the invoker's own
    // spelling.
    std::array<tollmere::contract::TollmereOperation, 12> contract = tollmere::contract::kTollmereOperations;
    contract[11].name = "PingServise";
    try {
        CheckTollmereInvoker(contract);
        ADD_FAILURE() << "a misspelt contract passed the invoker's check";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(),
                     "The service's invoker names the operation \"PingService\", which ITollmereService does not declare");
    }
    // The unchanged contract passes the same check.
    EXPECT_NO_THROW(CheckTollmereInvoker(tollmere::contract::kTollmereOperations));
}
