/*
 * Builds the main window, and on request the two dialogs, publishing each through the global
 * pointers FormMain, FormOptions and FormAbout. The publisher variable is set before TFormMain is
 * made. Teardown runs in reverse: clear the global, free the dialogs, then the main window, and
 * remove the variable last.
 */
#include "main_window_fixture.h"

#include "form_about.h"
#include "form_main.h"
#include "form_options.h"

#include <QtGlobal>

using namespace varnholt;

MainWindowFixture::MainWindowFixture(Windows windows) {
    if (windows == kWithDialogs) {
        // Answers every request with the four-byte body "True", closing each connection.
        publisher_ = std::make_unique<RawHttpServer>(
            "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\nTrue");
        qputenv("WARDENFELL_PUBLISHER", publisher_->Address().c_str());
    }
    main_ = std::make_unique<TFormMain>();
    FormMain = main_.get();
    main_->SetParamCount(1);  // no start-up timers
    if (windows == kWithDialogs) {
        options_ = std::make_unique<TFormOptions>();
        FormOptions = options_.get();
        about_ = std::make_unique<TFormAbout>();
        FormAbout = about_.get();
    }
}

MainWindowFixture::~MainWindowFixture() {
    if (about_) FormAbout = nullptr;
    about_.reset();
    if (options_) FormOptions = nullptr;
    options_.reset();
    main_.reset();  // and the help window it owns
    FormMain = nullptr;
    if (publisher_) qunsetenv("WARDENFELL_PUBLISHER");
}
