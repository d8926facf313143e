// Writes SOAP 1.1 envelopes in RPC/encoded form: scalars typed with xsi:type, arrays
// in place, and every record once as an element of its own referred to by href.
#pragma once

#include "invokable_registry.h"
#include "soap_values.h"

#include <pugixml.hpp>

#include <map>
#include <string>
#include <vector>

namespace platform::soap {

class EnvelopeWriter {
public:
    EnvelopeWriter();

    pugi::xml_node Body() const { return body_; }
    // A new child element `local` in namespace `ns` ("" for none).
    pugi::xml_node AddElement(pugi::xml_node parent, const std::string& ns, const std::string& local);
    // Writes `value` as the element `name` of declared type `type`; records are only
    // referred to here and wait for WriteRecords.
    void WriteValue(pugi::xml_node parent, const std::string& name, const SoapType& type, const SoapValue& value);
    // Writes every record referred to so far (and those they refer to) into `container`.
    void WriteRecords(pugi::xml_node container);
    std::string Text() const;

private:
    std::string Prefix(const std::string& ns);
    std::string QName(const std::string& ns, const std::string& local) { return Prefix(ns) + ":" + local; }
    void SetType(pugi::xml_node element, const std::string& ns, const std::string& local);
    void WriteRecordRef(pugi::xml_node element, const TRemotable* record, const RecordInfo& info);
    void WriteField(pugi::xml_node parent, const FieldInfo& field, TRemotable& record);

    pugi::xml_document doc_;
    pugi::xml_node envelope_;
    pugi::xml_node body_;
    std::map<std::string, std::string> prefixes_;
    std::map<const TRemotable*, int> ids_;
    std::vector<std::pair<const TRemotable*, const RecordInfo*>> pending_;
};

}  // namespace platform::soap
