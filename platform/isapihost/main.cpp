/*
 * Runs the host with the command line and returns its exit code.
 */
#include "run_isapi_host.h"

int main(int argc, char** argv) { return platform::isapihost::RunIsapiHost(argc, argv); }
