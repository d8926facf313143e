// TRegistry: the class library's registry object, over the registry files of
// this layer. One key is open at a time; reads answer from the root as it was
// when the key was opened, with this object's own writes. The writes to a key
// land on disk together when it is closed, in one locked change of the file.
#pragma once

#include "hive_store.h"
#include "reg_hive.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform::registry {

using HKEY = RegRoot;
constexpr HKEY HKEY_CURRENT_USER = RegRoot::CurrentUser;
constexpr HKEY HKEY_LOCAL_MACHINE = RegRoot::LocalMachine;
constexpr HKEY HKEY_CURRENT_CONFIG = RegRoot::CurrentConfig;

struct TRegDataInfo {
    uint32_t RegData = REG_NONE;  // the value's type
    size_t DataSize = 0;          // bytes; texts count their UTF-8 bytes and the closing NUL
};

class TRegistry {
public:
    explicit TRegistry(HKEY root = HKEY_CURRENT_USER) : root_(root) {}
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;
    // Closes the open key; a failure to store its writes is thrown unless
    // another error is already unwinding, which then stays the one reported.
    ~TRegistry() noexcept(false);

    HKEY RootKey() const { return root_; }
    // The open key's path below the root; empty when none or the root is open.
    std::string CurrentPath() const { return path_; }

    // Closes the open key first, then opens key, relative to the key that was
    // open unless it begins with '\'. Without
    // canCreate a missing key answers false; with it, the key and its missing
    // parents are made, and false means they could not be stored (LastError
    // says why). Throws ERegistryError when the root's file is damaged.
    bool OpenKey(const std::string& key, bool canCreate);
    // Stores the writes made since the key was opened, then closes it (also
    // when they cannot be stored). Throws ERegistryWriteError "Failed to set
    // data for '<first written name>': <why>"; none of them is stored then.
    void CloseKey();
    bool KeyExists(const std::string& key) const;
    const std::string& LastError() const { return lastError_; }

    // Of the open key; false or nothing when no key is open.
    bool ValueExists(const std::string& name) const;
    bool GetDataInfo(const std::string& name, TRegDataInfo& info) const;
    // -1 when there is no such value.
    int GetDataSize(const std::string& name) const;
    // REG_NONE when there is no such value.
    uint32_t GetDataType(const std::string& name) const;
    std::vector<std::string> GetValueNames() const;

    // Throw ERegistryError "Invalid data type for '<name>'" when the value is
    // missing or of another type (or, for integers, not 4 bytes long).
    std::string ReadString(const std::string& name) const;  // REG_SZ or REG_EXPAND_SZ, to its first NUL
    int32_t ReadInteger(const std::string& name) const;     // REG_DWORD
    std::vector<uint8_t> ReadBinaryData(const std::string& name) const;  // REG_BINARY

    // Each replaces any value of that name, whatever its type, when the key is
    // closed. Throw ERegistryWriteError "Failed to set data for '<name>': <why>"
    // when no key is open or the value cannot be stored in the file's format.
    void WriteString(const std::string& name, const std::string& text);
    void WriteExpandString(const std::string& name, const std::string& text);
    void WriteInteger(const std::string& name, int32_t value);
    void WriteBinaryData(const std::string& name, std::span<const uint8_t> data);

private:
    bool ResolvePath(const std::string& key, std::string& path) const;
    const RegValue* FindValue(const std::string& name) const;
    const RegValue& ValueOfType(const std::string& name, uint32_t type, uint32_t alsoType) const;
    void WriteValue(RegValue value);
    void StoreWrites(const std::string& path, const std::vector<RegValue>& writes) const;

    HKEY root_;
    bool open_ = false;
    std::string path_;
    RegHive hive_;  // the root as read when the key was opened, with the writes since
    std::vector<RegValue> writes_;  // to the open key, in order, not yet stored
    std::string lastError_;
};

}  // namespace platform::registry
