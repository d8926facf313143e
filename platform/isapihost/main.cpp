#include "run_isapi_host.h"

int main(int argc, char** argv) { return RunIsapiHost(argc, argv); }
