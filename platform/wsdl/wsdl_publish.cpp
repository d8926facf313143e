/*
 * Publishes the registered SOAP interfaces as an HTML overview and as WSDL documents, building
 * every URL from the request at hand. ServiceInfo lists each interface with its namespace, call
 * address, WSDL link and operation signatures. DispatchWsdl reads the path after "/wsdl" to list
 * the interfaces or return one interface's WSDL from WriteWsdl. Addresses combine scheme,
 * authority and script path, so links match the way this client reached the server. Every handler
 * answers through Answer, which sets the handled flag so dispatch stops there.
 */
#include "wsdl_publish.h"

#include "html_text.h"
#include "path_pattern.h"
#include "wsdl_writer.h"

using namespace platform::sysutils;
using namespace platform::soap;
using namespace platform::webbroker;

namespace platform::wsdl {

namespace {

std::string Scheme(const TWebRequest& request) { return request.IsHttps() ? "https" : "http"; }

// The host and port the client addressed: its Host header, else the server's own name.
std::string Authority(const TWebRequest& request) {
    std::string host = request.GetFieldByName("Host");
    // The Host header is used as the client sent it, port included.
    if (!host.empty()) return host;
    host = request.ServerVariable("SERVER_NAME");
    // A bare IPv6 literal is bracketed, "::1" becoming "[::1]"; a name already in brackets is left
    // as it is.
    if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
    std::string port = request.ServerVariable("SERVER_PORT");
    std::string usual = request.IsHttps() ? "443" : "80";
    // The usual port is left out: HTTPS on 443 gives the bare host, HTTP on 8080 gives
    // "host:8080".
    return port.empty() || port == usual ? host : host + ":" + port;
}

// The path under which the web server serves this module ("/tollmere.dll"), without a trailing "/".
std::string ScriptBase(const TWebRequest& request) {
    std::string base = request.ServerVariable("SCRIPT_NAME");
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

std::string WsdlLink(const TWebRequest& request, const InterfaceInfo& iface) {
    // A path only, with no scheme or host, so the link is relative to the current server.
    return ScriptBase(request) + "/wsdl/" + iface.name;
}

std::string TypeText(const SoapType& type) {
    switch (type.kind) {
    case SoapKind::String: return "string";
    case SoapKind::Int: return "int";
    case SoapKind::Bool: return "boolean";
    case SoapKind::Enum: return type.enumType->name;
    case SoapKind::Record: return type.recordType->name;
    // Other kinds give empty text, leaving nothing after the ": " in the signature.
    default: return "";
    }
}

// "GetTollmereUserRecord(ATollmereUserID: int; var ATollmereUserRecord: TTollmereUserRecord): TRecordResponse"
std::string Signature(const OperationInfo& op) {
    std::string text = op.name + "(";
    for (size_t i = 0; i < op.params.size(); ++i) {
        if (i) text += "; ";
        // Parameters are joined by "; ", with "var " before each isVar one.
        if (op.params[i].isVar) text += "var ";
        text += op.params[i].name + ": " + TypeText(op.params[i].type);
    }
    text += ")";
    // An operation whose result kind is None gets no ": type" suffix.
    if (op.result.kind != SoapKind::None) text += ": " + TypeText(op.result);
    return text;
}

std::string PageStart(const std::string& title) {
    // The title is escaped for both the title element and the heading.
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + HtmlEscape(title) +
           "</title></head>\n<body>\n<h1>" + HtmlEscape(title) + "</h1>\n";
}

const char* kPageEnd = "</body></html>\n";

void Answer(TWebResponse& response, bool& handled, int status, const char* contentType, std::string content) {
    response.StatusCode = status;
    response.ContentType = contentType;
    response.Content = std::move(content);
    // Setting the flag stops DispatchRequest from trying later handlers and makes it send this
    // response.
    handled = true;
}

}  // namespace

TWSDLHTMLPublish::TWSDLHTMLPublish(std::string targetNamespace, const InterfaceRegistry& interfaces)
    : TargetNamespace(std::move(targetNamespace)), interfaces_(interfaces) {}

std::string TWSDLHTMLPublish::SoapAddress(const TWebRequest& request, const InterfaceInfo& iface) {
    // Scheme, then "://", the authority, the script path, "/soap/" and the interface name, so
    // calls go back the way this request came.
    return Scheme(request) + "://" + Authority(request) + ScriptBase(request) + "/soap/" + iface.name;
}

void TWSDLHTMLPublish::ServiceInfo(TWebRequest& request, TWebResponse& response, bool& handled) {
    std::string page = PageStart("Web services");
    // An empty registry still gives a 200 page, with a note in place of the list.
    if (interfaces_.All().empty()) page += "<p>No interfaces are registered.</p>\n";
    for (const InterfaceInfo& iface : interfaces_.All()) {
        page += "<h2>" + HtmlEscape(iface.name) + "</h2>\n<p>Namespace: " + HtmlEscape(iface.ns) +
                "<br>\nAddress: " + HtmlEscape(SoapAddress(request, iface)) + "<br>\n<a href=\"" +
                HtmlEscape(WsdlLink(request, iface)) + "\">WSDL</a></p>\n<ol>\n";
        for (const OperationInfo& op : iface.operations) page += "<li>" + HtmlEscape(Signature(op)) + "</li>\n";
        page += "</ol>\n";
    }
    Answer(response, handled, 200, "text/html", page + kPageEnd);
}

void TWSDLHTMLPublish::DispatchWsdl(TWebRequest& request, TWebResponse& response, bool& handled) {
    const std::string& path = request.PathInfo();
    std::string rest;
    // The prefix is compared ignoring case: "/WSDL/IFoo" leaves "/IFoo".
    if (path.size() >= 5 && SameText(path.substr(0, 5), "/wsdl")) rest = path.substr(5);
    else rest = "?";  // not under "/wsdl": nothing published there
    // "/wsdl" and "/wsdl/" both give the list page.
    if (rest.empty() || rest == "/") {
        std::string page = PageStart("WSDL documents") + "<ul>\n";
        for (const InterfaceInfo& iface : interfaces_.All())
            page += "<li><a href=\"" + HtmlEscape(WsdlLink(request, iface)) + "\">" + HtmlEscape(iface.name) +
                    "</a></li>\n";
        Answer(response, handled, 200, "text/html", page + "</ul>\n" + kPageEnd);
        return;
    }
    // "/wsdlx" leaves "x", which gives an empty name and so a 404; "/wsdl/IFoo/" gives "IFoo".
    std::string name = rest[0] == '/' ? rest.substr(1) : std::string();
    if (!name.empty() && name.back() == '/') name.pop_back();
    const InterfaceInfo* iface = name.empty() ? nullptr : interfaces_.ByName(name);
    if (!iface) {
        Answer(response, handled, 404, "text/plain", "No interface of that name is published here.\n");
        return;
    }
    // The WSDL's service address is built from this same request, so it matches the address on the
    // HTML page.
    Answer(response, handled, 200, "text/xml", WriteWsdl(*iface, SoapAddress(request, *iface), TargetNamespace));
}

}  // namespace platform::wsdl
