/*
 * Gives the global FormMain a fresh main window for the fixture's lifetime.
 */
#include "main_window_fixture.h"

#include "form_main.h"

using namespace varnholt;

MainWindowFixture::MainWindowFixture() { FormMain = new TFormMain; }

MainWindowFixture::~MainWindowFixture() {
    delete FormMain;
    FormMain = nullptr;
}
