#include "soap_fixture.h"

#include <pugixml.hpp>

#include <stdexcept>

using namespace platform::soap;
using namespace tollmere::contract;

namespace {

std::atomic<int> liveServices = 0;
std::atomic<int> madeServices = 0;

// Answers from what it was given, so tests can see what the server decoded.
class TestService {
public:
    TestService() { ++liveServices; ++madeServices; }
    ~TestService() { --liveServices; }

    std::unique_ptr<TDatabaseConfig> SetDatabaseConfig(const std::string& conn, TTollmereDataSourceType type,
                                                       const std::string& sid) {
        auto r = std::make_unique<TDatabaseConfig>();
        r->Success = true;
        r->ConnectionString = conn;
        r->DBDataSourceType = type;
        r->ConfigFileExists = !sid.empty();
        r->ErrorMessage = "session=" + sid;
        return r;
    }
    std::unique_ptr<TTollmereUserRecords> GetAllAdministrators(const std::string& count) {
        auto r = std::make_unique<TTollmereUserRecords>();
        r->Success = true;
        r->NumRecords = std::stoi(count);
        for (int i = 1; i <= r->NumRecords; ++i) {
            auto u = std::make_unique<TTollmereUserRecord>();
            u->TollmereUserID = i;
            u->IsAdministrator = true;
            u->TollmereUserName = "admin" + std::to_string(i);
            r->TollmereUserRecordArray.push_back(std::move(u));
        }
        return r;
    }
    void TerminateSession(const std::string& sid) {
        if (sid == "fail") throw std::runtime_error("");
        if (sid == "boom") throw std::runtime_error("Database unavailable");
    }
};

void RegisterAll() {
    TypeRegistry& t = Types();
    InterfaceBuilder iface =
        Interfaces().Register(kTollmereInterfaceName, kTollmereInterfaceNamespace, kTollmereSoapActionPattern);
    RegisterTollmereTypes<TRecordResponse>();
    t.RegisterRecord<TNode>("TNode", kTypeNs).Field("Name", &TNode::Name).Field("Child", &TNode::Child);
    t.RegisterArray<TNode>("TNodeArray", kTypeNs);
    t.RegisterRecord<TNodeList>("TNodeList", kTypeNs).Field("Nodes", &TNodeList::Nodes);
    AddTollmereOperations(iface, TollmereEnd::Service);
    iface.Op<TNode>("EchoNode", {Param<TNode>("ANode")})
        .Op<int32_t>("CountNodes", {Param<TNode>("ANode")})
        .Op<TNodeList>("ListNodes", {Param<int32_t>("ACount")});

    BindService<TestService>("ITollmereService")
        .On("TestDatabaseConfig",
            [](TestService& s, SoapCall& c) {
                c.SetResult(s.SetDatabaseConfig("", zkdstAccess, c.String("ASessionID")));
            })
        .On("SetDatabaseConfig",
            [](TestService& s, SoapCall& c) {
                c.SetResult(s.SetDatabaseConfig(c.String("NewConnectionString"),
                                                c.Enum<TTollmereDataSourceType>("NewDataSourceType"),
                                                c.String("ASessionID")));
            })
        .On("AnAdminExists", [](TestService&, SoapCall& c) { c.SetResult(true); })
        .On("GetAllAdministrators",
            [](TestService& s, SoapCall& c) { c.SetResult(s.GetAllAdministrators(c.String("ASessionID"))); })
        .On("GetSessionIDLogIn",
            [](TestService&, SoapCall& c) {
                auto r = std::make_unique<TLogInResult>();
                r->SessionID = c.String("ATollmereUserName") + ":" + c.String("APassword");
                r->Success = true;
                r->TollmereUserID = 7;
                r->IsAdmin = true;
                c.SetResult(std::move(r));
            })
        .On("TerminateSession", [](TestService& s, SoapCall& c) { s.TerminateSession(c.String("ASessionID")); })
        .On("RenewSession", [](TestService&, SoapCall& c) { c.SetResult(c.String("ASessionID") == "live"); })
        .On("AddTollmereUserRecord",
            [](TestService&, SoapCall& c) {
                auto r = std::make_unique<TRecordResponse>();
                if (auto* u = c.Record<TTollmereUserRecord>("ATollmereUserRecord")) {
                    r->Success = true;
                    r->PrimaryKeyValue = u->TollmereUserID;
                    r->ErrorMessage = Describe(*u) + "/" + c.String("ASessionID");
                }
                c.SetResult(std::move(r));
            })
        .On("GetTollmereUserRecord",
            [](TestService&, SoapCall& c) {
                auto r = std::make_unique<TRecordResponse>();
                auto* u = c.Record<TTollmereUserRecord>("ATollmereUserRecord");
                if (u) {
                    int id = c.Int("ATollmereUserID");
                    u->TollmereUserID = id;
                    u->TollmereUserName = "user" + std::to_string(id);
                    u->PasswordHash = "0123456789ABCDEF";
                    u->PrimaryEMail = "u@example.org";
                    u->IsAdministrator = true;
                    r->Success = true;
                    r->PrimaryKeyValue = id;
                }
                c.SetResult(std::move(r));
            })
        .On("EchoNode",
            [](TestService&, SoapCall& c) {
                auto copy = std::make_unique<TNode>();
                TNode* to = copy.get();
                for (TNode* from = c.Record<TNode>("ANode"); from; from = from->Child.get()) {
                    to->Name = from->Name;
                    if (from->Child) to = (to->Child = std::make_unique<TNode>()).get();
                }
                c.SetResult(std::move(copy));
            })
        .On("CountNodes",
            [](TestService&, SoapCall& c) {
                int n = 0;
                for (TNode* node = c.Record<TNode>("ANode"); node; node = node->Child.get()) ++n;
                c.SetResult(n);
            })
        .On("ListNodes",
            [](TestService&, SoapCall& c) {
                auto list = std::make_unique<TNodeList>();
                for (int i = 1; i <= c.Int("ACount"); ++i) {
                    list->Nodes.push_back(std::make_unique<TNode>());
                    list->Nodes.back()->Name = "node" + std::to_string(i);
                }
                c.SetResult(std::move(list));
            })
        .On("PingService", [](TestService&, SoapCall& c) { c.SetResult(true); });
}

}  // namespace

const InterfaceInfo& TollmereInterface() {
    static const bool registered = (RegisterAll(), true);
    (void)registered;
    return *Interfaces().ByName("ITollmereService");
}

int LiveServiceObjects() { return liveServices; }
int ServiceObjectsMade() { return madeServices; }

std::string Describe(const TTollmereUserRecord& r) {
    return std::to_string(r.TollmereUserID) + "|" + (r.IsAdministrator ? "1" : "0") + "|" + r.TollmereUserName + "|" +
           r.PasswordHash + "|" + r.Password + "|" + r.PrimaryEMail + "|" + (r.Deleted ? "1" : "0");
}

std::string Envelope(const std::string& bodyContent) {
    return "<?xml version=\"1.0\"?>"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
           " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
           " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
           " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\""
           " xmlns:NS1=\"urn:TollmereService-ITollmereService\" xmlns:NS2=\"urn:TollmereService\">"
           "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">" +
           bodyContent + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

SoapResponse Post(const std::string& body, std::optional<std::string> action, const std::string& path) {
    TollmereInterface();
    return HandleSoapRequest({std::move(action), path, body});
}

std::string FirstText(const std::string& xml, const std::string& name) {
    pugi::xml_document doc;
    if (!doc.load_string(xml.c_str())) return "<not xml>";
    pugi::xml_node n = doc.find_node([&](pugi::xml_node e) { return name == e.name(); });
    return n ? n.text().get() : "<none>";
}

SoapClient LoopbackClient() {
    return SoapClient(TollmereInterface(), [](const std::string& action, const std::string& request) {
        SoapResponse r = HandleSoapRequest({"\"" + action + "\"", "/soap/ITollmereService", request});
        if (r.status != 200 && r.status != 500) throw std::runtime_error("status " + std::to_string(r.status));
        return r.body;
    });
}
