// A settings folder of the test's own for as long as the object lives: the
// user's registry file and key file go there, never to the real user's.
#pragma once

#include <QTemporaryDir>

class PrivateSettings {
public:
    PrivateSettings() {
        qputenv("XDG_CONFIG_HOME", folder_.path().toUtf8());
        qputenv("WARDENFELL_USER_REGISTRY_DIR", folder_.filePath("registry").toUtf8());
    }
    ~PrivateSettings() {
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("WARDENFELL_USER_REGISTRY_DIR");
    }
    PrivateSettings(const PrivateSettings&) = delete;
    PrivateSettings& operator=(const PrivateSettings&) = delete;

private:
    QTemporaryDir folder_;
};
