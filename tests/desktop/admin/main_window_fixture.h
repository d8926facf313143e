// The program's main window for one test, over settings kept in a folder of
// the test's own: FormMain, which makes AppOptions, lives as long as the object.
#pragma once

#include "private_settings.h"

class MainWindowFixture {
public:
    MainWindowFixture();
    // Frees FormMain, which frees AppOptions, before the settings folder goes.
    ~MainWindowFixture();
    MainWindowFixture(const MainWindowFixture&) = delete;
    MainWindowFixture& operator=(const MainWindowFixture&) = delete;

private:
    PrivateSettings settings_;
};
