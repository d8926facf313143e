/*
 * Leaves a non-empty XDG_RUNTIME_DIR as it is; otherwise points it at a new folder that folder_
 * owns.
 */
#include "runtime_folder.h"

#include <stdlib.h>

PrivateRuntimeFolder::PrivateRuntimeFolder() {
    const char* given = getenv("XDG_RUNTIME_DIR");
    if (given && *given) return;
    folder_ = std::make_unique<TempFolder>("varnholt-runtime");  // mkdtemp makes it 0700
    setenv("XDG_RUNTIME_DIR", folder_->Folder().c_str(), 1);
}
