/*
 * Checks how TServerVariables stores and finds values: names given to Add are kept as given, while
 * AddHeader turns a header name into an HTTP_ name in upper case with dashes as underscores and
 * joins repeated headers with ", ". Lookups match only the exact stored name.
 */
#include "server_variables.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform::isapihost;

namespace {

// Gives "<absent>" when Find fails, so a variable stored with an empty value still reads as "" and
// stays distinct from a missing one.
std::string Value(const TServerVariables& variables, std::string_view name) {
    std::string_view value;
    return variables.Find(name, value) ? std::string(value) : "<absent>";
}

}  // namespace

TEST(ServerVariables, HeadersBecomeVariablesAndRepeatsAreJoined) {
    TServerVariables variables;
    variables.Add("REQUEST_METHOD", "POST");
    variables.AddHeader("SOAPAction", "\"urn:x#Ping\"");
    variables.AddHeader("X-Forwarded-For", "10.0.0.1");
    variables.AddHeader("Content-Length", "");
    variables.AddHeader("x-forwarded-for", "10.0.0.2");
    variables.Add("QUERY_STRING", "");
    // A 300-character name checks that long header names are kept whole, not cut.
    std::string longHeader(300, 'a');
    variables.AddHeader(longHeader, "long");

    struct Case {
        std::string name;
        const char* value;
    } cases[] = {
        {"REQUEST_METHOD", "POST"},
        {"HTTP_SOAPACTION", "\"urn:x#Ping\""},
        {"HTTP_X_FORWARDED_FOR", "10.0.0.1, 10.0.0.2"},
        {"HTTP_CONTENT_LENGTH", ""},
        {"QUERY_STRING", ""},
        {"HTTP_" + std::string(300, 'A'), "long"},
        {"HTTP_X-FORWARDED-FOR", "<absent>"},
        {"request_method", "<absent>"},
        {"REQUEST", "<absent>"},
        {"", "<absent>"},
    };
    for (const auto& c : cases) EXPECT_EQ(Value(variables, c.name), c.value) << c.name;
}
