/*
 * Writes the fault envelope a server answers with and turns a received Fault element back into an
 * exception. RaiseFault reads faultstring, faultcode, faultactor and detail by local name. A
 * missing child yields empty text.
 */
#include "soap_fault.h"

#include "envelope_writer.h"
#include "soap_xml.h"
#include "xml_chars.h"

#include <sstream>

namespace platform::soap {

std::string FaultEnvelope(const std::string& faultstring) {
    EnvelopeWriter w;
    pugi::xml_node fault = w.AddElement(w.Body(), kEnvelopeNs, "Fault");
    fault.append_child("faultcode").text() = "SOAP-ENV:Server";
    // A message may quote what the request held; the fault must stay readable XML.
    fault.append_child("faultstring").text() = XmlSafeText(faultstring).c_str();
    return w.Text();
}

static pugi::xml_node Child(pugi::xml_node fault, const char* local) {
    for (pugi::xml_node c : fault.children())
        if (c.type() == pugi::node_element && LocalName(c.name()) == local) return c;
    return {};
}

void RaiseFault(pugi::xml_node fault) {
    std::ostringstream detail;
    // The child nodes of detail are printed raw and concatenated; without a detail element the
    // string stays empty.
    for (pugi::xml_node c : Child(fault, "detail").children()) c.print(detail, "", pugi::format_raw);
    throw ERemotableException(TextOf(Child(fault, "faultstring")), TextOf(Child(fault, "faultcode")),
                              TextOf(Child(fault, "faultactor")), detail.str());
}

}  // namespace platform::soap
