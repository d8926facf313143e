/*
 * ParseEnvelope checks the raw text and parses it with pugixml into the caller's ParsedEnvelope.
 * It refuses DOCTYPE declarations and nesting that is too deep, then finds the Envelope, its
 * single Body and the Body's first element. ValueReader turns elements into typed values: Read
 * picks a parser by SoapType, and records are built through RecordInfo and filled through
 * FieldInfo. Each element passes through Resolve first, so an href="#id" reference leads to its
 * target. Depth and count limits bound the work one message can cause.
 */
#include "envelope_reader.h"

#include "blanks.h"
#include "xml_chars.h"

#include <charconv>
#include <cstring>

using namespace platform::sysutils;

namespace platform::soap {

static bool IsBody(pugi::xml_node n) {
    return n.type() == pugi::node_element && LocalName(n.name()) == "Body" && NamespaceOf(n) == kEnvelopeNs;
}

// Walks the tree without recursion, so no nesting can exhaust the stack.
static void CheckDepth(const pugi::xml_document& doc) {
    int depth = 0;
    pugi::xml_node node = doc.first_child();
    while (node) {
        // depth counts levels below the top-level nodes; going down past kMaxElementDepth stops
        // the walk.
        if (node.first_child()) {
            node = node.first_child();
            if (++depth > kMaxElementDepth)
                throw ESoapError("The message nests elements deeper than " + std::to_string(kMaxElementDepth) +
                                 " levels");
            continue;
        }
        // Climbs until a node has a next sibling; reaching the document node means every node was
        // visited.
        while (node && !node.next_sibling()) {
            node = node.parent();
            --depth;
            if (node == doc)
                return;
        }
        if (node)
            node = node.next_sibling();
    }
}

void ParseEnvelope(std::string_view text, ParsedEnvelope& out) {
    // The parser takes UTF-8 on trust and decodes any character reference, so
    // bytes that are not UTF-8, controls, surrogates and NUL (which cuts a value
    // short) would travel on into stored values and answers: refused whole.
    CheckDocumentCharacters(text);
    // DOCTYPE nodes are kept so that any declaration can be refused; entities are
    // never expanded either way.
    unsigned options = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_doctype;
    // parse_ws_pcdata keeps text that holds only blanks, so such a value reads as written instead
    // of empty. load_buffer copies text into out.doc, so text need not outlive out.
    pugi::xml_parse_result parsed = out.doc.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    if (!parsed)
        throw ESoapError(std::string("The message is not well-formed XML: ") + parsed.description() +
                         " at offset " + std::to_string(parsed.offset));
    for (pugi::xml_node n : out.doc.children())
        if (n.type() == pugi::node_doctype)
            throw ESoapError("The message carries a DOCTYPE declaration, which is not accepted");
    CheckDepth(out.doc);
    out.envelope = out.doc.document_element();
    if (LocalName(out.envelope.name()) != "Envelope" || NamespaceOf(out.envelope) != kEnvelopeNs)
        throw ESoapError("The message is not a SOAP 1.1 Envelope");
    // Reset so that a handle from an earlier parse into the same out cannot pass as an already
    // found Body.
    out.body = {};
    for (pugi::xml_node n : out.envelope.children()) {
        if (!IsBody(n)) continue;
        if (out.body) throw ESoapError("The SOAP Envelope holds more than one Body");
        out.body = n;
    }
    if (!out.body) throw ESoapError("The SOAP Envelope holds no Body");
    out.first = out.body.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; });
    if (!out.first) throw ESoapError("The SOAP Body is empty");
}

int32_t ParseInt(const std::string& text) {
    const std::string_view t = Trim(text, kBlanksAndBreaks);
    const char* begin = t.data();
    // from_chars refuses a leading plus sign, so it is stepped over. " 42\n" gives 42, while
    // "12abc" stops short of the end and "3000000000" is out of range, so both are refused.
    if (!t.empty() && t[0] == '+') ++begin;
    int32_t value = 0;
    auto [end, ec] = std::from_chars(begin, t.data() + t.size(), value);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size())
        throw ESoapError("'" + text + "' is not a valid integer value");
    return value;
}

bool ParseBool(const std::string& text) {
    const std::string_view t = Trim(text, kBlanksAndBreaks);
    if (SameText(t, "true") || t == "1") return true;
    if (SameText(t, "false") || t == "0") return false;
    throw ESoapError("'" + text + "' is not a valid boolean value");
}

int ParseEnum(const std::string& text, const EnumInfo& info) {
    const std::string_view t = Trim(text, kBlanksAndBreaks);
    for (size_t i = 0; i < info.names.size(); ++i)
        if (SameText(info.names[i], t)) return static_cast<int>(i);
    throw ESoapError("'" + text + "' is not a valid " + info.name + " value");
}

// Looks in the operation element and then in each enclosing element, nearest first, but only among
// the direct children of each. Each scope's ids are gathered once into ids_ and reused. Within a
// scope, the first element that carries an id keeps it.
pugi::xml_node ValueReader::FindId(std::string_view id) {
    for (pugi::xml_node scope = operation_; scope && scope.type() == pugi::node_element; scope = scope.parent()) {
        auto [it, fresh] = ids_.try_emplace(scope);
        if (fresh) {
            for (pugi::xml_node c : scope.children()) {
                pugi::xml_attribute a = c.attribute("id");
                if (c.type() == pugi::node_element && a) it->second.try_emplace(a.value(), c);
            }
        }
        auto found = it->second.find(std::string(id));
        if (found != it->second.end()) return found->second;
    }
    return {};
}

// Follows chained references until an element has no href; more than kMaxRecordDepth hops counts
// as a cycle. Only same-document "#id" references are accepted, and a null element comes back
// null.
pugi::xml_node ValueReader::Resolve(pugi::xml_node element) {
    for (int hops = 0; element; ++hops) {
        pugi::xml_attribute href = element.attribute("href");
        if (!href) return element;
        if (hops >= kMaxRecordDepth) throw ESoapError("The message's href references form a cycle");
        std::string_view ref = href.value();
        if (ref.empty() || ref[0] != '#') throw ESoapError("Unsupported href '" + std::string(ref) + "'");
        pugi::xml_node target = FindId(ref.substr(1));
        if (!target) throw ESoapError("No element has the id that href '" + std::string(ref) + "' refers to");
        element = target;
    }
    return element;
}

// The value given for a missing or nil element; None and Array yield an empty SoapValue.
SoapValue EmptyValue(const SoapType& type) {
    switch (type.kind) {
    case SoapKind::String: return std::string();
    case SoapKind::Int: return 0;
    case SoapKind::Bool: return false;
    case SoapKind::Enum: return SoapValue::EnumValue(0);
    case SoapKind::Record: return static_cast<const TRemotable*>(nullptr);
    case SoapKind::None:
    case SoapKind::Array: break;
    }
    return {};
}

SoapValue ValueReader::Read(pugi::xml_node element, const SoapType& type) {
    if (element) element = Resolve(element);
    // A null or nil element is not an error: the field takes its type's empty value.
    if (!element || IsNil(element)) return EmptyValue(type);
    switch (type.kind) {
    case SoapKind::String: return TextOf(element);
    case SoapKind::Int: return ParseInt(TextOf(element));
    case SoapKind::Bool: return ParseBool(TextOf(element));
    case SoapKind::Enum: return SoapValue::EnumValue(ParseEnum(TextOf(element), *type.enumType));
    case SoapKind::Record: return ReadRecord(element, *type.recordType);
    case SoapKind::None:
    case SoapKind::Array: break;
    }
    return {};
}

std::unique_ptr<TRemotable> ValueReader::ReadRecord(pugi::xml_node element, const RecordInfo& info) {
    std::unique_ptr<TRemotable> record = info.make();
    ReadInto(element, info, *record);
    return record;
}

void ValueReader::ReadInto(pugi::xml_node element, const RecordInfo& info, TRemotable& record) {
    element = Resolve(element);
    // depth_ limits nesting through ReadField, Read and ReadRecord back into this method.
    // recordsRead_ never falls, so it caps the records read over this reader's life.
    if (++depth_ > kMaxRecordDepth) throw ESoapError("The message's records are nested too deeply");
    if (++recordsRead_ > kMaxRecordsRead) throw ESoapError("The message holds too many records");
    // Children that no field names are ignored, and a scalar field named twice takes the later
    // element's value.
    for (pugi::xml_node child : element.children()) {
        if (child.type() != pugi::node_element) continue;
        if (const FieldInfo* field = info.FindField(LocalName(child.name()))) ReadField(child, *field, record);
    }
    --depth_;
}

void ValueReader::ReadField(pugi::xml_node element, const FieldInfo& field, TRemotable& record) {
    // The array's element is resolved, then each element child is an item and is resolved too. Nil
    // items are skipped, so the array keeps document order but can come out shorter than its item
    // list.
    if (field.kind == SoapKind::Array) {
        element = Resolve(element);
        for (pugi::xml_node item : element.children()) {
            if (item.type() != pugi::node_element) continue;
            item = Resolve(item);
            if (!IsNil(item)) field.append(record, ReadRecord(item, *field.recordType));
        }
        return;
    }
    // The field's kind and type pointers form the SoapType that Read dispatches on.
    SoapValue v = Read(element, {field.kind, field.enumType, field.recordType});
    switch (field.kind) {
    case SoapKind::String: field.text(record) = v.String(); break;
    case SoapKind::Int: field.number(record) = v.Int(); break;
    case SoapKind::Bool: field.flag(record) = v.Bool(); break;
    case SoapKind::Enum: field.setEnum(record, v.Enum()); break;
    case SoapKind::Record: field.setRecord(record, v.TakeRecord<TRemotable>()); break;
    default: break;
    }
}

}  // namespace platform::soap
