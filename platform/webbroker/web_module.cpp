/*
 * Dispatches one request through a web module's handlers, sharing one handled flag across every
 * step. BeforeDispatch may claim the request first. The actions are compared next, by exact path
 * ignoring case, and then the dispatch components, by wildcard pattern, each also filtered by HTTP
 * method. A claimed request whose answer has not been sent is sent at the end.
 */
#include "web_module.h"

#include "path_pattern.h"

using namespace platform::sysutils;

namespace platform::webbroker {

bool MethodTypeMatches(TMethodType type, const std::string& method) {
    switch (type) {
    case TMethodType::mtAny: return true;
    case TMethodType::mtGet: return SameText(method, "GET");
    case TMethodType::mtPut: return SameText(method, "PUT");
    case TMethodType::mtPost: return SameText(method, "POST");
    case TMethodType::mtHead: return SameText(method, "HEAD");
    }
    // Reached only for a value outside the listed enumerators.
    return false;
}

TWebActionItem& TWebModule::AddAction(std::string name, std::string pathInfo, THTTPMethodEvent handler,
                                      TMethodType method) {
    // The returned reference points into the vector, so a later AddAction may reallocate it and
    // leave the reference dangling.
    Actions.push_back({std::move(name), std::move(pathInfo), method, std::move(handler)});
    return Actions.back();
}

TWebDispatch& TWebModule::AddDispatch(std::string name, std::string pathInfo, THTTPMethodEvent handler,
                                      TMethodType method) {
    DispatchComponents.push_back({std::move(name), std::move(pathInfo), method, std::move(handler)});
    return DispatchComponents.back();
}

bool TWebModule::DispatchRequest(TWebRequest& request, TWebResponse& response) {
    bool handled = false;
    // When BeforeDispatch sets the flag, no action or component runs, but the response is still
    // sent below.
    if (BeforeDispatch) BeforeDispatch(*this, request, response, handled);
    for (auto& action : Actions) {
        if (handled) break;
        if (action.OnAction && SameText(action.PathInfo, request.PathInfo()) &&
            MethodTypeMatches(action.MethodType, request.Method())) {
            // A handler that leaves the flag untouched counts as having handled the request; it
            // must clear the flag to pass the request on to later entries.
            handled = true;  // a handler that declines clears it
            action.OnAction(*this, request, response, handled);
        }
    }
    for (auto& component : DispatchComponents) {
        if (handled) break;
        // Here the path is a pattern: "soap*" matches "/soap/IFoo", since the pattern gets a
        // leading "/".
        if (component.OnDispatch && PathMatchesPattern(component.PathInfo, request.PathInfo()) &&
            MethodTypeMatches(component.MethodType, request.Method())) {
            handled = true;
            component.OnDispatch(*this, request, response, handled);
        }
    }
    // An unclaimed request sends nothing and answers false, leaving the reply to the caller.
    if (handled && !response.Sent()) response.SendResponse();
    return handled;
}

}  // namespace platform::webbroker
