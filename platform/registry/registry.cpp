/*
 * TRegistry works on a copy of one root. OpenKey loads it through LoadHive into hive_, and reads
 * answer from that copy. Each write goes both into the copy and onto the writes_ queue. CloseKey,
 * which OpenKey and the destructor also call, hands the queue to StoreWrites, which replays it
 * through UpdateHive on the root as stored at that moment.
 */
#include "registry.h"

#include "reg_file_writer.h"

#include <algorithm>
#include <exception>

namespace platform::registry {

namespace {

// Texts carry their closing NUL, so "ab" becomes 61 62 00 and GetDataSize reports 3.
RegValue TextValue(const std::string& name, uint32_t type, const std::string& text) {
    RegValue value{name, type, std::vector<uint8_t>(text.begin(), text.end())};
    value.data.push_back(0);
    return value;
}

}  // namespace

TRegistry::~TRegistry() noexcept(false) {
    // While another exception unwinds, a second one thrown from here would end the program, so a
    // store failure is swallowed and those writes are lost.
    if (std::uncaught_exceptions() > 0) {
        try {
            CloseKey();
        } catch (...) {
        }
        return;
    }
    CloseKey();
}

// Strips one leading backslash, which makes the path absolute, and one trailing backslash. With
// "Software" open, "Foo\" gives "Software\Foo" and "\Foo" gives "Foo".
bool TRegistry::ResolvePath(const std::string& key, std::string& path) const {
    std::string_view rest = key;
    bool absolute = !rest.empty() && rest.front() == '\\';
    if (absolute) rest.remove_prefix(1);
    if (!rest.empty() && rest.back() == '\\') rest.remove_suffix(1);
    if (absolute || !open_ || path_.empty())
        path = rest;
    else
        path = rest.empty() ? path_ : path_ + "\\" + std::string(rest);
    std::vector<std::string> parts;
    // The length 3 puts the NUL among the characters searched; a C string argument would end
    // before it. Empty parts, as in "a\\b", also fail.
    return SplitKeyPath(path, parts) && path.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
    std::string path;
    if (!ResolvePath(key, path)) {
        lastError_ = "The key name \"" + key + "\" is not valid";
        return false;
    }
    // Closing first stores this object's pending writes, so the load below already holds them.
    CloseKey();
    RegHive hive = LoadHive(root_);
    // A root always exists, as on Windows, even before its file names it.
    if (path.empty() && !hive.FindKey(path))
        hive.CreateKey(path);
    if (!hive.FindKey(path)) {
        if (!canCreate)
            return false;
        try {
            // The key and its missing parents are stored in one change, and hive is replaced with
            // what UpdateHive returns.
            hive = UpdateHive(root_, [&](RegHive& h) { h.CreateKey(path); });
        } catch (const ERegistryError& e) {
            lastError_ = e.what();
            return false;
        }
    }
    hive_ = std::move(hive);
    // The stored path's letter case is kept, whatever case the caller used.
    path_ = hive_.FindKey(path)->path;
    open_ = true;
    return true;
}

void TRegistry::CloseKey() {
    // State is moved out and reset before storing, so the object ends up closed even when
    // StoreWrites throws.
    std::vector<RegValue> writes = std::move(writes_);
    std::string path = std::move(path_);
    writes_.clear();
    path_.clear();
    open_ = false;
    hive_ = RegHive();
    StoreWrites(path, writes);
}

// One change of the file for all the writes, made on the file as it is now,
// under its lock: values other programs wrote meanwhile stay.
void TRegistry::StoreWrites(const std::string& path, const std::vector<RegValue>& writes) const {
    if (writes.empty())
        return;
    try {
        UpdateHive(root_, [&](RegHive& h) {
            // The key is made again if the file no longer holds it. Writes are replayed in order,
            // so the last write of a name wins.
            RegKey& key = h.CreateKey(path);
            for (const RegValue& value : writes)
                RegHive::SetValue(key, value);
        });
    } catch (const ERegistryWriteError&) {
        throw;
    } catch (const ERegistryError& e) {
        // Other registry errors are rewrapped so the message names the first written value.
        throw ERegistryWriteError(writes.front().name, e.what());
    }
}

bool TRegistry::KeyExists(const std::string& key) const {
    std::string path;
    // Reads the file afresh rather than hive_, and the root always counts as existing.
    return ResolvePath(key, path) && (path.empty() || LoadHive(root_).FindKey(path) != nullptr);
}

const RegValue* TRegistry::FindValue(const std::string& name) const {
    const RegKey* key = open_ ? hive_.FindKey(path_) : nullptr;
    return key ? RegHive::FindValue(*key, name) : nullptr;
}

bool TRegistry::ValueExists(const std::string& name) const { return FindValue(name) != nullptr; }

bool TRegistry::GetDataInfo(const std::string& name, TRegDataInfo& info) const {
    const RegValue* value = FindValue(name);
    if (!value)
        return false;
    info = TRegDataInfo{value->type, value->data.size()};
    return true;
}

int TRegistry::GetDataSize(const std::string& name) const {
    TRegDataInfo info;
    return GetDataInfo(name, info) ? int(info.DataSize) : -1;
}

uint32_t TRegistry::GetDataType(const std::string& name) const {
    TRegDataInfo info;
    return GetDataInfo(name, info) ? info.RegData : uint32_t(REG_NONE);
}

std::vector<std::string> TRegistry::GetValueNames() const {
    std::vector<std::string> names;
    if (const RegKey* key = open_ ? hive_.FindKey(path_) : nullptr)
        for (const RegValue& value : key->values)
            names.push_back(value.name);
    return names;
}

// alsoType lets a second type pass; callers that want one type pass it twice.
const RegValue& TRegistry::ValueOfType(const std::string& name, uint32_t type, uint32_t alsoType) const {
    const RegValue* value = FindValue(name);
    if (!value || (value->type != type && value->type != alsoType))
        throw ERegistryError("Invalid data type for '" + name + "'");
    return *value;
}

std::string TRegistry::ReadString(const std::string& name) const {
    const RegValue& value = ValueOfType(name, REG_SZ, REG_EXPAND_SZ);
    auto end = std::find(value.data.begin(), value.data.end(), uint8_t(0));
    return std::string(value.data.begin(), end);
}

int32_t TRegistry::ReadInteger(const std::string& name) const {
    const RegValue& value = ValueOfType(name, REG_DWORD, REG_DWORD);
    if (value.data.size() != 4)
        throw ERegistryError("Invalid data type for '" + name + "'");
    return int32_t(DwordValue(value.data));
}

std::vector<uint8_t> TRegistry::ReadBinaryData(const std::string& name) const {
    return ValueOfType(name, REG_BINARY, REG_BINARY).data;
}

void TRegistry::WriteValue(RegValue value) {
    if (!open_)
        throw ERegistryWriteError(value.name, "no key is open");
    // Checks only what every form refuses, so such a value fails here. A character that
    // Windows-1252 lacks is found only when the writes are stored into a REGEDIT4 file.
    CheckValueFits(value);
    RegHive::SetValue(hive_.CreateKey(path_), value);
    writes_.push_back(std::move(value));
}

void TRegistry::WriteString(const std::string& name, const std::string& text) {
    WriteValue(TextValue(name, REG_SZ, text));
}

void TRegistry::WriteExpandString(const std::string& name, const std::string& text) {
    WriteValue(TextValue(name, REG_EXPAND_SZ, text));
}

void TRegistry::WriteInteger(const std::string& name, int32_t value) {
    WriteValue(RegValue{name, REG_DWORD, DwordBytes(uint32_t(value))});
}

void TRegistry::WriteBinaryData(const std::string& name, std::span<const uint8_t> data) {
    WriteValue(RegValue{name, REG_BINARY, std::vector<uint8_t>(data.begin(), data.end())});
}

}  // namespace platform::registry
