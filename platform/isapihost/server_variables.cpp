/*
 * Packs every variable into one string as length-prefixed name/value pairs, which NextPair scans
 * in order. Find returns the first pair with a matching name. Join keeps one pair per name by
 * rebuilding the block when a header repeats.
 */
#include "server_variables.h"

#include "ascii_case.h"

#include <cstdint>
#include <cstring>

using namespace platform::sysutils;

namespace platform::isapihost {

namespace {

constexpr std::string_view kHeaderPrefix = "HTTP_";

// Each variable is its name's and its value's lengths, then the two texts.
struct Lengths {
    uint32_t name, value;
};

// Walks the variables; `at` moves to the next one.
bool NextPair(const std::string& block, size_t& at, std::string_view& name, std::string_view& value) {
    // The end of the block ends the walk, as the block holds only whole pairs appended by Add or
    // rebuilt by Join.
    if (at >= block.size()) return false;
    Lengths lengths;
    // The lengths are copied out because they sit at any byte offset in the string, with no
    // alignment.
    std::memcpy(&lengths, block.data() + at, sizeof lengths);
    name = std::string_view(block.data() + at + sizeof lengths, lengths.name);
    value = std::string_view(name.data() + lengths.name, lengths.value);
    at += sizeof lengths + lengths.name + lengths.value;
    return true;
}

}  // namespace

void TServerVariables::Join(std::string_view name, std::string_view value) {
    std::string_view old;
    if (!Find(name, old)) return Add(name, value);
    // Rare (a header sent twice): the pair is written anew with both values.
    std::string joined = std::string(old) + ", " + std::string(value);
    std::string rest;
    size_t at = 0;
    std::string_view n, v;
    while (NextPair(block_, at, n, v))
        if (n != name) {
            Lengths lengths{static_cast<uint32_t>(n.size()), static_cast<uint32_t>(v.size())};
            rest.append(reinterpret_cast<const char*>(&lengths), sizeof lengths).append(n).append(v);
        }
    block_ = std::move(rest);
    Add(name, joined);
}

void TServerVariables::AddHeader(std::string_view header, std::string_view value) {
    std::string name;
    name.reserve(kHeaderPrefix.size() + header.size());
    name.append(kHeaderPrefix);
    // For example, "Content-Type" becomes "HTTP_CONTENT_TYPE".
    for (char c : header) name += c == '-' ? '_' : UpperAscii(c);
    Join(name, value);
}

bool TServerVariables::Find(std::string_view name, std::string_view& value) const {
    size_t at = 0;
    std::string_view n, v;
    while (NextPair(block_, at, n, v))
        if (n == name) {
            value = v;
            return true;
        }
    return false;
}

void TServerVariables::Add(std::string_view name, std::string_view value) {
    // The block is reserved on first use, so the first kilobyte of variables needs no regrowth.
    if (block_.capacity() == 0) block_.reserve(1024);
    Lengths lengths{static_cast<uint32_t>(name.size()), static_cast<uint32_t>(value.size())};
    block_.append(reinterpret_cast<const char*>(&lengths), sizeof lengths).append(name).append(value);
}

}  // namespace platform::isapihost
