/*
 * Binds a small ITestService implementation to the SOAP server and gives the tests helpers to
 * build requests, post them in process and read the answers. For each posted call the server makes
 * a TestService and runs the handler bound to the operation, which reads parameters from the
 * SoapCall by name and sets the result. Constructor and destructor counters let tests check that
 * every object was freed. BoundTestInterface does the binding once; Post and LoopbackClient call
 * it before sending through HandleSoapRequest directly, and FirstText parses answers with pugixml.
 */
#include "soap_fixture.h"

#include <pugixml.hpp>

#include <atomic>
#include <stdexcept>

using namespace platform::soap;

namespace {

// Atomic because the threaded round-trip test makes and destroys service objects on several
// threads at once.
std::atomic<int> liveServices = 0;
std::atomic<int> madeServices = 0;

// Answers from what it was given, so tests can see what the server decoded.
class TestService {
public:
    // Made only rises; live falls again when the object is destroyed.
    TestService() { ++liveServices; ++madeServices; }
    ~TestService() { --liveServices; }

    std::unique_ptr<TItem> MakeItem(const std::string& name, TTestKind kind, const std::string& tag) {
        auto r = std::make_unique<TItem>();
        r->Name = name;
        r->Kind = kind;
        // Marked records whether a tag arrived and Note echoes it, so tests can read back the
        // decoded tag.
        r->Marked = !tag.empty();
        r->Note = "tag=" + tag;
        return r;
    }
    std::unique_ptr<TItemList> ListItems(const std::string& count) {
        auto r = std::make_unique<TItemList>();
        r->Success = true;
        // The count arrives as a string, and std::stoi throws on text that is not a number. Items
        // are numbered from 1, so a count of 2 yields item1 and item2.
        r->Count = std::stoi(count);
        for (int i = 1; i <= r->Count; ++i) {
            auto item = std::make_unique<TItem>();
            item->ItemID = i;
            item->Marked = true;
            item->Name = "item" + std::to_string(i);
            r->Items.push_back(std::move(item));
        }
        return r;
    }
    void Forget(const std::string& tag) {
        // An empty exception message must still reach the client, as an empty faultstring.
        if (tag == "fail") throw std::runtime_error("");
        if (tag == "boom") throw std::runtime_error("Database unavailable");
    }
};

std::unique_ptr<TItem> Join(SoapCall& c) {
    auto r = std::make_unique<TItem>();
    r->Name = c.String("AFirst") + ":" + c.String("ASecond");
    r->Marked = true;
    r->ItemID = 7;
    return r;
}

std::unique_ptr<TAnswer> AddItem(SoapCall& c) {
    auto r = std::make_unique<TAnswer>();
    // With a nil or absent record, the answer keeps its initial values, which is how tests see
    // that no record arrived.
    if (auto* item = c.Record<TItem>("AItem")) {
        r->Success = true;
        r->Key = item->ItemID;
        r->Message = Describe(*item) + "/" + c.String("ATag");
    }
    return r;
}

// Fills the caller's item, keeping its Note.
std::unique_ptr<TAnswer> GetItem(SoapCall& c) {
    auto r = std::make_unique<TAnswer>();
    // AItem is the in/out record: what is written into it goes back to the caller, while its Note
    // is left as sent.
    if (auto* item = c.Record<TItem>("AItem")) {
        int id = c.Int("AItemID");
        item->ItemID = id;
        item->Marked = true;
        item->Name = "item" + std::to_string(id);
        item->Kind = tkCustom;
        r->Success = true;
        r->Key = id;
    }
    return r;
}

std::unique_ptr<TNode> EchoNode(SoapCall& c) {
    auto copy = std::make_unique<TNode>();
    TNode* to = copy.get();
    for (TNode* from = c.Record<TNode>("ANode"); from; from = from->Child.get()) {
        to->Name = from->Name;
        // A Child is made on the copy only when the source has one, so the copy has the same depth
        // and its last node has no Child.
        if (from->Child) to = (to->Child = std::make_unique<TNode>()).get();
    }
    return copy;
}

int32_t CountNodes(SoapCall& c) {
    int n = 0;
    // The length of the Child chain, 0 when no ANode was sent.
    for (TNode* node = c.Record<TNode>("ANode"); node; node = node->Child.get()) ++n;
    return n;
}

std::unique_ptr<TNodeList> ListNodes(SoapCall& c) {
    auto list = std::make_unique<TNodeList>();
    // c.Int is read on every pass; the loop makes ACount nodes named from node1 upward.
    for (int i = 1; i <= c.Int("ACount"); ++i) {
        list->Nodes.push_back(std::make_unique<TNode>());
        list->Nodes.back()->Name = "node" + std::to_string(i);
    }
    return list;
}

const InterfaceInfo& RegisterAndBind() {
    const InterfaceInfo& info = TestInterface();
    // Binds each operation of the test interface to a handler; Forget sets no result, and Exists
    // and Ping always answer true.
    BindService<TestService>(kTestInterfaceName)
        .On("MakeItem",
            [](TestService& s, SoapCall& c) {
                c.SetResult(s.MakeItem(c.String("AName"), c.Enum<TTestKind>("AKind"), c.String("ATag")));
            })
        .On("Exists", [](TestService&, SoapCall& c) { c.SetResult(true); })
        .On("ListItems", [](TestService& s, SoapCall& c) { c.SetResult(s.ListItems(c.String("ACount"))); })
        .On("Join", [](TestService&, SoapCall& c) { c.SetResult(Join(c)); })
        .On("Forget", [](TestService& s, SoapCall& c) { s.Forget(c.String("ATag")); })
        .On("Renew", [](TestService&, SoapCall& c) { c.SetResult(c.String("ATag") == "live"); })
        .On("AddItem", [](TestService&, SoapCall& c) { c.SetResult(AddItem(c)); })
        .On("GetItem", [](TestService&, SoapCall& c) { c.SetResult(GetItem(c)); })
        .On("Ping", [](TestService&, SoapCall& c) { c.SetResult(true); })
        .On("EchoNode", [](TestService&, SoapCall& c) { c.SetResult(EchoNode(c)); })
        .On("CountNodes", [](TestService&, SoapCall& c) { c.SetResult(CountNodes(c)); })
        .On("ListNodes", [](TestService&, SoapCall& c) { c.SetResult(ListNodes(c)); });
    return info;
}

}  // namespace

const InterfaceInfo& BoundTestInterface() {
    // A function-local static is initialized once, and C++ guarantees this even when several
    // threads call here first.
    static const InterfaceInfo& info = RegisterAndBind();
    return info;
}

int LiveServiceObjects() { return liveServices; }
int ServiceObjectsMade() { return madeServices; }

// For Ping this gives the service namespace, '#' and Ping, inside double quotes.
std::string Action(const std::string& operation) { return "\"" + std::string(kServiceNs) + "#" + operation + "\""; }

std::string Envelope(const std::string& bodyContent) {
    // Starts with the 21-character XML declaration that some tests strip with substr(21); NS1 is
    // the service namespace, NS2 the type namespace, and the Body carries the SOAP encoding style.
    return "<?xml version=\"1.0\"?>"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
           " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
           " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
           " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\""
           " xmlns:NS1=\"urn:LayerTest-ITestService\" xmlns:NS2=\"urn:LayerTest\">"
           "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">" +
           bodyContent + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

SoapResponse Post(const std::string& body, std::optional<std::string> action, const std::string& path) {
    // Binding first lets the server find ITestService whichever test runs first.
    BoundTestInterface();
    return HandleSoapRequest({std::move(action), path, body});
}

// Matches the name exactly as written, prefix included; unparsable text gives "<not xml>", and an
// element with no text gives an empty string.
std::string FirstText(const std::string& xml, const std::string& name) {
    pugi::xml_document doc;
    if (!doc.load_string(xml.c_str())) return "<not xml>";
    pugi::xml_node n = doc.find_node([&](pugi::xml_node e) { return name == e.name(); });
    return n ? n.text().get() : "<none>";
}

SoapClient LoopbackClient() {
    return SoapClient(BoundTestInterface(), [](const std::string& action, const std::string& request) {
        // Faults come back with status 200 or 500 and must reach the client's reader, so only
        // other statuses count as transport errors.
        SoapResponse r = HandleSoapRequest({"\"" + action + "\"", "/soap/ITestService", request});
        if (r.status != 200 && r.status != 500) throw std::runtime_error("status " + std::to_string(r.status));
        return r.body;
    });
}
