// The shape of the messages each side writes: namespaces, types, ids and hrefs.
#include "soap_fixture.h"
#include "soap_xml.h"

#include <gtest/gtest.h>

using namespace platform::soap;

namespace {

// Parses the text once; a parse failure is recorded as a failed expectation, and the test goes on
// with whatever was loaded.
struct Doc {
    explicit Doc(const std::string& text) { EXPECT_TRUE(doc.load_string(text.c_str())) << text; }
    // The Envelope's first child, taken to be the Body.
    pugi::xml_node Body() { return doc.document_element().first_child(); }
    // Element children only, skipping text and other nodes, so positions match the elements as
    // written.
    std::vector<pugi::xml_node> Elements(pugi::xml_node parent) {
        std::vector<pugi::xml_node> out;
        for (pugi::xml_node c : parent.children())
            if (c.type() == pugi::node_element) out.push_back(c);
        return out;
    }
    pugi::xml_document doc;
};

// Looks up xsi:type by namespace rather than by prefix, so any prefix bound to the instance
// namespace is found.
std::string XsiType(pugi::xml_node e) { return FindAttribute(e, kXsiNs, "type").value(); }
// The namespace and local name an xsi:type or arrayType value names.
std::string TypeNs(pugi::xml_node e, const std::string& qname) { return NamespaceOfName(e, qname); }

}  // namespace

TEST(WireFormat, AnswerWritesEachRecordOnceInsideTheResponseWithArraysInPlace) {
    SoapResponse r = Post(Envelope("<NS1:ListItems><ACount>2</ACount></NS1:ListItems>"), Action("ListItems"));
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.contentType, "text/xml");
    Doc d(r.body);
    EXPECT_EQ(NamespaceOf(d.doc.document_element()), kEnvelopeNs);
    pugi::xml_node response = d.Elements(d.Body()).at(0);
    EXPECT_EQ(LocalName(response.name()), "ListItemsResponse");
    EXPECT_EQ(NamespaceOf(response), kServiceNs);

    // The answer holds return with href #1, then the TItemList record with id 1, then the two
    // TItem records with ids 2 and 3; each record is written once, beside the others and not
    // inside the array.
    auto children = d.Elements(response);
    ASSERT_EQ(children.size(), 4u);  // return, the list record, its two element records
    EXPECT_STREQ(children[0].name(), "return");
    EXPECT_STREQ(children[0].attribute("href").value(), "#1");

    pugi::xml_node list = children[1];
    EXPECT_EQ(LocalName(list.name()), "TItemList");
    EXPECT_EQ(NamespaceOf(list), kTypeNs);
    EXPECT_STREQ(list.attribute("id").value(), "1");
    EXPECT_EQ(TypeNs(list, XsiType(list)), kTypeNs);
    EXPECT_EQ(LocalName(XsiType(list)), "TItemList");

    auto fields = d.Elements(list);
    ASSERT_EQ(fields.size(), 4u);
    // Fields come in declaration order, each with an xsi:type: three XML Schema types, then the
    // SOAP encoding Array.
    const char* names[] = {"Success", "ErrorMessage", "Count", "Items"};
    const char* types[] = {"boolean", "string", "int", "Array"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(fields[i].name(), names[i]);
        EXPECT_EQ(LocalName(XsiType(fields[i])), types[i]);
        EXPECT_EQ(TypeNs(fields[i], XsiType(fields[i])), i == 3 ? kEncodingNs : kXsdNs);
    }
    EXPECT_STREQ(fields[0].text().get(), "true");
    EXPECT_STREQ(fields[2].text().get(), "2");

    // arrayType names the element type and count, TItem[2], in the type namespace; the array's
    // children are item references with hrefs #2 and #3 to the records that follow.
    pugi::xml_attribute arrayType = FindAttribute(fields[3], kEncodingNs, "arrayType");
    EXPECT_EQ(LocalName(arrayType.value()), "TItem[2]");
    EXPECT_EQ(TypeNs(fields[3], arrayType.value()), kTypeNs);
    auto items = d.Elements(fields[3]);
    ASSERT_EQ(items.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_STREQ(items[i].name(), "item");
        EXPECT_EQ(items[i].attribute("href").value(), "#" + std::to_string(i + 2));
        EXPECT_EQ(children[2 + i].attribute("id").as_int(), i + 2);
        EXPECT_EQ(LocalName(children[2 + i].name()), "TItem");
        // Six fields per item: every field is written, not only the ones ListItems sets.
        EXPECT_EQ(d.Elements(children[2 + i]).size(), 6u);
    }
}

TEST(WireFormat, EmptyListCarriesZeroCountAndNoItems) {
    // A zero-length array still declares TItem[0] and has no children.
    SoapResponse r = Post(Envelope("<NS1:ListItems><ACount>0</ACount></NS1:ListItems>"), Action("ListItems"));
    EXPECT_EQ(FirstText(r.body, "Count"), "0");
    Doc d(r.body);
    pugi::xml_node array = d.doc.find_node([](pugi::xml_node n) { return std::string(n.name()) == "Items"; });
    ASSERT_TRUE(array);
    EXPECT_EQ(LocalName(FindAttribute(array, kEncodingNs, "arrayType").value()), "TItem[0]");
    EXPECT_FALSE(array.first_child());
}

TEST(WireFormat, EnumAndVoidAndVarRecordAnswers) {
    // The lowercase enum name is accepted; the answer writes the declared spelling with an
    // xsi:type of TTestKind in the type namespace.
    SoapResponse r = Post(Envelope("<NS1:MakeItem><AKind>tksqllike</AKind></NS1:MakeItem>"), Action("MakeItem"));
    Doc d(r.body);
    pugi::xml_node type = d.doc.find_node([](pugi::xml_node n) { return std::string(n.name()) == "Kind"; });
    EXPECT_STREQ(type.text().get(), "tkSQLLike");
    EXPECT_EQ(LocalName(XsiType(type)), "TTestKind");
    EXPECT_EQ(TypeNs(type, XsiType(type)), kTypeNs);

    // A void operation answers with an empty ForgetResponse.
    Doc v(Post(Envelope("<NS1:Forget/>"), Action("Forget")).body);
    pugi::xml_node response = v.Elements(v.Body()).at(0);
    EXPECT_EQ(LocalName(response.name()), "ForgetResponse");
    EXPECT_TRUE(v.Elements(response).empty());

    // The in/out record comes back as AItem, an href to a TItem record written after the TAnswer
    // that return refers to.
    Doc g(Post(Envelope("<NS1:GetItem><AItemID>5</AItemID><AItem href=\"#1\"/></NS1:GetItem>"
                        "<NS2:TItem id=\"1\"/>"), Action("GetItem")).body);
    auto children = g.Elements(g.Elements(g.Body()).at(0));
    ASSERT_EQ(children.size(), 4u);
    EXPECT_STREQ(children[0].name(), "return");
    EXPECT_STREQ(children[1].name(), "AItem");
    EXPECT_EQ(LocalName(children[2].name()), "TAnswer");
    EXPECT_EQ(LocalName(children[3].name()), "TItem");
    EXPECT_EQ(std::string("#") + children[3].attribute("id").value(), children[1].attribute("href").value());
}

TEST(WireFormat, RequestPutsParametersInOrderAndRecordsAfterTheOperationInTheBody) {
    const InterfaceInfo& i = BoundTestInterface();
    TItem u;
    u.Name = "ann";
    // WriteRequest puts the parameters, unqualified, in declared order inside the operation
    // element; the record parameter is only an href with no xsi:type, and the record follows the
    // operation as a sibling in the Body with id 1.
    std::string text = WriteRequest(i, i.Operation("GetItem"), {5, "S", SoapValue::InOut(&u)});
    Doc d(text);
    EXPECT_EQ(std::string(FindAttribute(d.Body(), kEnvelopeNs, "encodingStyle").value()), kEncodingNs);
    auto top = d.Elements(d.Body());
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(LocalName(top[0].name()), "GetItem");
    EXPECT_EQ(NamespaceOf(top[0]), kServiceNs);
    auto params = d.Elements(top[0]);
    ASSERT_EQ(params.size(), 3u);
    const char* names[] = {"AItemID", "ATag", "AItem"};
    // The empty entry is for AItem, which carries no xsi:type.
    const char* types[] = {"int", "string", ""};
    for (int k = 0; k < 3; ++k) {
        EXPECT_STREQ(params[k].name(), names[k]);
        EXPECT_EQ(NamespaceOf(params[k]), "");
        EXPECT_EQ(LocalName(XsiType(params[k])), types[k]);
    }
    EXPECT_STREQ(params[2].attribute("href").value(), "#1");
    EXPECT_FALSE(params[2].first_child());
    EXPECT_EQ(LocalName(top[1].name()), "TItem");
    EXPECT_EQ(NamespaceOf(top[1]), kTypeNs);
    EXPECT_STREQ(top[1].attribute("id").value(), "1");
    EXPECT_EQ(TypeNs(top[1], XsiType(top[1])), kTypeNs);
    EXPECT_EQ(FirstText(text, "Name"), "ann");
}

TEST(WireFormat, FaultHasCodeAndStringOnly) {
    // A fault thrown by the handler answers 200, and a SOAPAction for an unknown namespace answers
    // 500; both faults have the same shape, a Fault in the envelope namespace holding faultcode
    // and faultstring and nothing else.
    for (auto [action, status] : {std::pair<std::optional<std::string>, int>{Action("Forget"), 200},
                                  {std::string("\"urn:Nowhere\""), 500}}) {
        SoapResponse r = Post(Envelope("<NS1:Forget><ATag>boom</ATag></NS1:Forget>"),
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
