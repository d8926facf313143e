#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "soap_xml.h"
#include "wsdl_fixture.h"
#include "wsdl_writer.h"

using namespace platform::soap; using namespace platform::wsdl;

namespace {

using Parts = std::vector<std::pair<std::string, std::string>>;  // name, "{ns}type"

const std::string S = std::string("{") + kSchemaNs + "}string";
const std::string I = std::string("{") + kSchemaNs + "}int";
const std::string B = std::string("{") + kSchemaNs + "}boolean";
std::string T(const char* name) { return std::string("{") + kTypeNs + "}" + name; }

struct OperationCase {
    const char* name;
    Parts request;
    Parts response;
};

const std::vector<OperationCase>& Operations() {
    static const std::vector<OperationCase> cases = {
        {"TestDatabaseConfig", {{"ASessionID", S}}, {{"return", T("TDatabaseConfig")}}},
        {"SetDatabaseConfig",
         {{"NewConnectionString", S}, {"NewDataSourceType", T("TTollmereDataSourceType")}, {"ASessionID", S}},
         {{"return", T("TDatabaseConfig")}}},
        {"AnAdminExists", {}, {{"return", B}}},
        {"GetAllAdministrators", {{"ASessionID", S}}, {{"return", T("TTollmereUserRecords")}}},
        {"GetSessionIDLogIn", {{"ATollmereUserName", S}, {"APassword", S}}, {{"return", T("TLogInResult")}}},
        {"TerminateSession", {{"ASessionID", S}}, {}},
        {"RenewSession", {{"ASessionID", S}}, {{"return", B}}},
        {"AddTollmereUserRecord", {{"ATollmereUserRecord", T("TTollmereUserRecord")}, {"ASessionID", S}},
         {{"return", T("TRecordResponse")}}},
        {"EditTollmereUserRecord", {{"ATollmereUserRecord", T("TTollmereUserRecord")}, {"ASessionID", S}},
         {{"return", T("TRecordResponse")}}},
        {"DeleteTollmereUserRecord", {{"ATollmereUserRecord", T("TTollmereUserRecord")}, {"ASessionID", S}},
         {{"return", T("TRecordResponse")}}},
        {"GetTollmereUserRecord",
         {{"ATollmereUserID", I}, {"ASessionID", S}, {"ATollmereUserRecord", T("TTollmereUserRecord")}},
         {{"return", T("TRecordResponse")}, {"ATollmereUserRecord", T("TTollmereUserRecord")}}},
        {"PingService", {}, {{"return", B}}},
    };
    return cases;
}

class WsdlDocument : public ::testing::Test {
protected:
    void SetUp() override {
        Parse(doc, WriteWsdl(TollmereInterface(), kSoapAddress, kTargetNs));
        defs = doc.document_element();
    }
    pugi::xml_node Named(const char* local, const std::string& name) {
        for (pugi::xml_node n : Children(defs, kWsdlNs, local))
            if (name == n.attribute("name").value()) return n;
        return {};
    }
    Parts PartsOf(const std::string& messageQName) {
        std::string prefix = std::string("{") + kTargetNs + "}";
        EXPECT_EQ(messageQName.rfind(prefix, 0), 0u) << messageQName;
        pugi::xml_node message = Named("message", messageQName.substr(prefix.size()));
        EXPECT_TRUE(message) << messageQName;
        Parts parts;
        for (pugi::xml_node part : Children(message, kWsdlNs, "part"))
            parts.emplace_back(part.attribute("name").value(), ExpandedValue(part, "type"));
        return parts;
    }

    pugi::xml_document doc;
    pugi::xml_node defs;
};

TEST_F(WsdlDocument, IsWsdlDefinitionsInTheGivenTargetNamespace) {
    EXPECT_EQ(Expanded(defs), std::string("{") + kWsdlNs + "}definitions");
    EXPECT_STREQ(defs.attribute("targetNamespace").value(), kTargetNs);
}

TEST_F(WsdlDocument, PortTypeListsEveryOperationInOrderWithItsMessageParts) {
    pugi::xml_node portType = Named("portType", "ITollmereService");
    ASSERT_TRUE(portType);
    auto operations = Children(portType, kWsdlNs, "operation");
    ASSERT_EQ(operations.size(), Operations().size());
    for (size_t i = 0; i < operations.size(); ++i) {
        const OperationCase& expected = Operations()[i];
        SCOPED_TRACE(expected.name);
        EXPECT_STREQ(operations[i].attribute("name").value(), expected.name);
        EXPECT_EQ(PartsOf(ExpandedValue(Child(operations[i], kWsdlNs, "input"), "message")), expected.request);
        EXPECT_EQ(PartsOf(ExpandedValue(Child(operations[i], kWsdlNs, "output"), "message")), expected.response);
    }
}

TEST_F(WsdlDocument, BindingIsRpcEncodedWithTheInterfaceNamespaceAndSoapActions) {
    pugi::xml_node binding = Named("binding", "ITollmereServicebinding");
    ASSERT_TRUE(binding);
    EXPECT_EQ(ExpandedValue(binding, "type"), std::string("{") + kTargetNs + "}ITollmereService");
    pugi::xml_node soapBinding = Child(binding, kWsdlSoapNs, "binding");
    EXPECT_STREQ(soapBinding.attribute("style").value(), "rpc");
    EXPECT_STREQ(soapBinding.attribute("transport").value(), "http://schemas.xmlsoap.org/soap/http");

    auto operations = Children(binding, kWsdlNs, "operation");
    ASSERT_EQ(operations.size(), Operations().size());
    for (size_t i = 0; i < operations.size(); ++i) {
        const char* name = Operations()[i].name;
        SCOPED_TRACE(name);
        EXPECT_STREQ(operations[i].attribute("name").value(), name);
        pugi::xml_node soapOperation = Child(operations[i], kWsdlSoapNs, "operation");
        EXPECT_EQ(std::string(soapOperation.attribute("soapAction").value()),
                  std::string("urn:TollmereService-ITollmereService#") + name);
        EXPECT_STREQ(soapOperation.attribute("style").value(), "rpc");
        for (const char* direction : {"input", "output"}) {
            pugi::xml_node body = Child(Child(operations[i], kWsdlNs, direction), kWsdlSoapNs, "body");
            ASSERT_TRUE(body) << direction;
            EXPECT_STREQ(body.attribute("use").value(), "encoded");
            EXPECT_STREQ(body.attribute("encodingStyle").value(), kSoapEncodingNs);
            EXPECT_STREQ(body.attribute("namespace").value(), "urn:TollmereService-ITollmereService");
        }
    }
}

TEST_F(WsdlDocument, SchemaHoldsTheSevenTypesInTheirNamespace) {
    auto schemas = Children(Child(defs, kWsdlNs, "types"), kSchemaNs, "schema");
    ASSERT_EQ(schemas.size(), 1u);
    pugi::xml_node schema = schemas[0];
    EXPECT_STREQ(schema.attribute("targetNamespace").value(), kTypeNs);

    const std::vector<std::pair<std::string, Parts>> records = {
        {"TDatabaseConfig",
         {{"Success", B}, {"DBDataSourceType", T("TTollmereDataSourceType")}, {"ConnectionString", S},
          {"ConfigFileExists", B}, {"ErrorMessage", S}}},
        {"TTollmereUserRecord",
         {{"TollmereUserID", I}, {"IsAdministrator", B}, {"TollmereUserName", S}, {"PasswordHash", S},
          {"Password", S}, {"PrimaryEMail", S}, {"Deleted", B}}},
        {"TTollmereUserRecords",
         {{"Success", B}, {"ErrorMessage", S}, {"NumRecords", I},
          {"TollmereUserRecordArray", T("TTollmereUserRecordArray")}}},
        {"TLogInResult", {{"SessionID", S}, {"Success", B}, {"TollmereUserID", I}, {"IsAdmin", B}}},
        {"TRecordResponse", {{"Success", B}, {"PrimaryKeyValue", I}, {"ErrorMessage", S}}},
    };
    std::map<std::string, pugi::xml_node> complexTypes;
    for (pugi::xml_node type : Children(schema, kSchemaNs, "complexType"))
        complexTypes[type.attribute("name").value()] = type;
    EXPECT_EQ(complexTypes.size(), records.size() + 1);
    for (const auto& [name, fields] : records) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(complexTypes.count(name));
        Parts actual;
        for (pugi::xml_node element : Children(Child(complexTypes[name], kSchemaNs, "sequence"), kSchemaNs, "element"))
            actual.emplace_back(element.attribute("name").value(), ExpandedValue(element, "type"));
        EXPECT_EQ(actual, fields);
    }

    pugi::xml_node restriction =
        Child(Child(complexTypes["TTollmereUserRecordArray"], kSchemaNs, "complexContent"), kSchemaNs, "restriction");
    EXPECT_EQ(ExpandedValue(restriction, "base"), std::string("{") + kSoapEncodingNs + "}Array");
    pugi::xml_node attribute = Child(restriction, kSchemaNs, "attribute");
    EXPECT_EQ(ExpandedValue(attribute, "ref"), std::string("{") + kSoapEncodingNs + "}arrayType");
    std::string arrayType;
    for (pugi::xml_attribute a : attribute.attributes())
        if (LocalName(a.name()) == "arrayType" && NamespaceOfName(attribute, a.name()) == kWsdlNs)
            arrayType = ExpandedValue(attribute, a.name());
    EXPECT_EQ(arrayType, T("TTollmereUserRecord[]"));

    auto simpleTypes = Children(schema, kSchemaNs, "simpleType");
    ASSERT_EQ(simpleTypes.size(), 1u);
    EXPECT_STREQ(simpleTypes[0].attribute("name").value(), "TTollmereDataSourceType");
    pugi::xml_node enumRestriction = Child(simpleTypes[0], kSchemaNs, "restriction");
    EXPECT_EQ(ExpandedValue(enumRestriction, "base"), S);
    std::vector<std::string> values;
    for (pugi::xml_node e : Children(enumRestriction, kSchemaNs, "enumeration")) values.push_back(e.attribute("value").value());
    EXPECT_EQ(values, (std::vector<std::string>{"zkdstUNKNOWN", "zkdstAccess", "zkdstSQLServer", "zkdstCustomConnStr"}));
}

TEST_F(WsdlDocument, ServicePortNamesTheBindingAndTheSoapAddress) {
    pugi::xml_node service = Named("service", "ITollmereServiceservice");
    ASSERT_TRUE(service);
    pugi::xml_node port = Child(service, kWsdlNs, "port");
    EXPECT_STREQ(port.attribute("name").value(), "ITollmereServicePort");
    EXPECT_EQ(ExpandedValue(port, "binding"), std::string("{") + kTargetNs + "}ITollmereServicebinding");
    EXPECT_STREQ(Child(port, kWsdlSoapNs, "address").attribute("location").value(), kSoapAddress);
}

TEST(WsdlWriter, MarkupInTheAddressStaysAValue) {
    const std::string address = "http://a\"><x:evil & b/soap/ITollmereService";
    pugi::xml_document doc;
    Parse(doc, WriteWsdl(TollmereInterface(), address, kTargetNs));
    pugi::xml_node port = Child(Child(doc.document_element(), kWsdlNs, "service"), kWsdlNs, "port");
    EXPECT_EQ(std::string(Child(port, kWsdlSoapNs, "address").attribute("location").value()), address);
}

TEST(WsdlWriter, InterfaceWithoutRecordsHasNoTypesSection) {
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
