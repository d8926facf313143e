// Namespace constants of SOAP 1.1 messages and the namespace-aware look-ups that
// pugixml leaves to its users (it keeps prefixes as written).
#pragma once

#include "ascii_case.h"
#include "soap_fault.h"

#include <pugixml.hpp>

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform::soap {

inline constexpr const char* kEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr const char* kEncodingNs = "http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr const char* kXsdNs = "http://www.w3.org/2001/XMLSchema";
inline constexpr const char* kXsiNs = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr const char* kXsi1999Ns = "http://www.w3.org/1999/XMLSchema-instance";
inline constexpr const char* kXsi2000Ns = "http://www.w3.org/2000/10/XMLSchema-instance";

std::string_view LocalName(std::string_view qname);
// The namespace bound to the prefix of `qname` in scope at `node` ("" when unbound).
std::string NamespaceOfName(pugi::xml_node node, std::string_view qname);
// The element's own namespace.
std::string NamespaceOf(pugi::xml_node element);
// The attribute with this local name in namespace `ns` ("" means no prefix), or null.
pugi::xml_attribute FindAttribute(pugi::xml_node element, std::string_view ns, std::string_view local);
// True when xsi:nil (or the 1999 xsi:null) says the element holds no value.
bool IsNil(pugi::xml_node element);
// The concatenated character data directly inside the element.
std::string TextOf(pugi::xml_node element);

}  // namespace platform::soap
