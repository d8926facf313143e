// Shared by the WSDL layer's tests: the target namespace and SOAP address they
// write documents for, of the tests' own interface.
#pragma once

#include "soap_test_contract.h"
#include "wsdl_lookup.h"

inline constexpr const char* kTargetNs = "http://www.layertest.example";
inline constexpr const char* kSoapAddress = "http://127.0.0.1:8080/layer.dll/soap/ITestService";
