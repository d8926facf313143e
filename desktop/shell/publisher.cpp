#include "publisher.h"

#include "exceptions.h"

#include <QRegularExpression>

using namespace platform::sysutils;

namespace varnholt {

QString PublisherHost() {
    QString host = qEnvironmentVariableIsEmpty("WARDENFELL_PUBLISHER")
                       ? QString(VARNHOLT_PUBLISHER_HOST)
                       : qEnvironmentVariable("WARDENFELL_PUBLISHER");
    // The host goes into an address as it is, so it may not bring a path or user of its own.
    static const QRegularExpression hostAndPort(R"(^([A-Za-z0-9.-]+|\[[0-9A-Fa-f:.]+\])(:[0-9]{1,5})?$)");
    if (!hostAndPort.match(host).hasMatch())
        throw Exception("The publisher's host \"" + host.toStdString() +
                        "\" (WARDENFELL_PUBLISHER) is not a host name with an optional port");
    return host;
}

}  // namespace varnholt
