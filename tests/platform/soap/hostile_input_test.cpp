// Hostile or broken requests: each is answered by a fault, nothing crashes or hangs,
// and the service keeps answering.
#include "soap_fixture.h"

#include <gtest/gtest.h>

using namespace platform::soap;

namespace {

// Opens all `levels` Child tags before the innermost text and closes them after it, so the result
// is well formed; Nested(2, "x") gives <Child><Child>x</Child></Child>.
std::string Nested(int levels, const std::string& innermost) {
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
        open += "<Child>";
        close += "</Child>";
    }
    return open + innermost + close;
}

// `after` lands outside the operation element but still inside the Body, where the elements that
// hrefs point to can stand as separate entries.
std::string CountNodes(const std::string& inside, const std::string& after = "") {
    return Envelope("<NS1:CountNodes>" + inside + "</NS1:CountNodes>" + after);
}

// `what` names the case in test output; `body` is posted as the raw request text.
struct HostileCase {
    const char* what;
    std::string body;
    std::string fault;  // expected at the start of the faultstring
};

// Declares the SOAP 1.1 envelope prefix for cases that build their envelope by hand, since
// Envelope always yields exactly one Body with the usual encodingStyle.
const std::string kSoap = "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"";

// In both DOCTYPE cases substr(21) drops the 21-character XML declaration that Envelope starts
// with, so the DOCTYPE can precede the Envelope element; the expected fault shows the DOCTYPE is
// refused before any entity is used. A record whose child refers back to it fails on record depth,
// not as an href cycle. Forty nested children make 41 records, past the 32 that
// NestingWithinTheLimitsIsRead accepts.
const HostileCase kCases[] = {
    {"empty body", "", "The message is not well-formed XML"},
    {"cut short", Envelope("<NS1:Ping/>").substr(0, 120), "The message is not well-formed XML"},
    {"not an Envelope", "<Envelope><Body><Ping/></Body></Envelope>", "The message is not a SOAP 1.1 Envelope"},
    {"SOAP 1.2 Envelope",
     "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body><Ping/></e:Body></e:Envelope>",
     "The message is not a SOAP 1.1 Envelope"},
    {"two Bodies", "<SOAP-ENV:Envelope " + kSoap + "><SOAP-ENV:Body><Ping/></SOAP-ENV:Body>"
                   "<SOAP-ENV:Body><Ping/></SOAP-ENV:Body></SOAP-ENV:Envelope>",
     "The SOAP Envelope holds more than one Body"},
    {"no Body", "<SOAP-ENV:Envelope " + kSoap + "/>", "The SOAP Envelope holds no Body"},
    {"empty Body", Envelope(""), "The SOAP Body is empty"},
    {"wrong encodingStyle on the Envelope",
     "<SOAP-ENV:Envelope " + kSoap + " SOAP-ENV:encodingStyle=\"urn:x\"><SOAP-ENV:Body><Ping/>"
     "</SOAP-ENV:Body></SOAP-ENV:Envelope>",
     "Unsupported encodingStyle 'urn:x'"},
    {"entity expansion", "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>" +
     Envelope("<NS1:Renew><ATag>&b;</ATag></NS1:Renew>").substr(21),
     "The message carries a DOCTYPE declaration"},
    {"external entity", "<!DOCTYPE d [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" +
     Envelope("<NS1:Renew><ATag>&x;</ATag></NS1:Renew>").substr(21),
     "The message carries a DOCTYPE declaration"},
    {"href to a missing id", CountNodes("<ANode href=\"#7\"/>"), "No element has the id that href '#7' refers to"},
    {"href not to an id", CountNodes("<ANode href=\"http://example.org/x\"/>"), "Unsupported href"},
    {"href to itself", CountNodes("<ANode id=\"1\" href=\"#1\"/>"), "The message's href references form a cycle"},
    {"href chain in a circle", CountNodes("<ANode href=\"#1\"/>", "<a id=\"1\" href=\"#2\"/><b id=\"2\" href=\"#1\"/>"),
     "The message's href references form a cycle"},
    {"record that holds itself", CountNodes("<ANode href=\"#1\"/>", "<NS2:TNode id=\"1\"><Child href=\"#1\"/></NS2:TNode>"),
     "The message's records are nested too deeply"},
    {"records nested too deeply", CountNodes("<ANode>" + Nested(40, "") + "</ANode>"),
     "The message's records are nested too deeply"},
    {"elements nested deeper than the limit", CountNodes("<Other>" + Nested(20000, "") + "</Other>"),
     "The message nests elements deeper than 64 levels"},
    {"bytes that are not UTF-8", CountNodes("<ANode><Name>\xFF\xFE</Name></ANode>"),
     "The message is not valid UTF-8 text"},
    {"overlong UTF-8", CountNodes("<ANode><Name>\xC0\xBC</Name></ANode>"), "The message is not valid UTF-8 text"},
    {"body larger than 1 MiB", Envelope("<NS1:Ping>" + std::string(1024 * 1024, ' ') + "</NS1:Ping>"),
     "The SOAP request is larger than 1 MiB"},
};

class HostileInput : public ::testing::TestWithParam<HostileCase> {};

// GoogleTest finds this overload by argument-dependent lookup and prints a failing parameter as
// its `what` instead of its raw bytes.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.what; }

// Every body is posted with the CountNodes SOAPAction, and every one of these faults is expected
// with status 200. rfind(fault, 0) can only match at position 0, so it tests that the faultstring
// starts with the expected text. The Ping afterwards shows that the service still answers, and the
// zero count shows that no service object outlived its call.
TEST_P(HostileInput, GivesAFaultAndTheServiceGoesOn) {
    const HostileCase& c = GetParam();
    SoapResponse r = Post(c.body, Action("CountNodes"));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(FirstText(r.body, "faultstring").rfind(c.fault, 0), 0u) << r.body;
    EXPECT_EQ(FirstText(Post(Envelope("<NS1:Ping/>")).body, "return"), "true");
    EXPECT_EQ(LiveServiceObjects(), 0);
}

// Parameter names must be identifiers and `what` holds spaces, so instances are named by index:
// case0, case1 and so on.
INSTANTIATE_TEST_SUITE_P(Cases, HostileInput, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(HostileInputLimits, NestingWithinTheLimitsIsRead) {
    std::string inner = "<Name>n</Name>";
    // 32 records in all: the parameter and 31 nested children.
    SoapResponse ok = Post(CountNodes("<ANode>" + Nested(31, inner) + "</ANode>"));
    EXPECT_EQ(FirstText(ok.body, "return"), "32") << ok.body;
    // Elements that match no parameter are skipped, up to the document's depth limit.
    SoapResponse ignored = Post(CountNodes("<Other>" + Nested(55, "") + "</Other><ANode><Name>a</Name></ANode>"));
    // The depth here is Envelope, Body, CountNodes, Other and 55 Child elements, 59 levels, within
    // the 64 of the limit; the count of 1 comes from ANode alone.
    EXPECT_EQ(FirstText(ignored.body, "return"), "1") << ignored.body.substr(0, 300);
    // Text in any script reads back as sent.
    SoapResponse text = Post(CountNodes("<ANode><Name>\xD0\xBF\xF0\x9F\x98\x80</Name></ANode>"));
    EXPECT_EQ(FirstText(text.body, "return"), "1") << text.body.substr(0, 300);
}

// &x; has no declaration, so it stays in the tag as the literal text &x;, while the predefined
// &amp; still decodes to &, which gives tag=a&x;b&.
TEST(HostileInputLimits, UndeclaredEntityIsNeverExpanded) {
    SoapResponse r = Post(Envelope("<NS1:MakeItem><ATag>a&x;b&amp;</ATag></NS1:MakeItem>"), Action("MakeItem"));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(FirstText(r.body, "Note"), "tag=a&x;b&");
}

}  // namespace
