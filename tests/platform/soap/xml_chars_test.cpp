// Characters XML 1.0 forbids: a request holding one, literally or as a
// reference, gets a fault and reaches no operation; writers never emit one, and
// CR survives the trip.
#include "soap_fixture.h"
#include "envelope_writer.h"
#include "soap_fault.h"

#include <gtest/gtest.h>

using namespace platform::soap;

namespace {

std::string AddItem(const std::string& name) {
    return Envelope("<NS1:AddItem><AItem href=\"#1\"/><ATag>s</ATag></NS1:AddItem><NS2:TItem id=\"1\"><Name>" + name +
                    "</Name></NS2:TItem>");
}

struct CharCase {
    const char* what;
    std::string text;   // as it stands in the item's name element
    std::string fault;  // expected at the start of the faultstring
};

const std::string kRefFault = "The message holds the character reference '";
const std::string kLiteralFault = "The message holds the character ";

const CharCase kForbidden[] = {
    {"control as decimal reference", "a&#1;b", kRefFault + "&#1;'"},
    {"control as hex reference", "a&#x1F;b", kRefFault + "&#x1F;'"},
    {"NUL reference", "ann&#0;ie", kRefFault + "&#0;'"},
    {"NUL with leading zeros", "&#0000;", kRefFault + "&#0000;'"},
    {"surrogate reference", "&#xD800;", kRefFault + "&#xD800;'"},
    {"low surrogate reference", "&#57343;", kRefFault + "&#57343;'"},
    {"U+FFFE reference", "&#xFFFE;", kRefFault + "&#xFFFE;'"},
    {"U+FFFF reference", "&#xffff;", kRefFault + "&#xffff;'"},
    {"past U+10FFFF", "&#x110000;", kRefFault + "&#x110000;'"},
    {"huge number", "&#99999999999999999999;", kRefFault + "&#99999999999999999999;'"},
    {"reference without digits", "&#x;", kRefFault + "&#x;'"},
    {"reference with a bad digit", "&#1a;", kRefFault + "&#1a;'"},
    {"literal control", "a\x01z", kLiteralFault + "U+0001"},
    {"literal escape", "\x1B[2J", kLiteralFault + "U+001B"},
    {"literal U+FFFE", "\xEF\xBF\xBE", kLiteralFault + "U+FFFE"},
    {"literal NUL", std::string("a\0b", 3), kLiteralFault + "U+0000"},
};

class ForbiddenCharacter : public ::testing::TestWithParam<CharCase> {};

void PrintTo(const CharCase& c, std::ostream* os) { *os << c.what; }

TEST_P(ForbiddenCharacter, GivesAFaultAndRunsNoOperation) {
    const CharCase& c = GetParam();
    int made = ServiceObjectsMade();
    SoapResponse r = Post(AddItem(c.text), Action("AddItem"));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(FirstText(r.body, "faultstring").rfind(c.fault, 0), 0u) << FirstText(r.body, "faultstring");
    EXPECT_EQ(ServiceObjectsMade(), made);
}

INSTANTIATE_TEST_SUITE_P(XmlChars, ForbiddenCharacter, ::testing::ValuesIn(kForbidden));

TEST(XmlChars, AllowedCharactersAndPlainTextSectionsAreRead) {
    struct Case { std::string written, read; };
    const Case cases[] = {
        {"a&#9;b&#10;c&#13;d", "a\tb\nc\rd"},
        {"&#xE000;&#xFFFD;&#x10000;&#x10FFFF;", "\xEE\x80\x80\xEF\xBF\xBD\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
        {"\x7F\xC2\x85", "\x7F\xC2\x85"},
        // In CDATA, comments and processing instructions "&#1;" is no reference.
        {"<![CDATA[&#1;]]><!-- &#0; --><?pi &#0;?>x", "&#1;x"},
    };
    for (const Case& c : cases) {
        SoapResponse r = Post(AddItem(c.written), Action("AddItem"));
        EXPECT_EQ(FirstText(r.body, "Message"), "0|0|" + c.read + "|0||0/s") << r.body;
    }
}

TEST(XmlChars, CarriageReturnsSurviveTheTripBothWays) {
    SoapClient client = LoopbackClient();
    for (const std::string text : {"a\r\nb", "\r", "a\rb\r\r\n", " \r\n "}) {
        auto r = client.Call("MakeItem", {text, tkPlain, "t"}).TakeRecord<TItem>();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->Name, text);
    }
}

TEST(XmlChars, TheClientRefusesToSendAForbiddenCharacter) {
    SoapClient client = LoopbackClient();
    int made = ServiceObjectsMade();
    try {
        client.Call("MakeItem", {std::string("a\x02"), tkPlain, "t"});
        FAIL() << "expected an error";
    } catch (const ESoapError& e) {
        EXPECT_STREQ(e.what(), "The value of AName holds the character U+0002, which XML 1.0 forbids");
    }
    EXPECT_EQ(ServiceObjectsMade(), made);
}

TEST(XmlChars, AnswersNeverCarryAForbiddenCharacter) {
    // A value stored before this check could hold such a character: the server's
    // writer refuses it (the call becomes a fault), and a fault text is cleaned.
    EnvelopeWriter w;
    EXPECT_THROW(w.WriteValue(w.Body(), "UserName", {SoapKind::String}, std::string("bad \x01 name")), ESoapError);
    EXPECT_THROW(w.WriteValue(w.Body(), "UserName", {SoapKind::String}, std::string("\xED\xA0\x80")), ESoapError);
    for (const std::string& message : {std::string("bad \x01 name"), std::string("cut \xED\xA0\x80 here")}) {
        std::string envelope = FaultEnvelope(message);
        EXPECT_EQ(envelope.find('\x01'), std::string::npos);
        EXPECT_EQ(envelope.find("\xED\xA0\x80"), std::string::npos);
        EXPECT_NE(envelope.find("\xEF\xBF\xBD"), std::string::npos) << envelope;
    }
}

}  // namespace
