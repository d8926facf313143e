/*
 * Holds one root as a flat vector of keys, each with its path and values; every key path and value
 * name is looked up through SameText, so a lookup can match a stored name written in other letter
 * case. CreateKey adds each missing parent path ahead of the key itself, and SetValue replaces or
 * appends within one key. The DWORD helpers fix the byte order of REG_DWORD data.
 */
#include "reg_hive.h"

#include "ascii_case.h"

#include <algorithm>

using namespace platform::sysutils;

namespace platform::registry {

namespace {

// Linear scan: the first match wins, and the result is null when none matches. The return type
// follows the constness of items, so both FindKey overloads and FindValue share it.
template <class Items>
auto FindNamed(Items& items, std::string_view name, auto nameOf) -> decltype(&items.front()) {
    for (auto& item : items)
        if (SameText(nameOf(item), name))
            return &item;
    return nullptr;
}

const std::string& KeyPathOf(const RegKey& key) { return key.path; }
const std::string& ValueNameOf(const RegValue& value) { return value.name; }

}  // namespace

ERegistryWriteError::ERegistryWriteError(const std::string& valueName, const std::string& reason)
    : ERegistryError("Failed to set data for '" + valueName + "': " + reason), valueName_(valueName) {}

std::vector<uint8_t> DwordBytes(uint32_t value) {
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

// Needs at least four bytes. d[3] is widened first because a byte promoted to int and shifted by
// 24 overflows once its top bit is set. Bytes 78 56 34 12 give 0x12345678.
uint32_t DwordValue(const std::vector<uint8_t>& d) { return d[0] | d[1] << 8 | d[2] << 16 | uint32_t(d[3]) << 24; }

bool SplitKeyPath(std::string_view path, std::vector<std::string>& parts) {
    parts.clear();
    if (path.empty())
        return true;
    size_t start = 0;
    while (true) {
        size_t end = path.find('\\', start);
        std::string_view part = path.substr(start, end == std::string_view::npos ? end : end - start);
        if (part.empty())
            return false;
        parts.emplace_back(part);
        if (end == std::string_view::npos)
            return true;
        start = end + 1;
    }
}

RegKey* RegHive::FindKey(std::string_view path) { return FindNamed(keys_, path, KeyPathOf); }

const RegKey* RegHive::FindKey(std::string_view path) const { return FindNamed(keys_, path, KeyPathOf); }

RegKey& RegHive::CreateKey(std::string_view path) {
    std::vector<std::string> parts;
    SplitKeyPath(path, parts);
    // Parents that exist keep their letter case; new parts take the caller's.
    std::string partial;
    for (const std::string& part : parts) {
        partial += partial.empty() ? part : "\\" + part;
        // Taking the stored path lets later parts chain under it: with "Software" stored, creating
        // "software\Foo" adds "Software\Foo".
        if (const RegKey* existing = FindKey(partial))
            partial = existing->path;
        else
            keys_.push_back(RegKey{partial, {}});
    }
    if (RegKey* key = FindKey(path))
        return *key;
    keys_.push_back(RegKey{std::string(path), {}});  // the root itself
    return keys_.back();
}

const RegValue* RegHive::FindValue(const RegKey& key, std::string_view name) {
    return FindNamed(key.values, name, ValueNameOf);
}

void RegHive::SetValue(RegKey& key, RegValue value) {
    if (RegValue* existing = FindNamed(key.values, value.name, ValueNameOf))
        *existing = std::move(value);
    else
        key.values.push_back(std::move(value));
}

}  // namespace platform::registry
