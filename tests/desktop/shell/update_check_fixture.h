// What the update-check tests share: the dialog's texts, the request the
// running test program sends, private settings, and one check run through
// the dialog from its showing to a button press.
#pragma once

#include "datetime.h"
#include "private_settings.h"
#include "scripted_dialogs.h"

#include <QString>
#include <gtest/gtest.h>
#include <string>

extern const QString kChecking, kCurrent, kUpdate, kFailed;
// "/download/updverchk.asp?vermaj=..." for the project's own version.
extern const std::string kQueryPath;
// The header lines after Host, in order, without a proxy's credentials.
extern const std::string kAcceptAndAgent;
inline constexpr platform::datetime::TDateTime kLongAgo = 36526.0;  // 2000-01-01

struct Outcome {
    QString status;
    int result = 0;
    bool animating = false;
    bool cursorRestored = false;
    QString cause;  // the status label's tool tip
};

struct ProxySettings {
    bool useProxy;
    std::string address;  // host:port
    bool useAuth;
    QString user, password;
};

class UpdateCheckFixture : public ::testing::Test {
protected:
    PrivateSettings settings;
    ScriptedDialogs dialogs;

    void SetUp() override;
    void TearDown() override;

    static platform::datetime::TDateTime Today();
    void UseProxy(const ProxySettings& proxy);
    // Opens the dialog against publisher, waits for the check to end, then
    // presses pressed ("ButtonOK" or "ButtonCancel").
    Outcome Check(const std::string& publisher, const char* pressed = "ButtonOK");
};
