// Requests as text in, answers as text out: how the server chooses the interface and
// the operation, reads parameters, records and values, and reports failures.
#include "soap_fixture.h"

#include <gtest/gtest.h>

using namespace platform::soap;

namespace {

// The smallest valid request, reused by the cases that test routing.
const std::string kPing = Envelope("<NS1:Ping/>");
// A TItem record element in the type namespace with the given attributes, such as id and xsi:type.
std::string Item(const std::string& attrs, const std::string& fields) {
    return "<NS2:TItem " + attrs + ">" + fields + "</NS2:TItem>";
}
// `after` goes beside the operation inside the Body, where records that hrefs point to can be
// placed.
std::string AddItem(const std::string& inside, const std::string& after = "") {
    return Envelope("<NS1:AddItem>" + inside + "</NS1:AddItem>" + after);
}

// std::nullopt sends no SOAPAction at all, which is not the same as an empty one; `status` is the
// expected HTTP status.
struct MessageCase {
    const char* what;
    std::optional<std::string> action;
    std::string path;
    std::string body;
    int status;
    std::string element;   // whose text is checked
    std::string expected;  // exact text of that element
};

const std::string kPath = "/soap/ITestService";
// Describe renders these fields as 12|1|ann|1|p w|0: ItemID, Marked, Name, Kind tkPlain as 1, Note
// and Hidden; the bools are written as 1 and FALSE so that both spellings are read.
const std::string kFields = "<ItemID>12</ItemID><Marked>1</Marked><Name>ann</Name><Kind>tkPlain</Kind>"
                            "<Note>p w</Note><Hidden>FALSE</Hidden>";

// Without a usable SOAPAction, the interface is taken from the last path segment in any case; a
// SOAPAction whose namespace differs in case is refused. The two 500 cases are those whose
// SOAPAction or path names no registered interface. After that, the Body's element picks the
// operation even against SOAPAction, names match in any case, unknown parameters are skipped, and
// missing ones default to an empty string, the first enum value, zero or false, as in
// 0|0|bo|0||1/. 2147483648 is one past INT32_MAX, so it does not convert.
const MessageCase kCases[] = {
    {"empty SOAPAction, path in lower case", "", "/soap/itestservice", kPing, 200, "return", "true"},
    {"SOAPAction of two quotes", "\"\"", "/layer.dll/soap/itestservice", kPing, 200, "return", "true"},
    {"no SOAPAction", std::nullopt, "/soap/ITESTSERVICE", kPing, 200, "return", "true"},
    {"SOAPAction without quotes", "urn:LayerTest-ITestService#Ping", "/x", kPing, 200, "return", "true"},
    {"SOAPAction namespace in other case", "\"urn:layertest-ITestService#Ping\"", kPath, kPing, 500,
     "faultcode", "SOAP-ENV:Server"},
    {"no SOAPAction, unknown path", std::nullopt, "/soap/IOther", kPing, 500, "faultstring",
     "No SOAP interface named \"IOther\" is registered"},
    {"unknown operation", Action("NoSuchOp"), kPath, Envelope("<NS1:NoSuchOp/>"), 200, "faultstring",
     "The interface ITestService has no operation NoSuchOp"},
    {"Body decides over SOAPAction", Action("Exists"), kPath,
     Envelope("<NS1:Renew><ATag>dead</ATag></NS1:Renew>"), 200, "return", "false"},
    {"operation name in lower case", Action("MakeItem"), kPath,
     Envelope("<NS1:makeitem><ATag>x</ATag></NS1:makeitem>"), 200, "Note", "tag=x"},
    {"missing string parameter is empty", Action("MakeItem"), kPath, Envelope("<NS1:MakeItem/>"), 200, "Note",
     "tag="},
    {"parameters in another order, names in other case", Action("MakeItem"), kPath,
     Envelope("<NS1:MakeItem><atag>s</atag><Unknown>7</Unknown><AKind>TKPLAIN</AKind><AName>c</AName>"
              "</NS1:MakeItem>"),
     200, "Name", "c"},
    {"missing enum is its first value", Action("MakeItem"), kPath, Envelope("<NS1:MakeItem/>"), 200, "Kind",
     "tkNone"},
    {"record by href inside the operation, bools 1 and FALSE", Action("AddItem"), kPath,
     AddItem("<AItem href=\"#9\"/><ATag>s</ATag>" + Item("id=\"9\"", kFields)), 200, "Message",
     "12|1|ann|1|p w|0/s"},
    {"record by href after the operation, foreign xsi:type", Action("AddItem"), kPath,
     AddItem("<AItem href=\"#1\"/>", Item("id=\"1\" xsi:type=\"x:Other\" xmlns:x=\"urn:elsewhere\"", kFields)),
     200, "Message", "12|1|ann|1|p w|0/"},
    {"record inline, field names in other case, missing fields default", Action("AddItem"), kPath,
     AddItem("<AItem><name>bo</name><HIDDEN>true</HIDDEN></AItem>"), 200, "Message", "0|0|bo|0||1/"},
    {"nil record in the 1999 namespace is no record", Action("AddItem"), kPath,
     AddItem("<AItem xmlns:o=\"http://www.w3.org/1999/XMLSchema-instance\" o:null=\"1\"/>"), 200, "Success",
     "false"},
    {"int with sign and blanks", Action("GetItem"), kPath,
     Envelope("<NS1:GetItem><AItemID> -5 </AItemID><AItem/></NS1:GetItem>"), 200, "Key", "-5"},
    {"exception message becomes the faultstring", Action("Forget"), kPath,
     Envelope("<NS1:Forget><ATag>boom</ATag></NS1:Forget>"), 200, "faultstring", "Database unavailable"},
    {"exception with empty message", Action("Forget"), kPath, Envelope("<NS1:Forget><ATag>fail</ATag></NS1:Forget>"),
     200, "faultstring", ""},
    {"encodingStyle right on the parameter", Action("Renew"), kPath,
     Envelope("<NS1:Renew><ATag SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
              "live</ATag></NS1:Renew>"),
     200, "return", "true"},
    {"encodingStyle wrong on the parameter", Action("Renew"), kPath,
     Envelope("<NS1:Renew><ATag SOAP-ENV:encodingStyle=\"urn:other\">live</ATag></NS1:Renew>"), 200, "faultstring",
     "Unsupported encodingStyle 'urn:other' on element ATag"},
    {"encodingStyle wrong on the operation", Action("Ping"), kPath,
     Envelope("<NS1:Ping SOAP-ENV:encodingStyle=\"urn:other\"/>"), 200, "faultstring",
     "Unsupported encodingStyle 'urn:other' on element NS1:Ping"},
    {"int that does not convert", Action("GetItem"), kPath,
     Envelope("<NS1:GetItem><AItemID>2147483648</AItemID></NS1:GetItem>"), 200, "faultstring",
     "'2147483648' is not a valid integer value"},
    {"bool that does not convert", Action("AddItem"), kPath, AddItem("<AItem><Hidden>maybe</Hidden></AItem>"), 200,
     "faultstring", "'maybe' is not a valid boolean value"},
    {"enum name that is none of the values", Action("MakeItem"), kPath,
     Envelope("<NS1:MakeItem><AKind>tkOracle</AKind></NS1:MakeItem>"), 200, "faultstring",
     "'tkOracle' is not a valid TTestKind value"},
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.what; }

class ServerMessage : public ::testing::TestWithParam<MessageCase> {};

// The content type and the exact element text are checked on every answer, faults included.
TEST_P(ServerMessage, AnswersAsExpected) {
    const MessageCase& c = GetParam();
    SoapResponse r = Post(c.body, c.action, c.path);
    EXPECT_EQ(r.status, c.status) << r.body;
    EXPECT_EQ(r.contentType, "text/xml");
    EXPECT_EQ(FirstText(r.body, c.element), c.expected) << r.body;
}

// Instances are numbered case0, case1 and so on because `what` is not a valid test name.
INSTANTIATE_TEST_SUITE_P(Cases, ServerMessage, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(ServerCall, EachCallRunsOnAFreshObjectAndFreesItsRecords) {
    BoundTestInterface();
    // Five posts of different shapes, one of which throws in Forget; each must make exactly one
    // fresh service object and destroy it afterwards.
    int made = ServiceObjectsMade();
    int records = TNode::live;
    Post(Envelope("<NS1:ListItems><ACount>3</ACount></NS1:ListItems>"), Action("ListItems"));
    // Here boom is only a parameter: the AddItem handler does not throw on it, and the empty TItem
    // record decodes with default fields.
    Post(AddItem("<AItem href=\"#1\"/><ATag>boom</ATag>", Item("id=\"1\"", "")), Action("AddItem"));
    Post(Envelope("<NS1:Forget><ATag>boom</ATag></NS1:Forget>"));
    // The answer's list elements and a record decoded from the request, counted.
    Post(Envelope("<NS1:ListNodes><ACount>3</ACount></NS1:ListNodes>"), Action("ListNodes"));
    // The request's chain of a then b and the three nodes of the ListNodes answer are all TNodes;
    // TNode::live back at its starting value shows that both were freed.
    Post(Envelope("<NS1:CountNodes><ANode href=\"#1\"/></NS1:CountNodes>"
                  "<NS2:TNode id=\"1\"><Name>a</Name><Child><Name>b</Name></Child></NS2:TNode>"),
         Action("CountNodes"));
    EXPECT_EQ(ServiceObjectsMade(), made + 5);
    EXPECT_EQ(LiveServiceObjects(), 0);
    EXPECT_EQ(TNode::live, records);
}

}  // namespace
