/*
 * Points the config and registry folders at a private temp folder and sets TZ. Each earlier value
 * is kept in saved_, and the destructor restores them. tzset makes the C time functions pick up
 * TZ, both when it is set and when it is restored.
 */
#include "private_settings.h"

#include "datetime.h"

#include <ctime>

using namespace platform::datetime;

PrivateSettings::PrivateSettings(const char* timeZone) {
    Set("XDG_CONFIG_HOME", Folder().toUtf8());
    Set("WARDENFELL_USER_REGISTRY_DIR", Folder().toUtf8());
    Set("TZ", timeZone);
    tzset();
}

PrivateSettings::~PrivateSettings() {
    SetTestClock(std::nullopt);
    for (const auto& [name, value] : saved_) {
        if (value) qputenv(name, *value);
        else qunsetenv(name);
    }
    tzset();
}

void PrivateSettings::Set(const char* name, const QByteArray& value) {
    // Saves the old value, or nullopt if unset, so the destructor can remove variables that were
    // absent before.
    saved_.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                              : std::nullopt);
    qputenv(name, value);
}
