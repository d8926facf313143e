// Where each registry root lives on disk, and how it is read and changed:
// changes are made under an advisory lock on the freshly re-read file and
// land through a temporary file and a rename, so running copies of the
// program never lose each other's values and a crash never leaves half a file.
// A change rewrites only the lines of the values it changes: the operator's
// comments and the lines the program cannot read stay as they stand, and the
// file keeps the form the registry editor or the operator gave it.
#pragma once

#include "reg_hive.h"

#include <filesystem>
#include <functional>
#include <string>

namespace platform::registry {

enum class RegRoot { CurrentUser, LocalMachine, CurrentConfig };

// "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_CURRENT_CONFIG".
const char* RootName(RegRoot root);

// The current user's root: $WARDENFELL_USER_REGISTRY_DIR, else
// $XDG_CONFIG_HOME/wardenfell (~/.config/wardenfell when unset), file
// current_user.reg. The machine's two roots: $WARDENFELL_MACHINE_REGISTRY_DIR,
// else /var/lib/wardenfell, files local_machine.reg and current_config.reg.
std::filesystem::path HiveFilePath(RegRoot root);

// The root's keys as the file holds them now; a missing file holds none, and
// a damaged line none of its own. Throws ERegistryError when the file cannot
// be read or is no registry file at all.
RegHive LoadHive(RegRoot root);

// Re-reads the file under the lock, lets change edit it, and stores the
// result durably (file and folder synced): one replacement of the file per
// call. Answers what was stored. Throws ERegistryError when the file cannot be
// stored, or when it is no registry file at all, which it then leaves untouched.
RegHive UpdateHive(RegRoot root, const std::function<void(RegHive&)>& change);

}  // namespace platform::registry
