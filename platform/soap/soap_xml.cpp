/*
 * Resolves namespace prefixes by hand on pugixml nodes. A prefix is looked up as an xmlns
 * attribute on the node, then on each ancestor element. The prefix xml is bound to its fixed
 * namespace, and an unbound prefix gives an empty string. FindAttribute and IsNil build on this
 * look-up to match attributes by namespace rather than by written prefix.
 */
#include "soap_xml.h"

#include <cstring>

using namespace platform::sysutils;

namespace platform::soap {

std::string_view LocalName(std::string_view qname) {
    size_t colon = qname.find(':');
    // Everything after the first colon: "soap:Body" gives "Body", and "Body" stays whole.
    return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

static std::string_view PrefixOf(std::string_view qname) {
    size_t colon = qname.find(':');
    return colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
}

static std::string LookUpPrefix(pugi::xml_node node, std::string_view prefix) {
    if (prefix == "xml") return "http://www.w3.org/XML/1998/namespace";
    // An empty prefix looks up the default namespace declared by a bare xmlns attribute.
    std::string attr = prefix.empty() ? "xmlns" : "xmlns:" + std::string(prefix);
    for (pugi::xml_node n = node; n; n = n.parent()) {
        if (n.type() != pugi::node_element) continue;
        pugi::xml_attribute a = n.attribute(attr.c_str());
        if (a) return a.value();
    }
    return "";
}

std::string NamespaceOfName(pugi::xml_node node, std::string_view qname) {
    return LookUpPrefix(node, PrefixOf(qname));
}

std::string NamespaceOf(pugi::xml_node element) {
    return LookUpPrefix(element, PrefixOf(element.name()));
}

pugi::xml_attribute FindAttribute(pugi::xml_node element, std::string_view ns, std::string_view local) {
    for (pugi::xml_attribute a : element.attributes()) {
        std::string_view name = a.name();
        if (LocalName(name) != local) continue;
        std::string_view prefix = PrefixOf(name);
        // Namespace declarations themselves are never returned.
        if (prefix == "xmlns" || name == "xmlns") continue;
        // With ns empty, only an unprefixed attribute matches; otherwise the prefix must resolve
        // to ns at this element. So "i:nil", with xmlns:i bound to kXsiNs, is found for (kXsiNs,
        // "nil").
        if (ns.empty() ? prefix.empty() : (!prefix.empty() && LookUpPrefix(element, prefix) == ns)) return a;
    }
    return {};
}

bool IsNil(pugi::xml_node element) {
    // Each of the three XSI namespaces is tried with both nil and null. A value of "true" under
    // SameText, or exactly "1", counts as nil.
    for (const char* ns : {kXsiNs, kXsi2000Ns, kXsi1999Ns}) {
        for (const char* local : {"nil", "null"}) {
            pugi::xml_attribute a = FindAttribute(element, ns, local);
            if (a && (SameText(a.value(), "true") || std::strcmp(a.value(), "1") == 0)) return true;
        }
    }
    return false;
}

std::string TextOf(pugi::xml_node element) {
    std::string text;
    for (pugi::xml_node c : element.children())
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) text += c.value();
    return text;
}

}  // namespace platform::soap
