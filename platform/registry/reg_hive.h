// The keys and typed values of one registry root, in the order they were
// made, as the registry layer holds them between its file and its users.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

// The value types the program uses by name; any other type number is kept as it is.
enum RegDataType : uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
};

// REG_SZ or REG_EXPAND_SZ.
inline bool IsTextType(uint32_t type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

// Raised by the registry layer: a damaged file (with its path and line), or a
// value that cannot be read in the asked type.
class ERegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A write that could not be stored; the message names the value and says why.
class ERegistryWriteError : public ERegistryError {
public:
    ERegistryWriteError(const std::string& valueName, const std::string& reason);
    const std::string& ValueName() const { return valueName_; }

private:
    std::string valueName_;
};

// Texts (REG_SZ, REG_EXPAND_SZ) are held as UTF-8 bytes with their closing NUL.
struct RegValue {
    std::string name;  // empty: the key's default value
    uint32_t type = REG_NONE;
    std::vector<uint8_t> data;
    bool operator==(const RegValue&) const = default;
};

struct RegKey {
    std::string path;  // below the root, parts joined by '\'; empty: the root itself
    std::vector<RegValue> values;  // in enumeration order
};

// A REG_DWORD's data: four bytes, least significant first.
std::vector<uint8_t> DwordBytes(uint32_t value);
uint32_t DwordValue(const std::vector<uint8_t>& fourBytes);

// A value's data seen as the bytes of a text.
inline std::string_view AsText(const std::vector<uint8_t>& data) {
    return {reinterpret_cast<const char*>(data.data()), data.size()};
}

// Splits a key path at its backslashes; false when a part is empty.
bool SplitKeyPath(std::string_view path, std::vector<std::string>& parts);

class RegHive {
public:
    const std::vector<RegKey>& Keys() const { return keys_; }
    RegKey* FindKey(std::string_view path);
    const RegKey* FindKey(std::string_view path) const;
    // Finds the key or makes it, with every missing parent before it.
    RegKey& CreateKey(std::string_view path);

    static const RegValue* FindValue(const RegKey& key, std::string_view name);
    // Replaces a value of the same name, whatever its type, or appends it.
    static void SetValue(RegKey& key, RegValue value);

private:
    std::vector<RegKey> keys_;
};

}  // namespace platform::registry
