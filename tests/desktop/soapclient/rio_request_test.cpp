/*
 * Checks the SOAP request the client writes for AddTollmereUserRecord, and how it reads the
 * answer. A CaptureServer returns a canned multi-reference response, and the captured body is
 * parsed with pugixml. NamespaceOf and LocalOf compare elements by namespace and local name, so
 * the prefixes the client picks do not matter.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "capture_server.h"
#include "http_rio.h"
#include "tollmere_client_factory.h"

using namespace varnholt::admin;

namespace {

// The return element is only an href to an element from another namespace, with a foreign
// xsi:type. The client has to follow the reference to read Success and PrimaryKeyValue.
const char* kAnswer =
    R"(<?xml version="1.0"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" )"
    R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:NS2="urn:elsewhere">)"
    R"(<SOAP-ENV:Body><NS1:AddTollmereUserRecordResponse xmlns:NS1="urn:TollmereService-ITollmereService">)"
    R"(<return href="#1"/><NS2:Other id="1" xsi:type="NS2:Other"><Success>1</Success>)"
    R"(<PrimaryKeyValue>42</PrimaryKeyValue><ErrorMessage></ErrorMessage></NS2:Other>)"
    R"(</NS1:AddTollmereUserRecordResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>)";

// The namespace that the element's prefix is bound to.
std::string NamespaceOf(pugi::xml_node e) {
    // Walks from the element up to the root for the prefix's xmlns declaration. For example,
    // "NS1:Op" looks for xmlns:NS1, and an unprefixed name looks for xmlns. Returns "" if no
    // declaration is found.
    std::string name = e.name();
    size_t colon = name.find(':');
    std::string attr = colon == std::string::npos ? "xmlns" : "xmlns:" + name.substr(0, colon);
    for (pugi::xml_node n = e; n; n = n.parent())
        if (pugi::xml_attribute a = n.attribute(attr.c_str())) return a.value();
    return "";
}

std::string LocalOf(pugi::xml_node e) {
    std::string name = e.name();
    // Without a colon, find returns npos, npos + 1 wraps to 0, and the whole name comes back.
    // "NS1:Op" gives "Op".
    return name.substr(name.find(':') + 1);
}

// The record goes once, by reference, after the operation element in the Body.
TEST(RioRequest, WritesTheRecordByReferenceAfterTheOperation) {
    CaptureServer server;
    server.Script({Reply{200, kAnswer, {}}});
    auto service = GetTollmereService(server.Url("/tollmere.dll/soap/ITollmereService"), false, false, "", 0, "", "");
    TTollmereUserRecord record;
    record.TollmereUserName = "root";
    record.Password = "pw";
    auto answer = service->AddTollmereUserRecord(record, "{S}");
    EXPECT_TRUE(answer->Success);
    EXPECT_EQ(answer->PrimaryKeyValue, 42);  // read as the declared type, whatever xsi:type says

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Header("SOAPAction"), "\"urn:TollmereService-ITollmereService#AddTollmereUserRecord\"");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(requests[0].body.c_str()));
    // Takes the Envelope's first child as the Body, so the request must carry no Header element
    // before it.
    pugi::xml_node body = doc.document_element().first_child();
    std::vector<std::string> children;
    for (pugi::xml_node c : body.children()) children.push_back(c.name());
    // Exactly two children, the operation and the record, which shows the record is written once.
    ASSERT_EQ(children.size(), 2u) << requests[0].body;
    pugi::xml_node op = body.first_child(), rec = op.next_sibling();
    EXPECT_EQ(NamespaceOf(op), "urn:TollmereService-ITollmereService");
    EXPECT_EQ(LocalOf(op), "AddTollmereUserRecord");
    EXPECT_EQ(NamespaceOf(rec), "urn:TollmereService");
    EXPECT_EQ(LocalOf(rec), "TTollmereUserRecord");
    // The record is linked by reference: the operation's ATollmereUserRecord href must equal "#"
    // plus the record's id.
    EXPECT_EQ(std::string("#") + rec.attribute("id").value(), op.child("ATollmereUserRecord").attribute("href").value());
    EXPECT_STREQ(op.child("ASessionID").text().get(), "{S}");
    std::vector<std::string> fields;
    for (pugi::xml_node f : rec.children()) fields.push_back(f.name());
    // Fields must appear in this order, including ones the test never set.
    EXPECT_EQ(fields, (std::vector<std::string>{"TollmereUserID", "IsAdministrator", "TollmereUserName", "PasswordHash",
                                                "Password", "PrimaryEMail", "Deleted"}));
    EXPECT_STREQ(rec.child("Password").text().get(), "pw");
}

}  // namespace
