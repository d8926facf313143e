// A small SOAP contract of the tests' own, for the tests of the SOAP and WSDL
// layers: an enumeration, a record with a field of every kind, a list record, an
// answer record, a record that holds one of its own kind, and ITestService, whose
// operations take and answer each of them.
#pragma once

#include "invokable_registry.h"
#include "remotable.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr const char* kTestInterfaceName = "ITestService";
inline constexpr const char* kServiceNs = "urn:LayerTest-ITestService";
inline constexpr const char* kTypeNs = "urn:LayerTest";

enum TTestKind : uint8_t { tkNone, tkPlain, tkSQLLike, tkCustom };

// A field of every kind the layer carries.
class TItem : public platform::soap::TRemotable {
public:
    int32_t ItemID = 0;
    bool Marked = false;
    std::string Name;
    TTestKind Kind = tkNone;
    std::string Note;
    bool Hidden = false;
};

// A list answer that owns its items.
class TItemList : public platform::soap::TRemotable {
public:
    bool Success = false;
    std::string ErrorMessage;
    int32_t Count = 0;
    std::vector<std::unique_ptr<TItem>> Items;
};

// The answer of the operations on one item; Key stays -1 when no item is named.
class TAnswer : public platform::soap::TRemotable {
public:
    bool Success = false;
    int32_t Key = -1;
    std::string Message;
};

// A record holding a record of its own kind, for nesting and cycles; counted, so
// tests can see that the layer frees every record it makes.
class TNode : public platform::soap::TRemotable {
public:
    TNode() { ++live; }
    ~TNode() override { --live; }
    std::string Name;
    std::unique_ptr<TNode> Child;
    static inline std::atomic<int> live = 0;  // nodes alive in this process
};

class TNodeList : public platform::soap::TRemotable {
public:
    std::vector<std::unique_ptr<TNode>> Nodes;
};

// Registers the types and ITestService's operations, once; binds nothing.
//   MakeItem(AName: string; AKind: TTestKind; ATag: string): TItem
//   Exists(): boolean
//   ListItems(ACount: string): TItemList
//   Join(AFirst: string; ASecond: string): TItem
//   Forget(ATag: string)
//   Renew(ATag: string): boolean
//   AddItem(AItem: TItem; ATag: string): TAnswer
//   GetItem(AItemID: int; ATag: string; var AItem: TItem): TAnswer
//   Ping(): boolean
//   EchoNode(ANode: TNode): TNode
//   CountNodes(ANode: TNode): int
//   ListNodes(ACount: int): TNodeList
const platform::soap::InterfaceInfo& TestInterface();

// "id|marked|name|kind|note|hidden", to compare an item in one line.
std::string Describe(const TItem& item);
