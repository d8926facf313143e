// The publisher's web host (host or host:port): the update check asks it, and
// the client log-in page lies on it. Set at build time; the environment
// variable WARDENFELL_PUBLISHER overrides it.
#pragma once

#include <QString>

namespace varnholt {

// Throws Exception when WARDENFELL_PUBLISHER holds something else than host[:port].
QString PublisherHost();

}  // namespace varnholt
