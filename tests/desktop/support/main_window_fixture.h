// The program's main window for one test, over settings kept in a folder of
// the test's own: FormMain, which makes AppOptions, lives as long as the
// object; with the dialogs, so do FormOptions and FormAbout, made as the
// program makes them, and a publisher on loopback for the update check.
#pragma once

#include <memory>

#include "private_settings.h"
#include "raw_http_server.h"

namespace varnholt {
class TFormAbout;
class TFormMain;
class TFormOptions;
}  // namespace varnholt

class MainWindowFixture {
public:
    enum Windows { kMainOnly, kWithDialogs };

    // The main window is not shown, and sets no start-up timers.
    explicit MainWindowFixture(Windows windows = kMainOnly);
    // Frees the dialogs and FormMain, which frees AppOptions, before the
    // settings folder goes.
    ~MainWindowFixture();
    MainWindowFixture(const MainWindowFixture&) = delete;
    MainWindowFixture& operator=(const MainWindowFixture&) = delete;

private:
    PrivateSettings settings_;
    // Says an update is there, so the update check never leaves loopback.
    std::unique_ptr<RawHttpServer> publisher_;
    std::unique_ptr<varnholt::TFormMain> main_;
    std::unique_ptr<varnholt::TFormOptions> options_;
    std::unique_ptr<varnholt::TFormAbout> about_;
};
