// Asks the operator for credentials when a server (401) or proxy (407) wants
// them; the desktop program shows a dialog, tests answer from a script.
#pragma once

#include <string>

namespace varnholt::admin {

class ICredentialsPrompt {
public:
    enum class Kind { Server, Proxy };

    virtual ~ICredentialsPrompt() = default;

    // realmOrUrl names what asks (its realm, else its address). user and
    // password come in with the values in use and go out with the new ones.
    // Returns false when the operator cancels.
    virtual bool Ask(Kind kind, const std::string& realmOrUrl, std::string& user,
                     std::string& password) = 0;
};

// The prompt every new THTTPReqResp starts with, like the platform's one
// system-wide dialog. Set once at program start; null (the default) = no asking.
void SetDefaultCredentialsPrompt(ICredentialsPrompt* prompt);
ICredentialsPrompt* DefaultCredentialsPrompt();

}  // namespace varnholt::admin
