// Requests as text in, answers as text out: how the server chooses the interface and
// the operation, reads parameters, records and values, and reports failures.
#include "soap_fixture.h"

#include <gtest/gtest.h>

using namespace platform::soap;

namespace {

const std::string kPing = Envelope("<NS1:PingService/>");
std::string Action(const std::string& op) { return "\"urn:TollmereService-ITollmereService#" + op + "\""; }
std::string UserRecord(const std::string& attrs, const std::string& fields) {
    return "<NS2:TTollmereUserRecord " + attrs + ">" + fields + "</NS2:TTollmereUserRecord>";
}
std::string AddUser(const std::string& inside, const std::string& after = "") {
    return Envelope("<NS1:AddTollmereUserRecord>" + inside + "</NS1:AddTollmereUserRecord>" + after);
}

struct MessageCase {
    const char* what;
    std::optional<std::string> action;
    std::string path;
    std::string body;
    int status;
    std::string element;   // whose text is checked
    std::string expected;  // exact text of that element
};

const std::string kPath = "/soap/ITollmereService";
const std::string kFields =
    "<TollmereUserID>12</TollmereUserID><IsAdministrator>1</IsAdministrator><TollmereUserName>ann</TollmereUserName>"
    "<PasswordHash>H</PasswordHash><Password>p w</Password><PrimaryEMail>a@b</PrimaryEMail><Deleted>FALSE</Deleted>";

const MessageCase kCases[] = {
    {"empty SOAPAction, path in lower case", "", "/soap/itollmereservice", kPing, 200, "return", "true"},
    {"SOAPAction of two quotes", "\"\"", "/tollmere.dll/soap/itollmereservice", kPing, 200, "return", "true"},
    {"no SOAPAction", std::nullopt, "/soap/ITOLLMERESERVICE", kPing, 200, "return", "true"},
    {"SOAPAction without quotes", "urn:TollmereService-ITollmereService#PingService", "/x", kPing, 200, "return", "true"},
    {"SOAPAction namespace in other case", "\"urn:tollmereservice-ITollmereService#PingService\"", kPath, kPing, 500,
     "faultcode", "SOAP-ENV:Server"},
    {"no SOAPAction, unknown path", std::nullopt, "/soap/IOther", kPing, 500, "faultstring",
     "No SOAP interface named \"IOther\" is registered"},
    {"unknown operation", Action("NoSuchOp"), kPath, Envelope("<NS1:NoSuchOp/>"), 200, "faultstring",
     "The interface ITollmereService has no operation NoSuchOp"},
    {"Body decides over SOAPAction", Action("AnAdminExists"), kPath,
     Envelope("<NS1:RenewSession><ASessionID>dead</ASessionID></NS1:RenewSession>"), 200, "return", "false"},
    {"operation name in lower case", Action("TestDatabaseConfig"), kPath,
     Envelope("<NS1:testdatabaseconfig><ASessionID>x</ASessionID></NS1:testdatabaseconfig>"), 200, "ErrorMessage",
     "session=x"},
    {"missing ASessionID is empty", Action("TestDatabaseConfig"), kPath, Envelope("<NS1:TestDatabaseConfig/>"), 200,
     "ErrorMessage", "session="},
    {"parameters in another order, names in other case", Action("SetDatabaseConfig"), kPath,
     Envelope("<NS1:SetDatabaseConfig><asessionid>s</asessionid><Unknown>7</Unknown>"
              "<NewDataSourceType>ZKDSTACCESS</NewDataSourceType>"
              "<NewConnectionString>c</NewConnectionString></NS1:SetDatabaseConfig>"),
     200, "ConnectionString", "c"},
    {"missing enum is zkdstUNKNOWN", Action("SetDatabaseConfig"), kPath, Envelope("<NS1:SetDatabaseConfig/>"), 200,
     "DBDataSourceType", "zkdstUNKNOWN"},
    {"record by href inside the operation, bools 1 and FALSE", Action("AddTollmereUserRecord"), kPath,
     AddUser("<ATollmereUserRecord href=\"#9\"/><ASessionID>s</ASessionID>" + UserRecord("id=\"9\"", kFields)), 200,
     "ErrorMessage", "12|1|ann|H|p w|a@b|0/s"},
    {"record by href after the operation, foreign xsi:type", Action("AddTollmereUserRecord"), kPath,
     AddUser("<ATollmereUserRecord href=\"#1\"/>",
             UserRecord("id=\"1\" xsi:type=\"x:Other\" xmlns:x=\"urn:elsewhere\"", kFields)),
     200, "ErrorMessage", "12|1|ann|H|p w|a@b|0/"},
    {"record inline, field names in other case, missing fields default", Action("AddTollmereUserRecord"), kPath,
     AddUser("<ATollmereUserRecord><tollmereusername>bo</tollmereusername><DELETED>true</DELETED>"
             "</ATollmereUserRecord>"),
     200, "ErrorMessage", "0|0|bo||||1/"},
    {"nil record in the 1999 namespace is no record", Action("AddTollmereUserRecord"), kPath,
     AddUser("<ATollmereUserRecord xmlns:o=\"http://www.w3.org/1999/XMLSchema-instance\" o:null=\"1\"/>"), 200,
     "Success", "false"},
    {"int with sign and blanks", Action("GetTollmereUserRecord"), kPath,
     Envelope("<NS1:GetTollmereUserRecord><ATollmereUserID> -5 </ATollmereUserID><ATollmereUserRecord/>"
              "</NS1:GetTollmereUserRecord>"),
     200, "PrimaryKeyValue", "-5"},
    {"exception message becomes the faultstring", Action("TerminateSession"), kPath,
     Envelope("<NS1:TerminateSession><ASessionID>boom</ASessionID></NS1:TerminateSession>"), 200, "faultstring",
     "Database unavailable"},
    {"exception with empty message", Action("TerminateSession"), kPath,
     Envelope("<NS1:TerminateSession><ASessionID>fail</ASessionID></NS1:TerminateSession>"), 200, "faultstring", ""},
    {"encodingStyle right on the parameter", Action("RenewSession"), kPath,
     Envelope("<NS1:RenewSession><ASessionID SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
              "live</ASessionID></NS1:RenewSession>"),
     200, "return", "true"},
    {"encodingStyle wrong on the parameter", Action("RenewSession"), kPath,
     Envelope("<NS1:RenewSession><ASessionID SOAP-ENV:encodingStyle=\"urn:other\">live</ASessionID>"
              "</NS1:RenewSession>"),
     200, "faultstring", "Unsupported encodingStyle 'urn:other' on element ASessionID"},
    {"encodingStyle wrong on the operation", Action("PingService"), kPath,
     Envelope("<NS1:PingService SOAP-ENV:encodingStyle=\"urn:other\"/>"), 200, "faultstring",
     "Unsupported encodingStyle 'urn:other' on element NS1:PingService"},
    {"int that does not convert", Action("GetTollmereUserRecord"), kPath,
     Envelope("<NS1:GetTollmereUserRecord><ATollmereUserID>2147483648</ATollmereUserID></NS1:GetTollmereUserRecord>"),
     200, "faultstring", "'2147483648' is not a valid integer value"},
    {"bool that does not convert", Action("AddTollmereUserRecord"), kPath,
     AddUser("<ATollmereUserRecord><Deleted>maybe</Deleted></ATollmereUserRecord>"), 200, "faultstring",
     "'maybe' is not a valid boolean value"},
    {"enum name that is none of the values", Action("SetDatabaseConfig"), kPath,
     Envelope("<NS1:SetDatabaseConfig><NewDataSourceType>zkdstOracle</NewDataSourceType></NS1:SetDatabaseConfig>"),
     200, "faultstring", "'zkdstOracle' is not a valid TTollmereDataSourceType value"},
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.what; }

class ServerMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ServerMessage, AnswersAsExpected) {
    const MessageCase& c = GetParam();
    SoapResponse r = Post(c.body, c.action, c.path);
    EXPECT_EQ(r.status, c.status) << r.body;
    EXPECT_EQ(r.contentType, "text/xml");
    EXPECT_EQ(FirstText(r.body, c.element), c.expected) << r.body;
}

INSTANTIATE_TEST_SUITE_P(Cases, ServerMessage, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(ServerCall, EachCallRunsOnAFreshObjectAndFreesItsRecords) {
    TollmereInterface();
    int made = ServiceObjectsMade();
    int records = TNode::live;
    for (const char* sid : {"3", "boom"}) {
        std::string body = sid == std::string("3")
            ? Envelope("<NS1:GetAllAdministrators><ASessionID>3</ASessionID></NS1:GetAllAdministrators>")
            : AddUser("<ATollmereUserRecord href=\"#1\"/><ASessionID>boom</ASessionID>", UserRecord("id=\"1\"", ""));
        Post(body, Action(sid == std::string("3") ? "GetAllAdministrators" : "AddTollmereUserRecord"));
    }
    Post(Envelope("<NS1:TerminateSession><ASessionID>boom</ASessionID></NS1:TerminateSession>"));
    // The answer's list elements and a record decoded from the request, counted.
    Post(Envelope("<NS1:ListNodes><ACount>3</ACount></NS1:ListNodes>"), Action("ListNodes"));
    Post(Envelope("<NS1:CountNodes><ANode href=\"#1\"/></NS1:CountNodes>"
                  "<NS2:TNode id=\"1\"><Name>a</Name><Child><Name>b</Name></Child></NS2:TNode>"),
         Action("CountNodes"));
    EXPECT_EQ(ServiceObjectsMade(), made + 5);
    EXPECT_EQ(LiveServiceObjects(), 0);
    EXPECT_EQ(TNode::live, records);
}

}  // namespace
