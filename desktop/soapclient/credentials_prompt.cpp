/*
 * Keeps the default prompt as one unowned global pointer; null, its starting value, means no
 * asking.
 */
#include "credentials_prompt.h"

namespace varnholt::admin {

namespace {
ICredentialsPrompt* defaultPrompt = nullptr;
}

void SetDefaultCredentialsPrompt(ICredentialsPrompt* prompt) { defaultPrompt = prompt; }

ICredentialsPrompt* DefaultCredentialsPrompt() { return defaultPrompt; }

}  // namespace varnholt::admin
