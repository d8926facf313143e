// The server variables of one request in one block of text, so handing a
// request to a module costs one allocation, not one per variable.
#pragma once

#include <string>
#include <string_view>

namespace platform::isapihost {

class TServerVariables {
public:
    // A variable the server sets once.
    void Add(std::string_view name, std::string_view value);
    // A request header as its variable: "HTTP_" and the name in capitals,
    // '-' written as '_'. A header sent again gets its new value joined to
    // the old by ", ".
    void AddHeader(std::string_view header, std::string_view value);
    // The value, or false for a name never added.
    bool Find(std::string_view name, std::string_view& value) const;

private:
    void Join(std::string_view name, std::string_view value);

    std::string block_;  // for each variable: the two lengths, the name, the value
};

}  // namespace platform::isapihost
