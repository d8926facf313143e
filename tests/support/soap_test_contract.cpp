/*
 * Registers the test contract's types and ITestService's operations with the SOAP layer's
 * registries, once per process. TestInterface runs Register on its first call, and Register fills
 * the type registry before it builds the interface, so every type an operation names is already
 * known. Describe flattens an item into one string for comparisons.
 */
#include "soap_test_contract.h"

using namespace platform::soap;

namespace {

void RegisterTypes() {
    TypeRegistry& t = Types();
    // The names are listed in the same order as TTestKind's enumerators, tkNone first.
    t.RegisterEnum<TTestKind>("TTestKind", kTypeNs, {"tkNone", "tkPlain", "tkSQLLike", "tkCustom"});
    t.RegisterRecord<TItem>("TItem", kTypeNs)
        .Field("ItemID", &TItem::ItemID)
        .Field("Marked", &TItem::Marked)
        .Field("Name", &TItem::Name)
        .Field("Kind", &TItem::Kind)
        .Field("Note", &TItem::Note)
        .Field("Hidden", &TItem::Hidden);
    t.RegisterArray<TItem>("TItemArray", kTypeNs);
    t.RegisterRecord<TItemList>("TItemList", kTypeNs)
        .Field("Success", &TItemList::Success)
        .Field("ErrorMessage", &TItemList::ErrorMessage)
        .Field("Count", &TItemList::Count)
        .Field("Items", &TItemList::Items);
    t.RegisterRecord<TAnswer>("TAnswer", kTypeNs)
        .Field("Success", &TAnswer::Success)
        .Field("Key", &TAnswer::Key)
        .Field("Message", &TAnswer::Message);
    t.RegisterRecord<TNode>("TNode", kTypeNs).Field("Name", &TNode::Name).Field("Child", &TNode::Child);
    t.RegisterArray<TNode>("TNodeArray", kTypeNs);
    t.RegisterRecord<TNodeList>("TNodeList", kTypeNs).Field("Nodes", &TNodeList::Nodes);
}

const InterfaceInfo& Register() {
    RegisterTypes();
    // Every operation shares one SOAP action pattern: the service namespace, "#", then the
    // %operationName% placeholder.
    const std::string action = std::string(kServiceNs) + "#%operationName%";
    InterfaceBuilder iface = Interfaces().Register(kTestInterfaceName, kServiceNs, action);
    const ParamInfo tag = Param<std::string>("ATag");
    iface.Op<TItem>("MakeItem", {Param<std::string>("AName"), Param<TTestKind>("AKind"), tag})
        .Op<bool>("Exists")
        .Op<TItemList>("ListItems", {Param<std::string>("ACount")})
        .Op<TItem>("Join", {Param<std::string>("AFirst"), Param<std::string>("ASecond")})
        .Op<void>("Forget", {tag})
        .Op<bool>("Renew", {tag})
        .Op<TAnswer>("AddItem", {Param<TItem>("AItem"), tag})
        .Op<TAnswer>("GetItem", {Param<int32_t>("AItemID"), tag, {"AItem", TypeOf<TItem>(), true}})
        .Op<bool>("Ping")
        .Op<TNode>("EchoNode", {Param<TNode>("ANode")})
        .Op<int32_t>("CountNodes", {Param<TNode>("ANode")})
        .Op<TNodeList>("ListNodes", {Param<int32_t>("ACount")});
    return iface.Info();
}

}  // namespace

const InterfaceInfo& TestInterface() {
    // A function-local static is initialized once, even when first calls race, so the registries
    // are filled only once.
    static const InterfaceInfo& info = Register();
    return info;
}

// Example: item 7, marked, named "a", kind tkSQLLike, empty note, not hidden gives "7|1|a|2||0".
// Kind prints as its number.
std::string Describe(const TItem& item) {
    return std::to_string(item.ItemID) + "|" + (item.Marked ? "1" : "0") + "|" + item.Name + "|" +
           std::to_string(item.Kind) + "|" + item.Note + "|" + (item.Hidden ? "1" : "0");
}
