/*
 * Builds the request envelope for one operation and turns the server's answer back into values.
 * Call ties the two together. It looks up the operation and passes the interface's SOAPAction and
 * the written request to the transport. It then hands the returned text to ReadResponse with the
 * same args, so that records passed with InOut are refilled in place. A Fault body becomes an
 * ERemotableException before any result is read.
 */
#include "soap_client.h"

#include "envelope_reader.h"
#include "envelope_writer.h"

using namespace platform::sysutils;

namespace platform::soap {

std::string WriteRequest(const InterfaceInfo& iface, const OperationInfo& op, const std::vector<SoapValue>& args) {
    // Arguments are paired with parameters by position, so the counts must match exactly.
    if (args.size() != op.params.size())
        throw std::logic_error(op.name + " takes " + std::to_string(op.params.size()) + " arguments, not " +
                               std::to_string(args.size()));
    EnvelopeWriter w;
    pugi::xml_node e = w.AddElement(w.Body(), iface.ns, op.name);
    for (size_t i = 0; i < args.size(); ++i) w.WriteValue(e, op.params[i].name, op.params[i].type, args[i]);
    // Runs only after every argument is written, so the records gathered while writing them land
    // after the operation element.
    w.WriteRecords(w.Body());
    return w.Text();
}

// If there is exactly one element child, that child is the result. Otherwise it is the first child
// whose local name is Result or Return under SameText, else a null node. For example, children
// <Result/> and <data/> pick <Result/>.
static pugi::xml_node ResultElement(pugi::xml_node response) {
    pugi::xml_node only;
    int count = 0;
    for (pugi::xml_node c : response.children())
        if (c.type() == pugi::node_element && ++count == 1) only = c;
    if (count == 1) return only;
    for (pugi::xml_node c : response.children()) {
        if (c.type() != pugi::node_element) continue;
        std::string_view local = LocalName(c.name());
        if (SameText(local, "Result") || SameText(local, "Return")) return c;
    }
    return {};
}

SoapValue ReadResponse(const OperationInfo& op, std::string_view body, const std::vector<SoapValue>& args) {
    ParsedEnvelope env;
    ParseEnvelope(body, env);
    if (LocalName(env.first.name()) == "Fault") RaiseFault(env.first);
    pugi::xml_node response = env.first;
    ValueReader reader(response);

    pugi::xml_node resultElement = ResultElement(response);
    SoapValue result;
    // A result element is required only when the operation declares a result; with None, an answer
    // without one still succeeds.
    if (op.result.kind != SoapKind::None) {
        if (!resultElement) throw ESoapError("The answer to " + op.name + " carries no result");
        result = reader.Read(resultElement, op.result);
    }
    for (pugi::xml_node c : response.children()) {
        // Skipping the result keeps a lone result element from also being treated as an out
        // parameter.
        if (c.type() != pugi::node_element || c == resultElement) continue;
        int i = op.ParamIndex(LocalName(c.name()));
        // Only record parameters whose argument has a target, as made by InOut, are refilled;
        // unknown names and scalar parameters are ignored.
        if (i < 0 || op.params[i].type.kind != SoapKind::Record || !args.at(i).Target()) continue;
        pugi::xml_node source = reader.Resolve(c);
        // A nil element leaves the caller's record as it was.
        if (!IsNil(source)) reader.ReadInto(source, *op.params[i].type.recordType, *args[i].Target());
    }
    return result;
}

SoapValue SoapClient::Call(std::string_view operation, const std::vector<SoapValue>& args) {
    const OperationInfo& op = iface_.Operation(operation);
    std::string answer = transport_(iface_.SoapAction(op.name), WriteRequest(iface_, op, args));
    return ReadResponse(op, answer, args);
}

}  // namespace platform::soap
