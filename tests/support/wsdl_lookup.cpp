/*
 * Reads a generated WSDL document with pugixml for tests. It matches elements by namespace and
 * local name rather than by prefix, and reports problems as gtest failures instead of throwing.
 * The free helpers find children and write qualified names as {namespace}local. WsdlReader parses
 * the text once, then looks up messages, port types, and the one schema's records, arrays and
 * enumerations.
 */
#include "wsdl_lookup.h"

#include <gtest/gtest.h>

#include "soap_xml.h"

using namespace platform::soap;

void Parse(pugi::xml_document& doc, const std::string& text) {
    pugi::xml_parse_result result = doc.load_string(text.c_str());
    // ASSERT_TRUE only returns from this void function, so the caller carries on with whatever the
    // document holds.
    ASSERT_TRUE(result) << result.description() << "\n" << text;
}

std::vector<pugi::xml_node> Children(pugi::xml_node parent, const char* ns, const char* local) {
    std::vector<pugi::xml_node> out;
    // Only element children count, and a child matches when both its local name and the namespace
    // of its prefix equal the arguments.
    for (pugi::xml_node child : parent.children())
        if (child.type() == pugi::node_element && LocalName(child.name()) == local && NamespaceOf(child) == ns)
            out.push_back(child);
    return out;
}

pugi::xml_node Child(pugi::xml_node parent, const char* ns, const char* local) {
    auto all = Children(parent, ns, local);
    // Returns an empty node when nothing matches. pugixml's empty node answers further lookups
    // with empty results, so nested Child calls need no checks.
    return all.empty() ? pugi::xml_node() : all.front();
}

std::string Expanded(pugi::xml_node element) {
    return "{" + NamespaceOf(element) + "}" + std::string(LocalName(element.name()));
}

std::string ExpandedValue(pugi::xml_node element, const char* attribute) {
    std::string qname = element.attribute(attribute).value();
    // The attribute's value is itself a qualified name, such as type="tns:TItem". Its prefix is
    // resolved from the element, not from the attribute's own name.
    return "{" + NamespaceOfName(element, qname) + "}" + std::string(LocalName(qname));
}

WsdlReader::WsdlReader(const std::string& text, std::string targetNs) : targetNs_(std::move(targetNs)) {
    Parse(doc_, text);
}

pugi::xml_node WsdlReader::Named(const char* local, const std::string& name) const {
    for (pugi::xml_node n : Children(Definitions(), kWsdlNs, local))
        if (name == n.attribute("name").value()) return n;
    return {};
}

Parts WsdlReader::PartsOf(const std::string& messageQName) const {
    std::string prefix = "{" + targetNs_ + "}";
    // The message must lie in the target namespace. rfind at position 0 tests the prefix, and the
    // rest of the string is the message's name attribute.
    EXPECT_EQ(messageQName.rfind(prefix, 0), 0u) << messageQName;
    pugi::xml_node message = Named("message", messageQName.substr(prefix.size()));
    EXPECT_TRUE(message) << messageQName;
    Parts parts;
    for (pugi::xml_node part : Children(message, kWsdlNs, "part"))
        parts.emplace_back(part.attribute("name").value(), ExpandedValue(part, "type"));
    return parts;
}

std::vector<PortOperation> WsdlReader::PortType(const std::string& name) const {
    std::vector<PortOperation> operations;
    for (pugi::xml_node op : Children(Named("portType", name), kWsdlNs, "operation"))
        operations.push_back({op.attribute("name").value(),
                              PartsOf(ExpandedValue(Child(op, kWsdlNs, "input"), "message")),
                              PartsOf(ExpandedValue(Child(op, kWsdlNs, "output"), "message"))});
    return operations;
}

pugi::xml_node WsdlReader::Schema() const {
    auto schemas = Children(Child(Definitions(), kWsdlNs, "types"), kSchemaNs, "schema");
    // Exactly one schema under types is expected; with more, a failure is recorded and the first
    // is used.
    EXPECT_EQ(schemas.size(), 1u);
    return schemas.empty() ? pugi::xml_node() : schemas[0];
}

pugi::xml_node WsdlReader::SchemaType(const char* kind, const std::string& name) const {
    for (pugi::xml_node type : Children(Schema(), kSchemaNs, kind))
        if (name == type.attribute("name").value()) return type;
    ADD_FAILURE() << "the schema declares no " << kind << " " << name;
    return {};
}

std::map<std::string, Parts> WsdlReader::Records() const {
    std::map<std::string, Parts> records;
    for (pugi::xml_node type : Children(Schema(), kSchemaNs, "complexType")) {
        pugi::xml_node sequence = Child(type, kSchemaNs, "sequence");
        // Complex types without a direct sequence, such as the arrays' complexContent
        // restrictions, are left out.
        if (!sequence) continue;
        Parts fields;
        for (pugi::xml_node element : Children(sequence, kSchemaNs, "element"))
            fields.emplace_back(element.attribute("name").value(), ExpandedValue(element, "type"));
        records[type.attribute("name").value()] = std::move(fields);
    }
    return records;
}

std::string WsdlReader::ArrayItems(const std::string& name) const {
    pugi::xml_node restriction =
        Child(Child(SchemaType("complexType", name), kSchemaNs, "complexContent"), kSchemaNs, "restriction");
    EXPECT_EQ(ExpandedValue(restriction, "base"), std::string("{") + kSoapEncodingNs + "}Array");
    pugi::xml_node attribute = Child(restriction, kSchemaNs, "attribute");
    EXPECT_EQ(ExpandedValue(attribute, "ref"), std::string("{") + kSoapEncodingNs + "}arrayType");
    // The arrayType attribute is found by its local name plus the namespace of its prefix, which
    // must be the WSDL namespace. Its value is then expanded like any other qualified name.
    for (pugi::xml_attribute a : attribute.attributes())
        if (LocalName(a.name()) == "arrayType" && NamespaceOfName(attribute, a.name()) == kWsdlNs)
            return ExpandedValue(attribute, a.name());
    return "<none>";
}

std::vector<std::string> WsdlReader::EnumValues(const std::string& name) const {
    pugi::xml_node restriction = Child(SchemaType("simpleType", name), kSchemaNs, "restriction");
    // Enumerations must restrict the schema's string type, and the values keep their document
    // order.
    EXPECT_EQ(ExpandedValue(restriction, "base"), std::string("{") + kSchemaNs + "}string");
    std::vector<std::string> values;
    for (pugi::xml_node e : Children(restriction, kSchemaNs, "enumeration")) values.push_back(e.attribute("value").value());
    return values;
}
