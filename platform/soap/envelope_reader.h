// Reads SOAP 1.1 envelopes: refuses what is not one (or carries a DOCTYPE), follows
// href references and converts element text to the declared types.
#pragma once

#include "invokable_registry.h"
#include "soap_values.h"
#include "soap_xml.h"

#include <pugixml.hpp>

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform::soap {

// Records nested deeper than this (through fields or href chains) are refused.
inline constexpr int kMaxRecordDepth = 32;
// More records than this in one message (counting each href use) are refused, so
// shared references cannot multiply a small message into a huge object tree.
inline constexpr int kMaxRecordsRead = 100000;
// Documents whose elements nest deeper than this are refused outright.
inline constexpr int kMaxElementDepth = 64;

struct ParsedEnvelope {
    pugi::xml_document doc;
    pugi::xml_node envelope;
    pugi::xml_node body;
    pugi::xml_node first;  // the Body's first child element
};

// Parses `text` into `out`; throws ESoapError when it is not UTF-8 or not
// well-formed, has a DOCTYPE, nests too deep, is not a SOAP 1.1 Envelope, or
// has no or more than one Body.
void ParseEnvelope(std::string_view text, ParsedEnvelope& out);

// Reads values below one operation (or response) element, whose children and whose
// enclosing elements' children are searched for the targets of href.
class ValueReader {
public:
    explicit ValueReader(pugi::xml_node operation) : operation_(operation) {}

    // The value of `element` as `type`; a missing element gives the empty value.
    SoapValue Read(pugi::xml_node element, const SoapType& type);
    // Reads the record element's fields into `record`; missing fields keep their values.
    void ReadInto(pugi::xml_node element, const RecordInfo& info, TRemotable& record);
    // The element that `element` refers to with href, or `element` itself.
    pugi::xml_node Resolve(pugi::xml_node element);

private:
    std::unique_ptr<TRemotable> ReadRecord(pugi::xml_node element, const RecordInfo& info);
    void ReadField(pugi::xml_node element, const FieldInfo& field, TRemotable& record);
    pugi::xml_node FindId(std::string_view id);

    pugi::xml_node operation_;
    int depth_ = 0;
    int recordsRead_ = 0;
    std::map<pugi::xml_node, std::unordered_map<std::string, pugi::xml_node>> ids_;
};

// The empty value of a type: "", 0, false, the first enumeration value, no record.
SoapValue EmptyValue(const SoapType& type);

int32_t ParseInt(const std::string& text);
bool ParseBool(const std::string& text);
int ParseEnum(const std::string& text, const EnumInfo& info);

}  // namespace platform::soap
