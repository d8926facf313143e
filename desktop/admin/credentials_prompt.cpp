/*
 * Holds one process-wide prompt pointer, null until SetDefaultCredentialsPrompt stores one;
 * nothing here deletes it.
 */
#include "credentials_prompt.h"

namespace {
ICredentialsPrompt* defaultPrompt = nullptr;
}

void SetDefaultCredentialsPrompt(ICredentialsPrompt* prompt) { defaultPrompt = prompt; }

ICredentialsPrompt* DefaultCredentialsPrompt() { return defaultPrompt; }
