/*
 * Redirects registry and XDG settings into a private temporary folder, then makes FormMain; the
 * destructor frees FormMain before the folder goes.
 */
#include "private_settings.h"

#include "form_main.h"

#include <stdlib.h>

PrivateSettings::PrivateSettings() {
    setenv("WARDENFELL_USER_REGISTRY_DIR", folder_.Path("registry").c_str(), 1);
    setenv("XDG_CONFIG_HOME", folder_.Path("config").c_str(), 1);
    FormMain = new TFormMain;
}

PrivateSettings::~PrivateSettings() {
    delete FormMain;
    FormMain = nullptr;
}
