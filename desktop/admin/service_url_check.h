// The server-address check the Remote Administrator asks before it connects.
// The main window makes it; the Remote Administrator reaches it through this
// interface, so it does not depend on the window that opens it.
#pragma once

#include <QString>

namespace varnholt::admin {

class IServiceUrlCheck {
public:
    // True when the address may be used: it names the service's SOAP interface,
    // or the operator chose to try it anyway.
    virtual bool CheckServiceURL(const QString& url) = 0;

protected:
    ~IServiceUrlCheck() = default;
};

// The check offered by the main window while it exists; null before and after.
IServiceUrlCheck* ServiceUrlCheck();
// Offers check; the main window calls it as it is made, and with null as it goes.
void SetServiceUrlCheck(IServiceUrlCheck* check);

}  // namespace varnholt::admin
