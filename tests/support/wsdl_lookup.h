// Reading a WSDL document in tests: its namespaces, namespace-aware look-ups of
// elements and of the qualified names its attributes hold, and what its
// sections declare, in the order they declare it.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <pugixml.hpp>

inline constexpr const char* kWsdlNs = "http://schemas.xmlsoap.org/wsdl/";
inline constexpr const char* kWsdlSoapNs = "http://schemas.xmlsoap.org/wsdl/soap/";
inline constexpr const char* kSchemaNs = "http://www.w3.org/2001/XMLSchema";
inline constexpr const char* kSoapEncodingNs = "http://schemas.xmlsoap.org/soap/encoding/";

// Fails the current test when `text` is not well-formed.
void Parse(pugi::xml_document& doc, const std::string& text);
// Child elements of `parent` with this namespace and local name, in order.
std::vector<pugi::xml_node> Children(pugi::xml_node parent, const char* ns, const char* local);
pugi::xml_node Child(pugi::xml_node parent, const char* ns, const char* local);
// The element's "{namespace}local" name, and the same for a qualified name held in an attribute.
std::string Expanded(pugi::xml_node element);
std::string ExpandedValue(pugi::xml_node element, const char* attribute);

// Names with their "{namespace}type": a message's parts or a record's fields.
using Parts = std::vector<std::pair<std::string, std::string>>;

// One operation of a portType: its name and its messages' parts.
struct PortOperation {
    std::string name;
    Parts request;
    Parts response;
    bool operator==(const PortOperation&) const = default;
};

// A parsed WSDL document written for the target namespace `targetNs`.
class WsdlReader {
public:
    WsdlReader(const std::string& text, std::string targetNs);

    pugi::xml_node Definitions() const { return doc_.document_element(); }
    // The wsdl element `local` under the definitions whose name is `name`, or null.
    pugi::xml_node Named(const char* local, const std::string& name) const;
    // The operations of the portType `name`, in order.
    std::vector<PortOperation> PortType(const std::string& name) const;
    // The fields of each record of the schema, by the record's name.
    std::map<std::string, Parts> Records() const;
    // "{ns}type[]" of the array type `name`, as its wsdl:arrayType attribute says.
    std::string ArrayItems(const std::string& name) const;
    // The values of the enumeration `name`, in order.
    std::vector<std::string> EnumValues(const std::string& name) const;
    pugi::xml_node Schema() const;

private:
    Parts PartsOf(const std::string& messageQName) const;
    pugi::xml_node SchemaType(const char* kind, const std::string& name) const;

    pugi::xml_document doc_;
    std::string targetNs_;
};
