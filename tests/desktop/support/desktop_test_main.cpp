// Runs the tests inside an offscreen application object, as the program runs
// its windows inside its own.
#include "application.h"
#include "runtime_folder.h"

#include <gtest/gtest.h>

using namespace platform::forms;

int main(int argc, char** argv) {
    PrivateRuntimeFolder runtime;
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    ::testing::InitGoogleTest(&argc, argv);
    TApplication app(argc, argv);
    app.SetTitle("Varnholt");
    return RUN_ALL_TESTS();
}
