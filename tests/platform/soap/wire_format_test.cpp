// The shape of the messages each side writes: namespaces, types, ids and hrefs.
#include "soap_fixture.h"
#include "soap_xml.h"

#include <gtest/gtest.h>

using namespace platform::soap;
using namespace tollmere::contract;

namespace {

struct Doc {
    explicit Doc(const std::string& text) { EXPECT_TRUE(doc.load_string(text.c_str())) << text; }
    pugi::xml_node Body() { return doc.document_element().first_child(); }
    std::vector<pugi::xml_node> Elements(pugi::xml_node parent) {
        std::vector<pugi::xml_node> out;
        for (pugi::xml_node c : parent.children())
            if (c.type() == pugi::node_element) out.push_back(c);
        return out;
    }
    pugi::xml_document doc;
};

std::string XsiType(pugi::xml_node e) { return FindAttribute(e, kXsiNs, "type").value(); }
// The namespace and local name an xsi:type or arrayType value names.
std::string TypeNs(pugi::xml_node e, const std::string& qname) { return NamespaceOfName(e, qname); }

std::string Action(const char* op) { return "\"urn:TollmereService-ITollmereService#" + std::string(op) + "\""; }

}  // namespace

TEST(WireFormat, AnswerWritesEachRecordOnceInsideTheResponseWithArraysInPlace) {
    SoapResponse r = Post(Envelope("<NS1:GetAllAdministrators><ASessionID>2</ASessionID></NS1:GetAllAdministrators>"),
                          Action("GetAllAdministrators"));
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.contentType, "text/xml");
    Doc d(r.body);
    EXPECT_EQ(NamespaceOf(d.doc.document_element()), kEnvelopeNs);
    pugi::xml_node response = d.Elements(d.Body()).at(0);
    EXPECT_EQ(LocalName(response.name()), "GetAllAdministratorsResponse");
    EXPECT_EQ(NamespaceOf(response), kServiceNs);

    auto children = d.Elements(response);
    ASSERT_EQ(children.size(), 4u);  // return, the list record, its two element records
    EXPECT_STREQ(children[0].name(), "return");
    EXPECT_STREQ(children[0].attribute("href").value(), "#1");

    pugi::xml_node list = children[1];
    EXPECT_EQ(LocalName(list.name()), "TTollmereUserRecords");
    EXPECT_EQ(NamespaceOf(list), kTypeNs);
    EXPECT_STREQ(list.attribute("id").value(), "1");
    EXPECT_EQ(TypeNs(list, XsiType(list)), kTypeNs);
    EXPECT_EQ(LocalName(XsiType(list)), "TTollmereUserRecords");

    auto fields = d.Elements(list);
    ASSERT_EQ(fields.size(), 4u);
    const char* names[] = {"Success", "ErrorMessage", "NumRecords", "TollmereUserRecordArray"};
    const char* types[] = {"boolean", "string", "int", "Array"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(fields[i].name(), names[i]);
        EXPECT_EQ(LocalName(XsiType(fields[i])), types[i]);
        EXPECT_EQ(TypeNs(fields[i], XsiType(fields[i])), i == 3 ? kEncodingNs : kXsdNs);
    }
    EXPECT_STREQ(fields[0].text().get(), "true");
    EXPECT_STREQ(fields[2].text().get(), "2");

    pugi::xml_attribute arrayType = FindAttribute(fields[3], kEncodingNs, "arrayType");
    EXPECT_EQ(LocalName(arrayType.value()), "TTollmereUserRecord[2]");
    EXPECT_EQ(TypeNs(fields[3], arrayType.value()), kTypeNs);
    auto items = d.Elements(fields[3]);
    ASSERT_EQ(items.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_STREQ(items[i].name(), "item");
        EXPECT_EQ(items[i].attribute("href").value(), "#" + std::to_string(i + 2));
        EXPECT_EQ(children[2 + i].attribute("id").as_int(), i + 2);
        EXPECT_EQ(LocalName(children[2 + i].name()), "TTollmereUserRecord");
        EXPECT_EQ(d.Elements(children[2 + i]).size(), 7u);
    }
}

TEST(WireFormat, EmptyListCarriesZeroCountAndNoItems) {
    SoapResponse r = Post(Envelope("<NS1:GetAllAdministrators><ASessionID>0</ASessionID></NS1:GetAllAdministrators>"),
                          Action("GetAllAdministrators"));
    EXPECT_EQ(FirstText(r.body, "NumRecords"), "0");
    Doc d(r.body);
    pugi::xml_node array = d.doc.find_node([](pugi::xml_node n) { return std::string(n.name()) == "TollmereUserRecordArray"; });
    ASSERT_TRUE(array);
    EXPECT_EQ(LocalName(FindAttribute(array, kEncodingNs, "arrayType").value()), "TTollmereUserRecord[0]");
    EXPECT_FALSE(array.first_child());
}

TEST(WireFormat, EnumAndVoidAndVarRecordAnswers) {
    SoapResponse r = Post(Envelope("<NS1:SetDatabaseConfig><NewDataSourceType>zkdstsqlserver</NewDataSourceType>"
                                   "</NS1:SetDatabaseConfig>"), Action("SetDatabaseConfig"));
    Doc d(r.body);
    pugi::xml_node type = d.doc.find_node([](pugi::xml_node n) { return std::string(n.name()) == "DBDataSourceType"; });
    EXPECT_STREQ(type.text().get(), "zkdstSQLServer");
    EXPECT_EQ(LocalName(XsiType(type)), "TTollmereDataSourceType");
    EXPECT_EQ(TypeNs(type, XsiType(type)), kTypeNs);

    Doc v(Post(Envelope("<NS1:TerminateSession/>"), Action("TerminateSession")).body);
    pugi::xml_node response = v.Elements(v.Body()).at(0);
    EXPECT_EQ(LocalName(response.name()), "TerminateSessionResponse");
    EXPECT_TRUE(v.Elements(response).empty());

    Doc g(Post(Envelope("<NS1:GetTollmereUserRecord><ATollmereUserID>5</ATollmereUserID>"
                        "<ATollmereUserRecord href=\"#1\"/></NS1:GetTollmereUserRecord>"
                        "<NS2:TTollmereUserRecord id=\"1\"/>"), Action("GetTollmereUserRecord")).body);
    auto children = g.Elements(g.Elements(g.Body()).at(0));
    ASSERT_EQ(children.size(), 4u);
    EXPECT_STREQ(children[0].name(), "return");
    EXPECT_STREQ(children[1].name(), "ATollmereUserRecord");
    EXPECT_EQ(LocalName(children[2].name()), "TRecordResponse");
    EXPECT_EQ(LocalName(children[3].name()), "TTollmereUserRecord");
    EXPECT_EQ(std::string("#") + children[3].attribute("id").value(), children[1].attribute("href").value());
}

TEST(WireFormat, RequestPutsParametersInOrderAndRecordsAfterTheOperationInTheBody) {
    const InterfaceInfo& i = TollmereInterface();
    TTollmereUserRecord u;
    u.TollmereUserName = "ann";
    std::string text = WriteRequest(i, i.Operation("GetTollmereUserRecord"), {5, "S", SoapValue::InOut(&u)});
    Doc d(text);
    EXPECT_EQ(std::string(FindAttribute(d.Body(), kEnvelopeNs, "encodingStyle").value()), kEncodingNs);
    auto top = d.Elements(d.Body());
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(LocalName(top[0].name()), "GetTollmereUserRecord");
    EXPECT_EQ(NamespaceOf(top[0]), kServiceNs);
    auto params = d.Elements(top[0]);
    ASSERT_EQ(params.size(), 3u);
    const char* names[] = {"ATollmereUserID", "ASessionID", "ATollmereUserRecord"};
    const char* types[] = {"int", "string", ""};
    for (int k = 0; k < 3; ++k) {
        EXPECT_STREQ(params[k].name(), names[k]);
        EXPECT_EQ(NamespaceOf(params[k]), "");
        EXPECT_EQ(LocalName(XsiType(params[k])), types[k]);
    }
    EXPECT_STREQ(params[2].attribute("href").value(), "#1");
    EXPECT_FALSE(params[2].first_child());
    EXPECT_EQ(LocalName(top[1].name()), "TTollmereUserRecord");
    EXPECT_EQ(NamespaceOf(top[1]), kTypeNs);
    EXPECT_STREQ(top[1].attribute("id").value(), "1");
    EXPECT_EQ(TypeNs(top[1], XsiType(top[1])), kTypeNs);
    EXPECT_EQ(FirstText(text, "TollmereUserName"), "ann");
}

TEST(WireFormat, FaultHasCodeAndStringOnly) {
    for (auto [action, status] : {std::pair<std::optional<std::string>, int>{Action("TerminateSession"), 200},
                                  {std::string("\"urn:Nowhere\""), 500}}) {
        SoapResponse r = Post(Envelope("<NS1:TerminateSession><ASessionID>boom</ASessionID></NS1:TerminateSession>"),
                              action);
        EXPECT_EQ(r.status, status);
        EXPECT_EQ(r.contentType, "text/xml");
        Doc d(r.body);
        pugi::xml_node fault = d.Elements(d.Body()).at(0);
        EXPECT_EQ(LocalName(fault.name()), "Fault");
        EXPECT_EQ(NamespaceOf(fault), kEnvelopeNs);
        auto parts = d.Elements(fault);
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_STREQ(parts[0].name(), "faultcode");
        EXPECT_STREQ(parts[0].text().get(), "SOAP-ENV:Server");
        EXPECT_STREQ(parts[1].name(), "faultstring");
    }
}
