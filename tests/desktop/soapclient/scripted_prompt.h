// A credentials prompt that answers from a script and records what it was asked.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "credentials_prompt.h"

class ScriptedPrompt : public varnholt::admin::ICredentialsPrompt {
public:
    struct Asked {
        Kind kind;
        std::string realmOrUrl, user, password;  // as handed in
    };

    // Each entry is one answer: user and password, or nullopt to cancel.
    // Cancels once the script is used up.
    std::vector<std::optional<std::pair<std::string, std::string>>> script;
    std::vector<Asked> asked;

    bool Ask(Kind kind, const std::string& realmOrUrl, std::string& user,
             std::string& password) override {
        asked.push_back({kind, realmOrUrl, user, password});
        if (asked.size() > script.size() || !script[asked.size() - 1]) return false;
        user = script[asked.size() - 1]->first;
        password = script[asked.size() - 1]->second;
        return true;
    }
};
