// Runs the tests inside the program's application object on a virtual X
// server with a window manager, so that focus, key events and captions are
// the window system's own. Listing the tests needs no X server.
#include "application.h"
#include "runtime_folder.h"
#include "x_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using namespace platform::forms;

int main(int argc, char** argv) {
    PrivateRuntimeFolder runtime;
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<XSession> session;
    if (::testing::GTEST_FLAG(list_tests)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        try {
            session = std::make_unique<XSession>();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        qputenv("DISPLAY", session->Display().c_str());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    int result = 0;
    {
        TApplication app(argc, argv);
        app.SetTitle("Varnholt");
        result = RUN_ALL_TESTS();
    }
    return result;
}
