/*
 * Builds one SOAP 1.1 RPC/encoded envelope as an in-memory pugixml document and renders it as
 * text. The constructor writes the declaration, the Envelope with four fixed prefixes, and the
 * Body. WriteValue writes scalars and arrays in place, but writes only an href for a record and
 * queues that record in pending_. WriteRecords then emits each queued record once, with its id,
 * and may queue further records as it goes. Text serializes the finished document.
 */
#include "envelope_writer.h"

#include "soap_xml.h"
#include "xml_chars.h"

namespace platform::soap {

// The four fixed prefixes are seeded first, so Prefix numbers generated prefixes from their count:
// with these four present, the first new namespace becomes NS1.
EnvelopeWriter::EnvelopeWriter() {
    pugi::xml_node decl = doc_.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    envelope_ = doc_.append_child("SOAP-ENV:Envelope");
    prefixes_[kEnvelopeNs] = "SOAP-ENV";
    prefixes_[kXsdNs] = "xsd";
    prefixes_[kXsiNs] = "xsi";
    prefixes_[kEncodingNs] = "SOAP-ENC";
    envelope_.append_attribute("xmlns:SOAP-ENV") = kEnvelopeNs;
    envelope_.append_attribute("xmlns:xsd") = kXsdNs;
    envelope_.append_attribute("xmlns:xsi") = kXsiNs;
    envelope_.append_attribute("xmlns:SOAP-ENC") = kEncodingNs;
    body_ = envelope_.append_child("SOAP-ENV:Body");
    body_.append_attribute("SOAP-ENV:encodingStyle") = kEncodingNs;
}

// Unknown namespaces are declared on the Envelope, so the prefix is in scope anywhere in the
// document. Example: with 4 entries the first new namespace gets "NS" + (4 - 3) = NS1 and the next
// gets NS2.
std::string EnvelopeWriter::Prefix(const std::string& ns) {
    auto it = prefixes_.find(ns);
    if (it != prefixes_.end()) return it->second;
    std::string prefix = "NS" + std::to_string(prefixes_.size() - 3);
    envelope_.append_attribute(("xmlns:" + prefix).c_str()) = ns.c_str();
    prefixes_.emplace(ns, prefix);
    return prefix;
}

// An empty namespace gives an unqualified name, as used for parameter, field and item elements.
pugi::xml_node EnvelopeWriter::AddElement(pugi::xml_node parent, const std::string& ns, const std::string& local) {
    return parent.append_child((ns.empty() ? local : QName(ns, local)).c_str());
}

void EnvelopeWriter::SetType(pugi::xml_node element, const std::string& ns, const std::string& local) {
    element.append_attribute("xsi:type") = QName(ns, local).c_str();
}

// Ids count from 1 in order of first reference and are keyed by pointer. A record reached again
// reuses its id and is queued only once, so shared records are written once and cycles end. The
// caller must pass a non-null record of exactly the registered class, or CheckType throws.
void EnvelopeWriter::WriteRecordRef(pugi::xml_node element, const TRemotable* record, const RecordInfo& info) {
    info.CheckType(*record);
    auto [it, fresh] = ids_.try_emplace(record, static_cast<int>(ids_.size()) + 1);
    if (fresh) pending_.emplace_back(record, &info);
    element.append_attribute("href") = ("#" + std::to_string(it->second)).c_str();
}

// The None and Array kinds leave only the bare element. A null record becomes xsi:nil="true".
void EnvelopeWriter::WriteValue(pugi::xml_node parent, const std::string& name, const SoapType& type,
                                const SoapValue& value) {
    pugi::xml_node e = AddElement(parent, "", name);
    switch (type.kind) {
    case SoapKind::String:
        CheckTextCharacters(value.String(), "The value of " + name);
        SetType(e, kXsdNs, "string");
        e.text() = value.String().c_str();
        break;
    case SoapKind::Int:
        SetType(e, kXsdNs, "int");
        e.text() = std::to_string(value.Int()).c_str();
        break;
    case SoapKind::Bool:
        SetType(e, kXsdNs, "boolean");
        e.text() = value.Bool() ? "true" : "false";
        break;
    case SoapKind::Enum: {
        const EnumInfo& info = *type.enumType;
        int v = value.Enum();
        // An enumeration value must index info.names; for example, 3 with three names throws
        // ESoapError.
        if (v < 0 || v >= static_cast<int>(info.names.size()))
            throw ESoapError(std::to_string(v) + " is not a value of " + info.name);
        SetType(e, info.ns, info.name);
        e.text() = info.names[v].c_str();
        break;
    }
    case SoapKind::Record:
        if (value.Record()) WriteRecordRef(e, value.Record(), *type.recordType);
        else e.append_attribute("xsi:nil") = "true";
        break;
    case SoapKind::None:
    case SoapKind::Array: break;
    }
}

// Dispatches on the field's kind to the accessor that RecordBuilder set for that kind; the other
// accessors are empty.
void EnvelopeWriter::WriteField(pugi::xml_node parent, const FieldInfo& field, TRemotable& record) {
    switch (field.kind) {
    case SoapKind::String: WriteValue(parent, field.name, {field.kind}, field.text(record)); break;
    case SoapKind::Int: WriteValue(parent, field.name, {field.kind}, field.number(record)); break;
    case SoapKind::Bool: WriteValue(parent, field.name, {field.kind}, field.flag(record)); break;
    case SoapKind::Enum:
        WriteValue(parent, field.name, {field.kind, field.enumType}, SoapValue::EnumValue(field.getEnum(record)));
        break;
    case SoapKind::Record:
        WriteValue(parent, field.name, {field.kind, nullptr, field.recordType},
                   static_cast<const TRemotable*>(field.getRecord(record)));
        break;
    // An array is written in place as a SOAP-ENC:Array. For three items of TItem, arrayType reads
    // "NS1:TItem[3]", and each item child is only an href. The items accessor has already dropped
    // null elements.
    case SoapKind::Array: {
        std::vector<const TRemotable*> items = field.items(record);
        pugi::xml_node e = AddElement(parent, "", field.name);
        SetType(e, kEncodingNs, "Array");
        const RecordInfo& element = *field.recordType;
        e.append_attribute("SOAP-ENC:arrayType") =
            (QName(element.ns, element.name) + "[" + std::to_string(items.size()) + "]").c_str();
        for (const TRemotable* item : items) WriteRecordRef(e.append_child("item"), item, element);
        break;
    }
    case SoapKind::None: break;
    }
}

// Indexed rather than iterated, because WriteField can append to pending_ during the loop, which
// would invalidate iterators. Records referred to by records therefore land in the same container.
void EnvelopeWriter::WriteRecords(pugi::xml_node container) {
    for (size_t i = 0; i < pending_.size(); ++i) {
        auto [record, info] = pending_[i];
        pugi::xml_node e = AddElement(container, info->ns, info->name);
        e.append_attribute("id") = ids_.at(record);
        SetType(e, info->ns, info->name);
        // Fields are only read here; the accessors take a mutable record for reading too.
        TRemotable& r = const_cast<TRemotable&>(*record);
        for (const FieldInfo& field : info->fields) WriteField(e, field, r);
    }
    // ids_ is kept, so a record written by an earlier call and referred to again gets its old href
    // and is not queued a second time.
    pending_.clear();
}

namespace {

// Passes each chunk pugixml writes through AppendEscapingCarriageReturns before appending it to
// text.
struct EscapingWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override {
        AppendEscapingCarriageReturns(text, std::string_view(static_cast<const char*>(data), size));
    }
};

}  // namespace

std::string EnvelopeWriter::Text() const {
    EscapingWriter out;
    // format_raw adds no indentation or line breaks around elements.
    doc_.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return std::move(out.text);
}

}  // namespace platform::soap
