// Shared by the WSDL tests: the contract's interface with this test's own answer
// record, and namespace-aware look-ups in a parsed WSDL document.
#pragma once

#include <string>
#include <vector>

#include <pugixml.hpp>

#include "invokable_registry.h"

inline constexpr const char* kWsdlNs = "http://schemas.xmlsoap.org/wsdl/";
inline constexpr const char* kWsdlSoapNs = "http://schemas.xmlsoap.org/wsdl/soap/";
inline constexpr const char* kSchemaNs = "http://www.w3.org/2001/XMLSchema";
inline constexpr const char* kSoapEncodingNs = "http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr const char* kTypeNs = "urn:TollmereService";
inline constexpr const char* kTargetNs = "http://www.wardenfell.example";
inline constexpr const char* kSoapAddress = "http://127.0.0.1:8080/tollmere.dll/soap/ITollmereService";

// The contract's ITollmereService, registered once, with the answer record the
// contract leaves to each side declared by this test as the service declares it.
const platform::soap::InterfaceInfo& TollmereInterface();

// Fails the current test when `text` is not well-formed.
void Parse(pugi::xml_document& doc, const std::string& text);
// Child elements of `parent` with this namespace and local name, in order.
std::vector<pugi::xml_node> Children(pugi::xml_node parent, const char* ns, const char* local);
pugi::xml_node Child(pugi::xml_node parent, const char* ns, const char* local);
// The element's "{namespace}local" name, and the same for a qualified name held in an attribute.
std::string Expanded(pugi::xml_node element);
std::string ExpandedValue(pugi::xml_node element, const char* attribute);
