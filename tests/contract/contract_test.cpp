// The operation names each end binds are checked against the contract when it
// registers: a misspelt, repeated or missing name stops it with a message that says
// which end and which operation.
#include "tollmere_contract.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace tollmere::contract;

namespace {

std::vector<std::string_view> ContractNames() {
    std::vector<std::string_view> names;
    for (const TollmereOperation& op : kTollmereOperations) names.push_back(op.name);
    return names;
}

struct NameCase {
    const char* what;
    std::function<void(std::vector<std::string_view>&)> spoil;
    std::string message;
};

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
        std::vector<std::string_view> names = ContractNames();
        c.spoil(names);
        try {
            CheckTollmereOperationNames(names, "THTTPRIO");
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const std::logic_error& e) {
            EXPECT_EQ(e.what(), c.message) << c.what;
        }
    }
    EXPECT_NO_THROW(CheckTollmereOperationNames(ContractNames(), "THTTPRIO"));
}

}  // namespace
