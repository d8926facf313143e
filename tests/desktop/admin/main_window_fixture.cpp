#include "main_window_fixture.h"

#include "form_main.h"

MainWindowFixture::MainWindowFixture() { FormMain = new TFormMain; }

MainWindowFixture::~MainWindowFixture() {
    delete FormMain;
    FormMain = nullptr;
}
