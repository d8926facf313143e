// The contract's table of operations, as both ends register it, and the check each
// end runs at start: a misspelt, repeated or missing name stops it with a message
// that says which end and which operation.
#include "tollmere_contract.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace tollmere::contract;

namespace {

// "Name(param: type, ...): result", with "var" before a parameter sent back.
std::string Signature(const TollmereOperation& op) {
    // Starting the text with "(" lets the loop find the first parameter by the last character, so
    // ", " goes only between parameters.
    std::string text = std::string(op.name) + "(";
    for (const TollmereParam& p : op.Params()) {
        if (text.back() != '(') text += ", ";
        text += (p.sentBack ? "var " : "") + std::string(p.name) + ": " + std::string(p.type);
    }
    text += ")";
    // An empty result marks a procedure such as TerminateSession, which gets no ": type".
    // PingService gives "PingService(): boolean".
    if (!op.result.empty()) text += ": " + std::string(op.result);
    return text;
}

// Whole signatures are compared in table order. A renamed parameter, a changed type, a lost "var"
// or two swapped operations each fail here.
TEST(ContractTable, DeclaresTheTwelveOperationsInWireOrder) {
    std::vector<std::string> signatures;
    for (const TollmereOperation& op : kTollmereOperations) signatures.push_back(Signature(op));
    EXPECT_EQ(signatures,
              (std::vector<std::string>{
                  "TestDatabaseConfig(ASessionID: string): TDatabaseConfig",
                  "SetDatabaseConfig(NewConnectionString: string, NewDataSourceType: TTollmereDataSourceType, "
                  "ASessionID: string): TDatabaseConfig",
                  "AnAdminExists(): boolean",
                  "GetAllAdministrators(ASessionID: string): TTollmereUserRecords",
                  "GetSessionIDLogIn(ATollmereUserName: string, APassword: string): TLogInResult",
                  "TerminateSession(ASessionID: string)",
                  "RenewSession(ASessionID: string): boolean",
                  "AddTollmereUserRecord(ATollmereUserRecord: TTollmereUserRecord, ASessionID: string): "
                  "TRecordResponse",
                  "EditTollmereUserRecord(ATollmereUserRecord: TTollmereUserRecord, ASessionID: string): "
                  "TRecordResponse",
                  "DeleteTollmereUserRecord(ATollmereUserRecord: TTollmereUserRecord, ASessionID: string): "
                  "TRecordResponse",
                  "GetTollmereUserRecord(ATollmereUserID: int, ASessionID: string, "
                  "var ATollmereUserRecord: TTollmereUserRecord): TRecordResponse",
                  "PingService(): boolean",
              }));
}

// The table's names in wire order: the list a correct end would hand to the check.
std::vector<std::string_view> ContractNames() {
    std::vector<std::string_view> names;
    for (const TollmereOperation& op : kTollmereOperations) names.push_back(op.name);
    return names;
}

// what labels the case in failures, spoil alters a fresh copy of the names, and message is the
// exact text the check must throw.
struct NameCase {
    const char* what;
    std::function<void(std::vector<std::string_view>&)> spoil;
    std::string message;
};

// Indexes follow wire order: 11 is PingService, 0 TestDatabaseConfig, 9 DeleteTollmereUserRecord
// (overwritten so Edit appears twice) and 5 TerminateSession. The second case shows names match
// with letter case.
const NameCase kNameCases[] = {
    {"misspelt", [](auto& n) { n[11] = "PingServce"; },
     "THTTPRIO names the operation \"PingServce\", which ITollmereService does not declare"},
    {"other letter case", [](auto& n) { n[0] = "testDatabaseConfig"; },
     "THTTPRIO names the operation \"testDatabaseConfig\", which ITollmereService does not declare"},
    {"named twice", [](auto& n) { n[9] = "EditTollmereUserRecord"; },
     "THTTPRIO names the operation EditTollmereUserRecord twice"},
    {"left out", [](auto& n) { n.erase(n.begin() + 5); },
     "THTTPRIO leaves out the operation TerminateSession of ITollmereService"},
};

TEST(ContractNames, ABadNameFailsWithAMessageThatNamesIt) {
    for (const NameCase& c : kNameCases) {
        // Each case spoils a fresh list, so one case's change never reaches the next.
        std::vector<std::string_view> names = ContractNames();
        c.spoil(names);
        try {
            CheckTollmereOperationNames(names, "THTTPRIO");
            // Reached only when the check accepted the spoilt names.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const std::logic_error& e) {
            EXPECT_EQ(e.what(), c.message) << c.what;
        }
    }
    // The unspoilt list must pass, so the check is not simply rejecting everything.
    EXPECT_NO_THROW(CheckTollmereOperationNames(ContractNames(), "THTTPRIO"));
}

}  // namespace
