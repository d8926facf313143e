// Protected data: text sealed with a secret key of the current user or of
// this machine, in place of CryptProtectData / CryptUnprotectData.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::protect {

enum class DataScope { CurrentUser, LocalMachine };

// Raised when data cannot be protected or opened; the message names a key
// file's path where one is at fault, never a key or the data itself.
class DataProtectionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Seals plain with the scope's key, making the key on first use.
std::vector<uint8_t> ProtectData(std::string_view plain, DataScope scope);

// Whether the bytes carry the mark of ProtectData's blobs (whatever key
// sealed them): bytes without it are no protected data at all.
bool IsProtectedForm(std::span<const uint8_t> blob);

// Opens a blob made by ProtectData with the same scope's key; never creates a
// key. Throws DataProtectionError when the blob is damaged, cut short, or
// sealed with another key, or the key file is missing or unusable.
std::string UnprotectData(std::span<const uint8_t> blob, DataScope scope);

}  // namespace platform::protect
