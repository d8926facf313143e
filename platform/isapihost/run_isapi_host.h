// The host program: parse the command line, serve until SIGINT or SIGTERM,
// terminate the module and answer the exit code.
#pragma once

namespace platform::isapihost {

int RunIsapiHost(int argc, char** argv);

}  // namespace platform::isapihost
