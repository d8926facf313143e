/*
 * Builds SOAP request text by hand and reads the answers back. Param, RecordParam and RecordByHref
 * produce parameter elements, and Envelope wraps them, plus any appendix, in the SOAP body.
 * SoapReply parses the answer once into a pugixml document. That document is held through a
 * shared_ptr, so copies of a reply share it. Every lookup compares element names without their
 * namespace prefix and follows href="#id" references to the element carrying that id.
 */
#include "soap_wire.h"

#include "html_text.h"

using namespace platform::webbroker;

namespace {

// Drops everything up to the first colon, e.g. "NS1:return" gives "return"; a name without a colon
// comes back whole.
std::string LocalName(const char* name) {
    std::string text = name;
    size_t colon = text.find(':');
    return colon == std::string::npos ? text : text.substr(colon + 1);
}

// The record's fields always go in this order, with an empty PasswordHash and Deleted false; the
// password is passed separately so RecordByHref can send one other than user.password.
std::string Fields(const UserFields& u, const std::string& password) {
    return Param("TollmereUserID", std::to_string(u.id)) + Param("IsAdministrator", u.admin ? "true" : "false") +
           Param("TollmereUserName", u.name) + Param("PasswordHash", "") + Param("Password", password) +
           Param("PrimaryEMail", u.email) + Param("Deleted", "false");
}

}  // namespace

// Only the value is escaped; the element name is inserted as given.
std::string Param(const std::string& name, const std::string& value) {
    return "<" + name + ">" + HtmlEscape(value) + "</" + name + ">";
}

std::string RecordParam(const UserFields& user, const std::string& name) {
    return "<" + name + ">" + Fields(user, user.password) + "</" + name + ">";
}

// The parameter refers to id "1", so one envelope can carry only one such record; its appendix
// must be passed to Envelope so it lands after the operation element.
HrefRecord RecordByHref(const UserFields& user, const std::string& password) {
    return {R"(<ATollmereUserRecord href="#1"/>)",
            R"(<NS2:TTollmereUserRecord id="1" xsi:type="NS2:TTollmereUserRecord" xmlns:NS2="urn:TollmereService">)" +
                Fields(user, password) + "</NS2:TTollmereUserRecord>"};
}

std::string Envelope(const std::string& op, const std::string& params, const std::string& appendix) {
    return R"(<?xml version="1.0" encoding="utf-8"?>)"
           R"(<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" )"
           R"(xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" )"
           R"(xmlns:SOAP-ENC="http://schemas.xmlsoap.org/soap/encoding/">)"
           R"(<SOAP-ENV:Body SOAP-ENV:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/">)"
           "<NS1:" + op + R"( xmlns:NS1="urn:TollmereService-ITollmereService">)" + params + "</NS1:" + op + ">" +
           appendix + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// A body that fails to parse leaves an empty document, so later lookups find nothing and Text
// answers its "<missing ...>" placeholder.
SoapReply::SoapReply(long s, std::string b) : status(s), body(std::move(b)), doc_(std::make_shared<pugi::xml_document>()) {
    parsed_ = static_cast<bool>(doc_->load_string(body.c_str()));
}

// Only an href starting with '#' and naming at least one character is followed; the search covers
// the whole document and returns an empty node when no element has that id.
pugi::xml_node SoapReply::Deref(pugi::xml_node node) const {
    std::string href = node.attribute("href").value();
    if (href.size() < 2 || href[0] != '#')
        return node;
    return doc_->find_node([&](pugi::xml_node n) { return href.substr(1) == n.attribute("id").value(); });
}

// Returns the first child with the local name, itself dereferenced, so both inline and referenced
// values are reached.
pugi::xml_node SoapReply::Child(pugi::xml_node record, const std::string& name) const {
    for (pugi::xml_node c : Deref(record).children())
        if (LocalName(c.name()) == name)
            return Deref(c);
    return {};
}

// Looks for a Fault element anywhere in the answer, not just directly under Body.
bool SoapReply::IsFault() const {
    return doc_->find_node([](pugi::xml_node n) { return LocalName(n.name()) == "Fault"; });
}

std::string SoapReply::FaultString() const {
    pugi::xml_node n = doc_->find_node([](pugi::xml_node x) { return LocalName(x.name()) == "faultstring"; });
    return n ? n.text().get() : "<no fault>";
}

// The first child of Body is taken as the operation's response element, and the named part is
// looked up inside it.
pugi::xml_node SoapReply::Part(const std::string& name) const {
    pugi::xml_node body = doc_->find_node([](pugi::xml_node n) { return LocalName(n.name()) == "Body"; });
    pugi::xml_node response = body.first_child();
    return response ? Child(response, name) : pugi::xml_node();
}

// Reads the field inside the "return" part; a missing field yields "<missing field>", which never
// equals an expected value, so assertions fail visibly.
std::string SoapReply::Text(const std::string& field) const {
    pugi::xml_node n = Child(Part(), field);
    return n ? n.text().get() : "<missing " + field + ">";
}

// Each item is dereferenced, so arrays encoded as references come back as the records themselves.
std::vector<pugi::xml_node> SoapReply::Items(pugi::xml_node array) const {
    std::vector<pugi::xml_node> items;
    for (pugi::xml_node c : Deref(array).children())
        items.push_back(Deref(c));
    return items;
}
