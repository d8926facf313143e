/*
 * Provides helpers for the WSDL tests. Parse loads a document and reports failures with the text.
 * Children and Child find elements by resolved namespace and local name, whatever prefix they
 * carry. Expanded and ExpandedValue write element names and attribute qualified names in
 * "{namespace}local" form. The interface description is registered on first use and the same one
 * is returned afterwards.
 */
#include "wsdl_fixture.h"

#include <gtest/gtest.h>

#include "soap_xml.h"
#include "tollmere_contract.h"

using namespace platform::soap;
using namespace tollmere::contract;

namespace {

class TRecordResponse : public TRemotable {
public:
    bool Success = false;
    int32_t PrimaryKeyValue = -1;
    std::string ErrorMessage;
};

}  // namespace

const InterfaceInfo& TollmereInterface() {
    // The function-local static makes registration run only on the first call, with
    // TRecordResponse as the record type.
    static const InterfaceInfo& info = RegisterTollmereContract<TRecordResponse>(TollmereEnd::Service);
    return info;
}

void Parse(pugi::xml_document& doc, const std::string& text) {
    pugi::xml_parse_result result = doc.load_string(text.c_str());
    // A fatal assertion here returns only from this helper. The caller goes on with an empty
    // document, but the failure and the full text are reported.
    ASSERT_TRUE(result) << result.description() << "\n" << text;
}

std::vector<pugi::xml_node> Children(pugi::xml_node parent, const char* ns, const char* local) {
    std::vector<pugi::xml_node> out;
    // Only element children count, and they are matched by resolved namespace, so prefixed and
    // default-namespace forms both match.
    for (pugi::xml_node child : parent.children())
        if (child.type() == pugi::node_element && LocalName(child.name()) == local && NamespaceOf(child) == ns)
            out.push_back(child);
    return out;
}

pugi::xml_node Child(pugi::xml_node parent, const char* ns, const char* local) {
    auto all = Children(parent, ns, local);
    // When nothing matches an empty node is returned, which tests as false.
    return all.empty() ? pugi::xml_node() : all.front();
}

std::string Expanded(pugi::xml_node element) {
    return "{" + NamespaceOf(element) + "}" + std::string(LocalName(element.name()));
}

std::string ExpandedValue(pugi::xml_node element, const char* attribute) {
    std::string qname = element.attribute(attribute).value();
    // Attribute values such as a binding's type are qualified names, so their prefix is resolved
    // in the element's scope rather than taken from the element's own name.
    return "{" + NamespaceOfName(element, qname) + "}" + std::string(LocalName(qname));
}
