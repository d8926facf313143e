// PHP's SoapClient, a widely used WSDL 1.1 reader, must accept the document
// and see every operation and type with its real signature.
#include <gtest/gtest.h>

#include "php_soap_client.h"
#include "soap_server.h"
#include "wsdl_fixture.h"
#include "wsdl_writer.h"

using namespace platform::soap;
using namespace platform::wsdl;

namespace {

TEST(WsdlWithPhp, SoapClientListsEveryFunctionAndType) {
    if (!PhpInstalled()) GTEST_SKIP() << "php is not installed";
    PhpDeclarations seen = PhpReadsWsdl(WriteWsdl(TestInterface(), kSoapAddress, kTargetNs));
    EXPECT_EQ(seen.functions, (std::vector<std::string>{
        "TItem MakeItem(string $AName, TTestKind $AKind, string $ATag)",
        "boolean Exists()",
        "TItemList ListItems(string $ACount)",
        "TItem Join(string $AFirst, string $ASecond)",
        "void Forget(string $ATag)",
        "boolean Renew(string $ATag)",
        "TAnswer AddItem(TItem $AItem, string $ATag)",
        "list(TAnswer $return, TItem $AItem) GetItem(int $AItemID, string $ATag, TItem $AItem)",
        "boolean Ping()",
        "TNode EchoNode(TNode $ANode)",
        "int CountNodes(TNode $ANode)",
        "TNodeList ListNodes(int $ACount)",
    }));
    EXPECT_EQ(seen.types, (std::vector<std::string>{
        "TItem TItemArray[]",
        "TNode TNodeArray[]",
        "string TTestKind",
        "struct TAnswer {  boolean Success;  int Key;  string Message; }",
        "struct TItem {  int ItemID;  boolean Marked;  string Name;  TTestKind Kind;  string Note;  boolean Hidden; }",
        "struct TItemList {  boolean Success;  string ErrorMessage;  int Count;  TItemArray Items; }",
        "struct TNode {  string Name;  TNode Child; }",
        "struct TNodeList {  TNodeArray Nodes; }",
    }));
}

// A client made from the document calls Ping through our own SOAP server:
// PHP writes the request, the server answers it, PHP reads the answer.
struct PingAnswer {};

TEST(WsdlWithPhp, ClientBuiltFromTheDocumentCallsTheServer) {
    if (!PhpInstalled()) GTEST_SKIP() << "php is not installed";
    TestInterface();
    BindService<PingAnswer>(kTestInterfaceName).On("Ping", [](PingAnswer&, SoapCall& c) { c.SetResult(true); });
    PhpCall call = PhpCallsOperation(WriteWsdl(TestInterface(), kSoapAddress, kTargetNs), "Ping", "/soap/ITestService");
    EXPECT_EQ(call.action, std::string(kServiceNs) + "#Ping");
    EXPECT_EQ(call.location, kSoapAddress);
    ASSERT_EQ(call.status, 200) << call.answer;
    EXPECT_EQ(call.result, "R true") << call.request << "\n" << call.answer;
}

}  // namespace
