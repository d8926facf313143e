// Hand-written SOAP 1.1 envelopes for ITollmereService and a reader of the
// answers that follows href references to the parts they name.
#pragma once

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

struct UserFields {
    int id = 0;
    bool admin = false;
    std::string name, password, email;
};

std::string Param(const std::string& name, const std::string& value);
// The record written inline as the parameter element itself.
std::string RecordParam(const UserFields& user, const std::string& name = "ATollmereUserRecord");
// The record as a reference: the element goes first, the record itself after the operation.
struct HrefRecord {
    std::string param, appendix;
};
HrefRecord RecordByHref(const UserFields& user, const std::string& password = "");
std::string Envelope(const std::string& op, const std::string& params, const std::string& appendix = "");

class SoapReply {
public:
    SoapReply(long status, std::string body);
    long status;
    std::string body;
    bool IsFault() const;
    std::string FaultString() const;
    // The named part of the operation's answer ("return" by default), hrefs followed.
    pugi::xml_node Part(const std::string& name = "return") const;
    // The text of a field of the answer's return record (or of the return itself).
    std::string Text(const std::string& field) const;
    std::string Return() const { return Part().text().get(); }
    // A child of a record node by local name, hrefs followed.
    pugi::xml_node Child(pugi::xml_node record, const std::string& name) const;
    std::vector<pugi::xml_node> Items(pugi::xml_node array) const;

private:
    pugi::xml_node Deref(pugi::xml_node node) const;
    std::shared_ptr<pugi::xml_document> doc_;
    bool parsed_ = false;
};
