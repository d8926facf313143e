// The WSDL document the layer writes for an interface: definitions, portType,
// rpc/encoded binding, schema of every record, array and enumeration, service port.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "wsdl_fixture.h"
#include "wsdl_writer.h"

using namespace platform::soap; using namespace platform::wsdl;

namespace {

const std::string S = std::string("{") + kSchemaNs + "}string";
const std::string I = std::string("{") + kSchemaNs + "}int";
const std::string B = std::string("{") + kSchemaNs + "}boolean";
std::string T(const char* name) { return std::string("{") + kTypeNs + "}" + name; }

// Gives the expected portType of the test interface in declaration order: each entry is a name,
// its input parts and its output parts. Forget has no result and so no output part. GetItem lists
// AItem on both sides because it is passed in and returned.
const std::vector<PortOperation>& Operations() {
    static const std::vector<PortOperation> cases = {
        {"MakeItem", {{"AName", S}, {"AKind", T("TTestKind")}, {"ATag", S}}, {{"return", T("TItem")}}},
        {"Exists", {}, {{"return", B}}},
        {"ListItems", {{"ACount", S}}, {{"return", T("TItemList")}}},
        {"Join", {{"AFirst", S}, {"ASecond", S}}, {{"return", T("TItem")}}},
        {"Forget", {{"ATag", S}}, {}},
        {"Renew", {{"ATag", S}}, {{"return", B}}},
        {"AddItem", {{"AItem", T("TItem")}, {"ATag", S}}, {{"return", T("TAnswer")}}},
        {"GetItem", {{"AItemID", I}, {"ATag", S}, {"AItem", T("TItem")}},
         {{"return", T("TAnswer")}, {"AItem", T("TItem")}}},
        {"Ping", {}, {{"return", B}}},
        {"EchoNode", {{"ANode", T("TNode")}}, {{"return", T("TNode")}}},
        {"CountNodes", {{"ANode", T("TNode")}}, {{"return", I}}},
        {"ListNodes", {{"ACount", I}}, {{"return", T("TNodeList")}}},
    };
    return cases;
}

// Every test writes and parses the test interface's document in the fixture. The defs member is
// declared after wsdl, so it is initialized from an already parsed document.
class WsdlDocument : public ::testing::Test {
protected:
    WsdlReader wsdl{WriteWsdl(TestInterface(), kSoapAddress, kTargetNs), kTargetNs};
    pugi::xml_node defs = wsdl.Definitions();
};

TEST_F(WsdlDocument, IsWsdlDefinitionsInTheGivenTargetNamespace) {
    EXPECT_EQ(Expanded(defs), std::string("{") + kWsdlNs + "}definitions");
    EXPECT_STREQ(defs.attribute("targetNamespace").value(), kTargetNs);
}

// The whole operation list is compared, so a missing, extra or reordered operation or part fails
// the test.
TEST_F(WsdlDocument, PortTypeListsEveryOperationInOrderWithItsMessageParts) {
    ASSERT_TRUE(wsdl.Named("portType", "ITestService"));
    EXPECT_EQ(wsdl.PortType("ITestService"), Operations());
}

TEST_F(WsdlDocument, BindingIsRpcEncodedWithTheInterfaceNamespaceAndSoapActions) {
    pugi::xml_node binding = wsdl.Named("binding", "ITestServicebinding");
    ASSERT_TRUE(binding);
    EXPECT_EQ(ExpandedValue(binding, "type"), std::string("{") + kTargetNs + "}ITestService");
    pugi::xml_node soapBinding = Child(binding, kWsdlSoapNs, "binding");
    EXPECT_STREQ(soapBinding.attribute("style").value(), "rpc");
    EXPECT_STREQ(soapBinding.attribute("transport").value(), "http://schemas.xmlsoap.org/soap/http");

    // Binding operations are matched to the portType ones by index, so they must come in the same
    // order. Each has soapAction "<service namespace>#<name>" and rpc/encoded bodies for input and
    // output.
    auto operations = Children(binding, kWsdlNs, "operation");
    ASSERT_EQ(operations.size(), Operations().size());
    for (size_t i = 0; i < operations.size(); ++i) {
        const std::string& name = Operations()[i].name;
        SCOPED_TRACE(name);
        EXPECT_EQ(operations[i].attribute("name").value(), name);
        pugi::xml_node soapOperation = Child(operations[i], kWsdlSoapNs, "operation");
        EXPECT_EQ(std::string(soapOperation.attribute("soapAction").value()), std::string(kServiceNs) + "#" + name);
        EXPECT_STREQ(soapOperation.attribute("style").value(), "rpc");
        for (const char* direction : {"input", "output"}) {
            pugi::xml_node body = Child(Child(operations[i], kWsdlNs, direction), kWsdlSoapNs, "body");
            ASSERT_TRUE(body) << direction;
            EXPECT_STREQ(body.attribute("use").value(), "encoded");
            EXPECT_STREQ(body.attribute("encodingStyle").value(), kSoapEncodingNs);
            EXPECT_STREQ(body.attribute("namespace").value(), kServiceNs);
        }
    }
}

TEST_F(WsdlDocument, SchemaHoldsEveryTypeInItsNamespace) {
    EXPECT_STREQ(wsdl.Schema().attribute("targetNamespace").value(), kTypeNs);
    const std::map<std::string, Parts> records = {
        {"TItem", {{"ItemID", I}, {"Marked", B}, {"Name", S}, {"Kind", T("TTestKind")}, {"Note", S}, {"Hidden", B}}},
        {"TItemList", {{"Success", B}, {"ErrorMessage", S}, {"Count", I}, {"Items", T("TItemArray")}}},
        {"TAnswer", {{"Success", B}, {"Key", I}, {"Message", S}}},
        {"TNode", {{"Name", S}, {"Child", T("TNode")}}},
        {"TNodeList", {{"Nodes", T("TNodeArray")}}},
    };
    // TNode's Child field has type TNode itself; the expected map lists the record once, with a
    // reference back to its own name.
    EXPECT_EQ(wsdl.Records(), records);
    // Besides the five records, the schema holds the two array types TItemArray and TNodeArray,
    // hence 5 + 2 = 7 complexTypes. The only simpleType is the TTestKind enumeration.
    EXPECT_EQ(Children(wsdl.Schema(), kSchemaNs, "complexType").size(), records.size() + 2);
    EXPECT_EQ(wsdl.ArrayItems("TItemArray"), T("TItem[]"));
    EXPECT_EQ(wsdl.ArrayItems("TNodeArray"), T("TNode[]"));
    EXPECT_EQ(Children(wsdl.Schema(), kSchemaNs, "simpleType").size(), 1u);
    // Enumeration values are expected in their declaration order.
    EXPECT_EQ(wsdl.EnumValues("TTestKind"), (std::vector<std::string>{"tkNone", "tkPlain", "tkSQLLike", "tkCustom"}));
}

// The binding and service names are the interface name with "binding" or "service" appended, and
// the port name has "Port" appended.
TEST_F(WsdlDocument, ServicePortNamesTheBindingAndTheSoapAddress) {
    pugi::xml_node service = wsdl.Named("service", "ITestServiceservice");
    ASSERT_TRUE(service);
    pugi::xml_node port = Child(service, kWsdlNs, "port");
    EXPECT_STREQ(port.attribute("name").value(), "ITestServicePort");
    EXPECT_EQ(ExpandedValue(port, "binding"), std::string("{") + kTargetNs + "}ITestServicebinding");
    EXPECT_STREQ(Child(port, kWsdlSoapNs, "address").attribute("location").value(), kSoapAddress);
}

TEST(WsdlWriter, MarkupInTheAddressStaysAValue) {
    // The address holds a quote, angle brackets and an ampersand. The document must still parse,
    // and the location attribute must read back as exactly this text, which requires the writer to
    // escape it.
    const std::string address = "http://a\"><x:evil & b/soap/ITestService";
    pugi::xml_document doc;
    Parse(doc, WriteWsdl(TestInterface(), address, kTargetNs));
    pugi::xml_node port = Child(Child(doc.document_element(), kWsdlNs, "service"), kWsdlNs, "port");
    EXPECT_EQ(std::string(Child(port, kWsdlSoapNs, "address").attribute("location").value()), address);
}

TEST(WsdlWriter, InterfaceWithoutRecordsHasNoTypesSection) {
    // With no records the types section is left out entirely. The "%operationName%" placeholder in
    // the interface's soapAction template is replaced by the operation name, giving
    // "urn:Plain-IPlain#Echo".
    InterfaceInfo iface{"IPlain", "urn:Plain-IPlain", "urn:Plain-IPlain#%operationName%", {}};
    iface.operations.push_back({"Echo", {{"AText", {SoapKind::String}, false}}, {SoapKind::String}});
    pugi::xml_document doc;
    Parse(doc, WriteWsdl(iface, "http://h/soap/IPlain", kTargetNs));
    EXPECT_FALSE(Child(doc.document_element(), kWsdlNs, "types"));
    pugi::xml_node binding = Child(doc.document_element(), kWsdlNs, "binding");
    EXPECT_STREQ(Child(Child(binding, kWsdlNs, "operation"), kWsdlSoapNs, "operation").attribute("soapAction").value(),
                 "urn:Plain-IPlain#Echo");
}

}  // namespace
