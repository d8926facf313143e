/*
 * Builds the WSDL 1.1 text for one SOAP interface. WriteWsdl walks each operation's parameter and
 * result types into a TypeSet, which lists every enum, record and array it reaches once, in the
 * order first met, descending into record fields. Writer's constructor then gives each type
 * namespace a prefix in that same order, so the declarations on the root cover the prefixes later
 * used in type references. Write emits the root, then the types, messages, portType, binding and
 * service sections in that order, and returns the document indented by two spaces as UTF-8.
 */
#include "wsdl_writer.h"

#include <map>
#include <set>
#include <sstream>
#include <vector>

#include <pugixml.hpp>

using namespace platform::soap;

namespace platform::wsdl {

namespace {

constexpr const char* kWsdlNs = "http://schemas.xmlsoap.org/wsdl/";
constexpr const char* kWsdlSoapNs = "http://schemas.xmlsoap.org/wsdl/soap/";
constexpr const char* kSoapEncNs = "http://schemas.xmlsoap.org/soap/encoding/";
constexpr const char* kSchemaNs = "http://www.w3.org/2001/XMLSchema";
constexpr const char* kHttpTransport = "http://schemas.xmlsoap.org/soap/http";

// The types an interface reaches, each once, in the order first met.
struct TypeSet {
    // Decides the order in which types are written within each schema.
    std::vector<const void*> order;
    // Stops duplicates, and stops the walk when a record reaches itself through its own fields.
    std::set<const void*> seen;
    // Records what each untyped pointer in `order` points to, so it can be cast back.
    std::map<const void*, SoapKind> kinds;

    // At this level only enum and record kinds are collected; every other kind adds nothing.
    void Add(const SoapType& type) {
        if (type.kind == SoapKind::Enum) AddEnum(type.enumType);
        if (type.kind == SoapKind::Record) AddRecord(type.recordType);
    }
    // True only the first time a non-null pointer is seen; callers descend only on true. Example:
    // record A with a field of type A marks A, then meets A again, gets false and stops.
    bool Mark(const void* type, SoapKind kind) {
        if (!type || !seen.insert(type).second) return false;
        order.push_back(type);
        kinds[type] = kind;
        return true;
    }
    void AddEnum(const EnumInfo* e) { Mark(e, SoapKind::Enum); }
    // Depth-first, so a record is listed before the types its fields reach.
    void AddRecord(const RecordInfo* r) {
        if (!Mark(r, SoapKind::Record)) return;
        for (const FieldInfo& f : r->fields) {
            if (f.kind == SoapKind::Enum) AddEnum(f.enumType);
            if (f.kind == SoapKind::Record) AddRecord(f.recordType);
            // An array is marked itself, then its element is walked, always as a record.
            if (f.kind == SoapKind::Array && Mark(f.arrayType, SoapKind::Array)) AddRecord(f.arrayType->element);
        }
    }
};

// Prefixes "ns1", "ns2", ... for the type namespaces, in the order first met.
class Prefixes {
public:
    // Hands out a prefix on the first request and reuses it afterwards. Since entries are never
    // removed, the map's size gives consecutive numbers: "urn:a" gets "ns1", "urn:b" gets "ns2",
    // and "urn:a" again gets "ns1".
    std::string For(const std::string& ns) {
        auto found = byNs_.find(ns);
        if (found != byNs_.end()) return found->second;
        std::string prefix = "ns" + std::to_string(byNs_.size() + 1);
        byNs_.emplace(ns, prefix);
        order_.push_back(ns);
        return prefix;
    }
    const std::vector<std::string>& Namespaces() const { return order_; }

private:
    // A lookup only; the map iterates sorted, so `order_` keeps the first-met order.
    std::map<std::string, std::string> byNs_;
    std::vector<std::string> order_;
};

// The kind must match the one stored for the pointer; any kind other than Enum or Array is cast as
// a RecordInfo.
const std::string& NsOf(const void* type, SoapKind kind) {
    if (kind == SoapKind::Enum) return static_cast<const EnumInfo*>(type)->ns;
    if (kind == SoapKind::Array) return static_cast<const ArrayInfo*>(type)->ns;
    return static_cast<const RecordInfo*>(type)->ns;
}

// Holds references to the interface and the type set, which must outlive it; each Writer appends
// to its own document, so Write is meant to run once.
class Writer {
public:
    Writer(const InterfaceInfo& iface, const TypeSet& types) : iface_(iface), types_(types) {
        // Types in "urn:x" then "urn:y" give ns1 and ns2, which are fixed here before any element
        // is written.
        for (const void* t : types_.order) prefixes_.For(NsOf(t, types_.kinds.at(t)));
    }

    std::string Write(const std::string& soapAddress, const std::string& targetNamespace) {
        pugi::xml_node decl = doc_.append_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "utf-8";
        defs_ = doc_.append_child("wsdl:definitions");
        defs_.append_attribute("xmlns:wsdl") = kWsdlNs;
        defs_.append_attribute("xmlns:soap") = kWsdlSoapNs;
        defs_.append_attribute("xmlns:soapenc") = kSoapEncNs;
        defs_.append_attribute("xmlns:xs") = kSchemaNs;
        defs_.append_attribute("xmlns:tns") = targetNamespace.c_str();
        // Only namespaces registered by now get an xmlns declaration on the root, which is why the
        // constructor registers every type namespace first.
        for (const std::string& ns : prefixes_.Namespaces())
            defs_.append_attribute(("xmlns:" + prefixes_.For(ns)).c_str()) = ns.c_str();
        defs_.append_attribute("name") = WsdlServiceName(iface_).c_str();
        defs_.append_attribute("targetNamespace") = targetNamespace.c_str();
        WriteTypes();
        WriteMessages();
        WritePortType();
        WriteBinding();
        WriteService(soapAddress);
        std::ostringstream out;
        // Serializes the tree with two-space indentation as UTF-8.
        doc_.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
        return out.str();
    }

private:
    // Built-in kinds map to XML Schema names; named kinds become "prefix:name"; None falls through
    // to xs:anyType.
    std::string TypeName(SoapKind kind, const void* type) {
        switch (kind) {
        case SoapKind::String: return "xs:string";
        case SoapKind::Int: return "xs:int";
        case SoapKind::Bool: return "xs:boolean";
        case SoapKind::Enum: return Qualified(static_cast<const EnumInfo*>(type)->ns, static_cast<const EnumInfo*>(type)->name);
        case SoapKind::Record: return Qualified(static_cast<const RecordInfo*>(type)->ns, static_cast<const RecordInfo*>(type)->name);
        case SoapKind::Array: return Qualified(static_cast<const ArrayInfo*>(type)->ns, static_cast<const ArrayInfo*>(type)->name);
        case SoapKind::None: break;
        }
        return "xs:anyType";
    }
    std::string TypeName(const SoapType& t) {
        // A SoapType carries only an enum or a record pointer, so every non-enum kind passes the
        // record pointer.
        return TypeName(t.kind, t.kind == SoapKind::Enum ? static_cast<const void*>(t.enumType) : t.recordType);
    }
    std::string TypeName(const FieldInfo& f) {
        if (f.kind == SoapKind::Enum) return TypeName(f.kind, f.enumType);
        if (f.kind == SoapKind::Array) return TypeName(f.kind, f.arrayType);
        return TypeName(f.kind, f.recordType);
    }
    // With "urn:x" registered as ns1, the name "Person" gives "ns1:Person".
    std::string Qualified(const std::string& ns, const std::string& name) { return prefixes_.For(ns) + ":" + name; }

    // One schema per type namespace, each type in the order first met.
    void WriteTypes() {
        // No wsdl:types element at all when the operations reach no named type.
        if (types_.order.empty()) return;
        pugi::xml_node types = defs_.append_child("wsdl:types");
        for (const std::string& ns : prefixes_.Namespaces()) {
            pugi::xml_node schema = types.append_child("xs:schema");
            schema.append_attribute("targetNamespace") = ns.c_str();
            // Every schema imports SOAP encoding and WSDL, which array types reference, and every
            // other type namespace, so that fields may name types held in other schemas.
            Import(schema, kSoapEncNs);
            Import(schema, kWsdlNs);
            for (const std::string& other : prefixes_.Namespaces())
                if (other != ns) Import(schema, other.c_str());
            // Filters the global order by namespace, so each schema keeps the first-met order.
            for (const void* t : types_.order) {
                SoapKind kind = types_.kinds.at(t);
                if (NsOf(t, kind) != ns) continue;
                if (kind == SoapKind::Enum) WriteEnum(schema, *static_cast<const EnumInfo*>(t));
                if (kind == SoapKind::Record) WriteRecord(schema, *static_cast<const RecordInfo*>(t));
                if (kind == SoapKind::Array) WriteArray(schema, *static_cast<const ArrayInfo*>(t));
            }
        }
    }
    static void Import(pugi::xml_node schema, const char* ns) {
        schema.append_child("xs:import").append_attribute("namespace") = ns;
    }
    void WriteEnum(pugi::xml_node schema, const EnumInfo& e) {
        pugi::xml_node type = schema.append_child("xs:simpleType");
        // A string restriction with one enumeration value per name.
        type.append_attribute("name") = e.name.c_str();
        pugi::xml_node restriction = type.append_child("xs:restriction");
        restriction.append_attribute("base") = "xs:string";
        for (const std::string& value : e.names)
            restriction.append_child("xs:enumeration").append_attribute("value") = value.c_str();
    }
    // An xs:sequence of elements in field order, each typed through TypeName.
    void WriteRecord(pugi::xml_node schema, const RecordInfo& r) {
        pugi::xml_node type = schema.append_child("xs:complexType");
        type.append_attribute("name") = r.name.c_str();
        pugi::xml_node sequence = type.append_child("xs:sequence");
        for (const FieldInfo& f : r.fields) {
            pugi::xml_node element = sequence.append_child("xs:element");
            element.append_attribute("name") = f.name.c_str();
            element.append_attribute("type") = TypeName(f).c_str();
        }
    }
    // A SOAP-encoded array: a restriction of soapenc:Array naming its element type.
    void WriteArray(pugi::xml_node schema, const ArrayInfo& a) {
        pugi::xml_node type = schema.append_child("xs:complexType");
        type.append_attribute("name") = a.name.c_str();
        pugi::xml_node restriction = type.append_child("xs:complexContent").append_child("xs:restriction");
        restriction.append_attribute("base") = "soapenc:Array";
        pugi::xml_node attribute = restriction.append_child("xs:attribute");
        attribute.append_attribute("ref") = "soapenc:arrayType";
        // An element record "Person" in ns1 gives "ns1:Person[]".
        attribute.append_attribute("wsdl:arrayType") = (TypeName(SoapKind::Record, a.element) + "[]").c_str();
    }

    // Each operation gets "<op>Request" with every parameter, and "<op>Response" with a "return"
    // part when there is a result, followed by each var parameter. Example: Find(a, var b)
    // returning Int gives FindRequest parts a and b, and FindResponse parts return (xs:int) and b.
    void WriteMessages() {
        for (const OperationInfo& op : iface_.operations) {
            pugi::xml_node request = Message(op.name + "Request");
            for (const ParamInfo& p : op.params) Part(request, p.name, TypeName(p.type));
            pugi::xml_node response = Message(op.name + "Response");
            if (op.result.kind != SoapKind::None) Part(response, "return", TypeName(op.result));
            for (const ParamInfo& p : op.params)
                if (p.isVar) Part(response, p.name, TypeName(p.type));
        }
    }
    pugi::xml_node Message(const std::string& name) {
        pugi::xml_node message = defs_.append_child("wsdl:message");
        message.append_attribute("name") = name.c_str();
        return message;
    }
    static void Part(pugi::xml_node message, const std::string& name, const std::string& type) {
        pugi::xml_node part = message.append_child("wsdl:part");
        part.append_attribute("name") = name.c_str();
        part.append_attribute("type") = type.c_str();
    }

    // The message references must match the names WriteMessages built, "tns:<op>Request" and
    // "tns:<op>Response".
    void WritePortType() {
        pugi::xml_node portType = defs_.append_child("wsdl:portType");
        portType.append_attribute("name") = iface_.name.c_str();
        for (const OperationInfo& op : iface_.operations) {
            pugi::xml_node operation = portType.append_child("wsdl:operation");
            operation.append_attribute("name") = op.name.c_str();
            operation.append_child("wsdl:input").append_attribute("message") = ("tns:" + op.name + "Request").c_str();
            operation.append_child("wsdl:output").append_attribute("message") =
                ("tns:" + op.name + "Response").c_str();
        }
    }

    // Refers to the portType named after the interface, using rpc style over HTTP, with each
    // operation's soapAction taken from the interface.
    void WriteBinding() {
        pugi::xml_node binding = defs_.append_child("wsdl:binding");
        binding.append_attribute("name") = WsdlBindingName(iface_).c_str();
        binding.append_attribute("type") = ("tns:" + iface_.name).c_str();
        pugi::xml_node soapBinding = binding.append_child("soap:binding");
        soapBinding.append_attribute("style") = "rpc";
        soapBinding.append_attribute("transport") = kHttpTransport;
        for (const OperationInfo& op : iface_.operations) {
            pugi::xml_node operation = binding.append_child("wsdl:operation");
            operation.append_attribute("name") = op.name.c_str();
            pugi::xml_node soapOperation = operation.append_child("soap:operation");
            soapOperation.append_attribute("soapAction") = iface_.SoapAction(op.name).c_str();
            soapOperation.append_attribute("style") = "rpc";
            EncodedBody(operation.append_child("wsdl:input"));
            EncodedBody(operation.append_child("wsdl:output"));
        }
    }
    void EncodedBody(pugi::xml_node direction) {
        pugi::xml_node body = direction.append_child("soap:body");
        body.append_attribute("use") = "encoded";
        body.append_attribute("encodingStyle") = kSoapEncNs;
        // The body namespace is the interface's own, not the document's targetNamespace.
        body.append_attribute("namespace") = iface_.ns.c_str();
    }

    void WriteService(const std::string& soapAddress) {
        pugi::xml_node service = defs_.append_child("wsdl:service");
        service.append_attribute("name") = WsdlServiceName(iface_).c_str();
        pugi::xml_node port = service.append_child("wsdl:port");
        port.append_attribute("name") = WsdlPortName(iface_).c_str();
        // The port names its binding through the same WsdlBindingName that WriteBinding used, so
        // the two names always agree.
        port.append_attribute("binding") = ("tns:" + WsdlBindingName(iface_)).c_str();
        port.append_child("soap:address").append_attribute("location") = soapAddress.c_str();
    }

    const InterfaceInfo& iface_;
    const TypeSet& types_;
    Prefixes prefixes_;
    pugi::xml_document doc_;
    // Set only in Write; the section writers append to it, so they depend on Write having run
    // first.
    pugi::xml_node defs_;
};

}  // namespace

// For an interface named "Billing": "Billingservice", "BillingPort" and "Billingbinding".
std::string WsdlServiceName(const InterfaceInfo& iface) { return iface.name + "service"; }
std::string WsdlPortName(const InterfaceInfo& iface) { return iface.name + "Port"; }
std::string WsdlBindingName(const InterfaceInfo& iface) { return iface.name + "binding"; }

// Types are collected operation by operation, parameters before result; this order fixes both the
// prefix numbers and the order of types in the schemas.
std::string WriteWsdl(const InterfaceInfo& iface, const std::string& soapAddress, const std::string& targetNamespace) {
    TypeSet types;
    for (const OperationInfo& op : iface.operations) {
        for (const ParamInfo& p : op.params) types.Add(p.type);
        types.Add(op.result);
    }
    // The temporary Writer lives until Write returns, and the local type set outlives it.
    return Writer(iface, types).Write(soapAddress, targetNamespace);
}

}  // namespace platform::wsdl
