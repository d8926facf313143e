/*
 * Loads a WSDL document, over HTTP or HTTPS through a GET of THTTPReqResp or else from a file,
 * parses it with pugixml and refuses it if it holds a DOCTYPE. The document stays loaded until
 * WSDL names another. The queries walk definitions, service, port and binding, matching each
 * element by namespace URI and local name. An empty Service or Port picks the first such element,
 * because Child then matches any name. Activate must run first; before it, the queries answer
 * empty.
 */
#include "wsdl_view.h"

#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "exceptions.h"
#include "http_req_resp.h"
#include "soap_xml.h"

using namespace platform::sysutils;
using namespace platform::soap;

namespace varnholt::admin {

namespace {

const char* const kWsdlNs = "http://schemas.xmlsoap.org/wsdl/";
const char* const kSoapNs = "http://schemas.xmlsoap.org/wsdl/soap/";

bool Is(pugi::xml_node node, const char* ns, const char* local) {
    return node.type() == pugi::node_element && LocalName(node.name()) == local &&
           NamespaceOf(node) == ns;
}

pugi::xml_node Child(pugi::xml_node parent, const char* ns, const char* local,
                     const std::string& nameAttr = "") {
    for (pugi::xml_node c : parent.children())
        if (Is(c, ns, local) && (nameAttr.empty() || nameAttr == c.attribute("name").value()))
            return c;
    return {};
}

pugi::xml_node FindPort(const pugi::xml_document& doc, const std::string& service,
                        const std::string& port) {
    pugi::xml_node definitions = doc.document_element();
    if (!Is(definitions, kWsdlNs, "definitions")) return {};
    pugi::xml_node s = Child(definitions, kWsdlNs, "service", service);
    return s ? Child(s, kWsdlNs, "port", port) : pugi::xml_node();
}

pugi::xml_node FindBinding(const pugi::xml_document& doc, pugi::xml_node port) {
    // The binding attribute is a qualified name; only its local part names the binding element. A
    // null port yields an empty value, which the next line turns away.
    std::string binding(LocalName(port.attribute("binding").value()));
    if (!port || binding.empty()) return {};
    return Child(doc.document_element(), kWsdlNs, "binding", binding);
}

bool IsWebAddress(const std::string& location) {
    return location.rfind("http://", 0) == 0 || location.rfind("https://", 0) == 0;
}

}  // namespace

TWSDLView::TWSDLView() = default;
TWSDLView::~TWSDLView() = default;

std::string TWSDLView::Fetch() const {
    if (IsWebAddress(WSDL)) {
        THTTPReqResp http;
        http.SetURL(WSDL);
        http.SetUsername(UserName);
        http.SetPassword(Password);
        // An empty Proxy lets the transport take the proxy from the environment.
        http.SetProxy(Proxy);
        std::string text;
        http.Get(text);
        return text;
    }
    // Read in binary so the parser receives the bytes unchanged.
    std::ifstream in(WSDL, std::ios::binary);
    if (!in) throw Exception("Unable to read the WSDL document '" + WSDL + "'");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void TWSDLView::Activate() {
    // The same WSDL value reuses the loaded document; any change forces a fresh load.
    if (doc_ && loaded_ == WSDL) return;
    if (WSDL.empty()) throw Exception("No WSDL document was named");
    std::string text = Fetch();
    auto doc = std::make_unique<pugi::xml_document>();
    pugi::xml_parse_result parsed =
        doc->load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_doctype);
    if (!parsed)
        throw Exception("The WSDL document '" + WSDL + "' is not valid XML: " +
                        parsed.description());
    for (pugi::xml_node n : doc->children())
        if (n.type() == pugi::node_doctype)
            throw Exception("The WSDL document '" + WSDL + "' holds a DOCTYPE, which is refused");
    // doc_ and loaded_ change only after every check has passed, so a failed load keeps the
    // previous document.
    doc_ = std::move(doc);
    loaded_ = WSDL;
}

bool TWSDLView::HasBinding() const {
    return doc_ && FindBinding(*doc_, FindPort(*doc_, Service, Port));
}

std::string TWSDLView::SoapAction(const std::string& operation) const {
    if (!doc_) return "";
    pugi::xml_node binding = FindBinding(*doc_, FindPort(*doc_, Service, Port));
    pugi::xml_node op = Child(binding, kWsdlNs, "operation", operation);
    // When the binding or operation is missing, the lookups run on null pugixml nodes, whose
    // attribute value is empty, so the answer is "".
    return Child(op, kSoapNs, "operation").attribute("soapAction").value();
}

std::string TWSDLView::SoapAddress() const {
    if (!doc_) return "";
    pugi::xml_node port = FindPort(*doc_, Service, Port);
    // A missing port or address likewise yields an empty location.
    return Child(port, kSoapNs, "address").attribute("location").value();
}

}  // namespace varnholt::admin
