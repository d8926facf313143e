// The secret key of each data-protection scope, kept in a file of its own
// that the first user of the scope creates.
#pragma once

#include "protect.h"

#include <array>
#include <cstdint>
#include <filesystem>

namespace platform::protect {

using ProtectionKey = std::array<uint8_t, 32>;

// The key file of a scope: for the user, in the folder of the user's settings
// file (see HiveFilePath); for the machine, in $WARDENFELL_MACHINE_KEY_DIR (or
// /var/lib/wardenfell).
std::filesystem::path KeyFilePath(DataScope scope);

// Reads the scope's key into key, creating folder and file when missing.
// Concurrent first callers, in threads or processes, all end with one key.
void LoadOrCreateKey(DataScope scope, ProtectionKey& key);

// Reads the scope's key into key and never creates one: opening data needs the
// key that sealed it, and a fresh one would only hide the missing file.
// Throws DataProtectionError naming the key file, its path and what is wrong.
void LoadKey(DataScope scope, ProtectionKey& key);

}  // namespace platform::protect
