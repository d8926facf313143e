// The tests' own ITestService bound to a small implementation that answers from
// what it was given, and helpers to post raw messages to it.
#pragma once

#include "soap_client.h"
#include "soap_server.h"
#include "soap_test_contract.h"

#include <optional>
#include <string>

// Registers ITestService and binds the test implementation, once.
const platform::soap::InterfaceInfo& BoundTestInterface();

// Service objects alive now and made so far.
int LiveServiceObjects();
int ServiceObjectsMade();

// The SOAPAction of ITestService's `operation`, quoted.
std::string Action(const std::string& operation);
// A request envelope around `bodyContent`, with the usual prefixes declared.
std::string Envelope(const std::string& bodyContent);
platform::soap::SoapResponse Post(const std::string& body, std::optional<std::string> action = std::nullopt,
                                  const std::string& path = "/soap/ITestService");
// The text of the first element named `name` (qualified name as written), or "<none>".
std::string FirstText(const std::string& xml, const std::string& name);
// A client whose transport calls HandleSoapRequest directly.
platform::soap::SoapClient LoopbackClient();
