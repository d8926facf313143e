// A private runtime folder (XDG_RUNTIME_DIR) for a test program that makes a
// Qt application: a desktop session gives one, a build or CI shell does not,
// and Qt then warns and falls back to a folder it shares with other programs.
#pragma once

#include <memory>

#include "temp_folder.h"

class PrivateRuntimeFolder {
public:
    // Makes a folder of mode 0700 and names it in XDG_RUNTIME_DIR, unless that
    // already names one; the folder goes with the object.
    PrivateRuntimeFolder();
    PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
    PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;

private:
    std::unique_ptr<TempFolder> folder_;
};
