// The envelopes of ITollmereService's operations as the contract registers them:
// the operation and parameter names in order, the interface namespace, and each
// record's element, namespace and fields in wire order.
#include "soap_client.h"
#include "soap_server.h"
#include "soap_xml.h"
#include "tollmere_contract.h"

#include <gtest/gtest.h>

using namespace platform::soap;
using namespace tollmere::contract;

namespace {

// A local record with the same three fields, registered in place of the service's TRecordResponse.
class TRecordResponse : public TRemotable {
public:
    bool Success = false;
    int32_t PrimaryKeyValue = -1;
    std::string ErrorMessage;
};

// Answers GetAllAdministrators with `ASessionID` administrators, so the answer's
// shape can be read.
struct Administrators {};

// Registers the contract once per process, then binds a handler for GetAllAdministrators only.
// That gives the answer test a real response to read.
const InterfaceInfo& Contract() {
    static const InterfaceInfo& info = [] {
        const InterfaceInfo& i = RegisterTollmereContract<TRecordResponse>(TollmereEnd::Service);
        BindService<Administrators>(kTollmereInterfaceName).On("GetAllAdministrators", [](Administrators&, SoapCall& c) {
            auto list = std::make_unique<TTollmereUserRecords>();
            // ASessionID is read as a count: "2" gives NumRecords 2 and two default records. Text
            // that is not a number makes std::stoi throw.
            list->NumRecords = std::stoi(c.String("ASessionID"));
            for (int n = 0; n < list->NumRecords; ++n)
                list->TollmereUserRecordArray.push_back(std::make_unique<TTollmereUserRecord>());
            c.SetResult(std::move(list));
        });
        return i;
    }();
    return info;
}

// Keeps element nodes only, so positions count elements and not text or whitespace.
std::vector<pugi::xml_node> Elements(pugi::xml_node parent) {
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node c : parent.children())
        if (c.type() == pugi::node_element) out.push_back(c);
    return out;
}

// Local names drop the prefix, so the checks hold whatever prefix the writer chose.
std::vector<std::string> Names(pugi::xml_node parent) {
    std::vector<std::string> names;
    for (pugi::xml_node e : Elements(parent)) names.emplace_back(LocalName(e.name()));
    return names;
}

// TTollmereUserRecord's fields in wire order, shared by both tests.
const std::vector<std::string> kUserFields = {"TollmereUserID", "IsAdministrator", "TollmereUserName", "PasswordHash",
                                              "Password", "PrimaryEMail", "Deleted"};

TEST(ContractWire, GetTollmereUserRecordRequestNamesItsParametersAndRecordInOrder) {
    const InterfaceInfo& i = Contract();
    TTollmereUserRecord u;
    pugi::xml_document doc;
    // 5 is ATollmereUserID, "S" the session, and the InOut value the var record.
    ASSERT_TRUE(doc.load_string(WriteRequest(i, i.Operation("GetTollmereUserRecord"), {5, "S", SoapValue::InOut(&u)}).c_str()));
    // The Body's elements: the operation first, then the record as a second element beside it, not
    // inside it.
    auto top = Elements(doc.document_element().first_child());
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(LocalName(top[0].name()), "GetTollmereUserRecord");
    EXPECT_EQ(NamespaceOf(top[0]), "urn:TollmereService-ITollmereService");
    EXPECT_EQ(Names(top[0]), (std::vector<std::string>{"ATollmereUserID", "ASessionID", "ATollmereUserRecord"}));
    EXPECT_EQ(LocalName(top[1].name()), "TTollmereUserRecord");
    EXPECT_EQ(NamespaceOf(top[1]), "urn:TollmereService");
    EXPECT_EQ(Names(top[1]), kUserFields);
    // The SOAPAction is the interface namespace, "#", then the operation name.
    EXPECT_EQ(i.SoapAction("GetTollmereUserRecord"), "urn:TollmereService-ITollmereService#GetTollmereUserRecord");
}

TEST(ContractWire, GetAllAdministratorsAnswerCarriesTheListAndItsRecords) {
    Contract();
    // SOAPAction (quoted), path and envelope. ASessionID 2 makes the bound handler answer with two
    // records.
    SoapResponse r = HandleSoapRequest(
        {"\"urn:TollmereService-ITollmereService#GetAllAdministrators\"", "/soap/ITollmereService",
         "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
         "<NS1:GetAllAdministrators xmlns:NS1=\"urn:TollmereService-ITollmereService\">"
         "<ASessionID>2</ASessionID></NS1:GetAllAdministrators></SOAP-ENV:Body></SOAP-ENV:Envelope>"});
    ASSERT_EQ(r.status, 200) << r.body;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(r.body.c_str()));
    pugi::xml_node response = Elements(doc.document_element().first_child()).at(0);
    EXPECT_EQ(LocalName(response.name()), "GetAllAdministratorsResponse");
    EXPECT_EQ(NamespaceOf(response), "urn:TollmereService-ITollmereService");
    auto children = Elements(response);
    // Four children are expected: the first is left unchecked, the list is second, and its two
    // records follow as siblings.
    ASSERT_EQ(children.size(), 4u);
    EXPECT_EQ(LocalName(children[1].name()), "TTollmereUserRecords");
    EXPECT_EQ(NamespaceOf(children[1]), "urn:TollmereService");
    EXPECT_EQ(Names(children[1]), (std::vector<std::string>{"Success", "ErrorMessage", "NumRecords", "TollmereUserRecordArray"}));
    pugi::xml_node array = Elements(children[1]).at(3);
    // arrayType's local name carries the element type and the count, 2 here, matching NumRecords.
    EXPECT_EQ(LocalName(FindAttribute(array, kEncodingNs, "arrayType").value()), "TTollmereUserRecord[2]");
    for (pugi::xml_node user : {children[2], children[3]}) {
        EXPECT_EQ(LocalName(user.name()), "TTollmereUserRecord");
        EXPECT_EQ(Names(user), kUserFields);
    }
}

}  // namespace
