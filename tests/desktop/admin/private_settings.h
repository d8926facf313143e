// The program's main window and its settings for one test, the settings kept
// in a folder of the test's own so that tests never touch the user's and can
// run side by side.
#pragma once

#include "temp_folder.h"

class PrivateSettings {
public:
    // Points the settings store at a new folder, then makes FormMain, which
    // makes AppOptions.
    PrivateSettings();
    // Frees FormMain, which frees AppOptions.
    ~PrivateSettings();
    PrivateSettings(const PrivateSettings&) = delete;
    PrivateSettings& operator=(const PrivateSettings&) = delete;

private:
    TempFolder folder_;
};
