// The WSDL document of ITollmereService as the service registers it: every
// operation in wire order with its parameters, the SOAPActions, the seven types,
// and what PHP's SoapClient reads from it and calls through it.
#include <gtest/gtest.h>

#include "invokable_registry.h"
#include "php_soap_client.h"
#include "tollmere_invoker.h"
#include "wsdl_lookup.h"
#include "wsdl_writer.h"

using namespace platform::soap;

namespace {

// Target namespace of the WSDL document itself; the schema types live in urn:TollmereService
// instead.
constexpr const char* kTargetNs = "http://www.wardenfell.example";
// Address written into the service's port; the PHP test expects the client to post to exactly this
// location.
constexpr const char* kSoapAddress = "http://127.0.0.1:8080/tollmere.dll/soap/ITollmereService";

const std::string S = std::string("{") + kSchemaNs + "}string";
const std::string I = std::string("{") + kSchemaNs + "}int";
const std::string B = std::string("{") + kSchemaNs + "}boolean";
// Names a type in the service's schema namespace; T("TLogInResult") gives
// {urn:TollmereService}TLogInResult.
std::string T(const char* name) { return std::string("{urn:TollmereService}") + name; }

// Registers the service, then writes the document for the interface registered as ITollmereService
// at kSoapAddress.
std::string ServiceWsdl() {
    tollmere::RegisterTollmereService();
    return platform::wsdl::WriteWsdl(*Interfaces().ByName("ITollmereService"), kSoapAddress, kTargetNs);
}

// Expected operations in wire order, each with its input parts and then its output parts.
// TerminateSession has no output part. GetTollmereUserRecord lists ATollmereUserRecord on both
// sides, after the return, as an in-out parameter.
const std::vector<PortOperation> kOperations = {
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

TEST(ServiceWsdl, PortTypeListsTheTwelveOperationsInWireOrder) {
    WsdlReader wsdl(ServiceWsdl(), kTargetNs);
    // The whole list is compared, so order, names and part types must all match.
    EXPECT_EQ(wsdl.PortType("ITollmereService"), kOperations);
}

TEST(ServiceWsdl, BindingCarriesTheInterfaceNamespaceAndEachSoapAction) {
    WsdlReader wsdl(ServiceWsdl(), kTargetNs);
    // Binding operations are read by position and must line up one-to-one with kOperations.
    auto operations = Children(wsdl.Named("binding", "ITollmereServicebinding"), kWsdlNs, "operation");
    ASSERT_EQ(operations.size(), kOperations.size());
    for (size_t i = 0; i < operations.size(); ++i) {
        const std::string& name = kOperations[i].name;
        SCOPED_TRACE(name);
        EXPECT_EQ(operations[i].attribute("name").value(), name);
        // Each soapAction is the interface namespace, '#', and the operation name.
        EXPECT_EQ(std::string(Child(operations[i], kWsdlSoapNs, "operation").attribute("soapAction").value()),
                  "urn:TollmereService-ITollmereService#" + name);
        // Both the input body and the output body carry the interface namespace.
        for (const char* direction : {"input", "output"})
            EXPECT_STREQ(Child(Child(operations[i], kWsdlNs, direction), kWsdlSoapNs, "body").attribute("namespace").value(),
                         "urn:TollmereService-ITollmereService");
    }
    // The service and port names are the interface name with fixed suffixes.
    pugi::xml_node port = Child(wsdl.Named("service", "ITollmereServiceservice"), kWsdlNs, "port");
    EXPECT_STREQ(port.attribute("name").value(), "ITollmereServicePort");
}

TEST(ServiceWsdl, SchemaHoldsTheSevenTypesInTheirNamespace) {
    WsdlReader wsdl(ServiceWsdl(), kTargetNs);
    EXPECT_STREQ(wsdl.Schema().attribute("targetNamespace").value(), "urn:TollmereService");
    // Five record types with their fields in declaration order; with the array and the enumeration
    // they make the seven types.
    const std::map<std::string, Parts> records = {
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
    EXPECT_EQ(wsdl.Records(), records);
    // The complex types are the five records plus the array.
    EXPECT_EQ(Children(wsdl.Schema(), kSchemaNs, "complexType").size(), records.size() + 1);
    // The array's items are TTollmereUserRecord, reported with [] after the type name.
    EXPECT_EQ(wsdl.ArrayItems("TTollmereUserRecordArray"), T("TTollmereUserRecord[]"));
    EXPECT_EQ(Children(wsdl.Schema(), kSchemaNs, "simpleType").size(), 1u);
    // The enumeration values in order; zkdstAccess and zkdstSQLServer are the names the invoker
    // test expects for data source types 1 and 2.
    EXPECT_EQ(wsdl.EnumValues("TTollmereDataSourceType"),
              (std::vector<std::string>{"zkdstUNKNOWN", "zkdstAccess", "zkdstSQLServer", "zkdstCustomConnStr"}));
}

TEST(ServiceWsdlWithPhp, SoapClientListsEveryFunctionAndType) {
    // Skipped rather than failed when no php binary is found.
    if (!PhpInstalled()) GTEST_SKIP() << "php is not installed";
    // Asks PHP's SoapClient for the functions and types it derives from the document.
    PhpDeclarations seen = PhpReadsWsdl(ServiceWsdl());
    // The in-out parameter makes PHP declare a list of the return and that parameter, and the
    // operation with no output part comes out as void.
    EXPECT_EQ(seen.functions, (std::vector<std::string>{
        "TDatabaseConfig TestDatabaseConfig(string $ASessionID)",
        "TDatabaseConfig SetDatabaseConfig(string $NewConnectionString, TTollmereDataSourceType $NewDataSourceType, "
        "string $ASessionID)",
        "boolean AnAdminExists()",
        "TTollmereUserRecords GetAllAdministrators(string $ASessionID)",
        "TLogInResult GetSessionIDLogIn(string $ATollmereUserName, string $APassword)",
        "void TerminateSession(string $ASessionID)",
        "boolean RenewSession(string $ASessionID)",
        "TRecordResponse AddTollmereUserRecord(TTollmereUserRecord $ATollmereUserRecord, string $ASessionID)",
        "TRecordResponse EditTollmereUserRecord(TTollmereUserRecord $ATollmereUserRecord, string $ASessionID)",
        "TRecordResponse DeleteTollmereUserRecord(TTollmereUserRecord $ATollmereUserRecord, string $ASessionID)",
        "list(TRecordResponse $return, TTollmereUserRecord $ATollmereUserRecord) GetTollmereUserRecord("
        "int $ATollmereUserID, string $ASessionID, TTollmereUserRecord $ATollmereUserRecord)",
        "boolean PingService()",
    }));
    // The array type and the enumeration come before the five structs, which appear in
    // alphabetical order.
    EXPECT_EQ(seen.types, (std::vector<std::string>{
        "TTollmereUserRecord TTollmereUserRecordArray[]",
        "string TTollmereDataSourceType",
        "struct TDatabaseConfig {  boolean Success;  TTollmereDataSourceType DBDataSourceType;  "
        "string ConnectionString;  boolean ConfigFileExists;  string ErrorMessage; }",
        "struct TLogInResult {  string SessionID;  boolean Success;  int TollmereUserID;  boolean IsAdmin; }",
        "struct TRecordResponse {  boolean Success;  int PrimaryKeyValue;  string ErrorMessage; }",
        "struct TTollmereUserRecord {  int TollmereUserID;  boolean IsAdministrator;  string TollmereUserName;  "
        "string PasswordHash;  string Password;  string PrimaryEMail;  boolean Deleted; }",
        "struct TTollmereUserRecords {  boolean Success;  string ErrorMessage;  int NumRecords;  "
        "TTollmereUserRecordArray TollmereUserRecordArray; }",
    }));
}

// PHP writes the request from the document, the service's own invoker answers
// it (PingService needs no database), PHP reads the answer.
TEST(ServiceWsdlWithPhp, ClientBuiltFromTheDocumentCallsPingService) {
    if (!PhpInstalled()) GTEST_SKIP() << "php is not installed";
    // PHP builds the request from the document, and the service's own invoker answers it at this
    // path.
    PhpCall call = PhpCallsOperation(ServiceWsdl(), "PingService", "/soap/ITollmereService");
    EXPECT_EQ(call.action, "urn:TollmereService-ITollmereService#PingService");
    // The request goes to the address in the document's port.
    EXPECT_EQ(call.location, kSoapAddress);
    ASSERT_EQ(call.status, 200) << call.answer;
    // call.result is what the PHP side reports from reading the answer; the request and answer are
    // printed on failure.
    EXPECT_EQ(call.result, "R true") << call.request << "\n" << call.answer;
}

}  // namespace
