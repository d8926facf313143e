// The base of a web module: a BeforeDispatch event, an action list matched by
// exact path and dispatch components matched by path pattern.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "web_request.h"
#include "web_response.h"

namespace platform::webbroker {

class TWebModule;

// Sender, request, response and the "handled" flag.
using THTTPMethodEvent = std::function<void(TWebModule& sender, TWebRequest& request, TWebResponse& response,
                                            bool& handled)>;

enum class TMethodType { mtAny, mtGet, mtPut, mtPost, mtHead };

// An action: taken by the exact path (any letter case) and method.
struct TWebActionItem {
    std::string Name;
    std::string PathInfo;
    TMethodType MethodType = TMethodType::mtAny;
    THTTPMethodEvent OnAction;
};

// A dispatch component's WebDispatch: taken by path pattern ("soap*") and method.
struct TWebDispatch {
    std::string Name;
    std::string PathInfo;
    TMethodType MethodType = TMethodType::mtAny;
    THTTPMethodEvent OnDispatch;
};

class TWebModule {
public:
    TWebModule() = default;
    virtual ~TWebModule() = default;
    TWebModule(const TWebModule&) = delete;
    TWebModule& operator=(const TWebModule&) = delete;

    THTTPMethodEvent BeforeDispatch;
    std::vector<TWebActionItem> Actions;
    std::vector<TWebDispatch> DispatchComponents;

    TWebActionItem& AddAction(std::string name, std::string pathInfo, THTTPMethodEvent handler,
                              TMethodType method = TMethodType::mtAny);
    TWebDispatch& AddDispatch(std::string name, std::string pathInfo, THTTPMethodEvent handler,
                              TMethodType method = TMethodType::mtAny);

    // BeforeDispatch, then the actions, then the components, until one sets
    // the flag; answers whether one did. An answer not yet sent is sent.
    bool DispatchRequest(TWebRequest& request, TWebResponse& response);
};

bool MethodTypeMatches(TMethodType type, const std::string& method);

}  // namespace platform::webbroker
