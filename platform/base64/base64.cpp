/*
 * Converts bytes to and from Base64 with libsodium's original variant, calling sodium_init before
 * each conversion and throwing std::runtime_error when it fails.
 */
#include "base64.h"

#include <sodium.h>

#include <stdexcept>

namespace platform::base64 {

namespace {

void RequireSodium() {
    if (sodium_init() < 0)
        throw std::runtime_error("The cryptography library could not be initialised");
}

constexpr int kVariant = sodium_base64_VARIANT_ORIGINAL;

}  // namespace

std::string Base64Encode(std::span<const uint8_t> bytes) {
    RequireSodium();
    std::string text(sodium_base64_encoded_len(bytes.size(), kVariant), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), kVariant);
    text.resize(text.size() - 1);  // the encoder's terminating NUL
    return text;
}

std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text) {
    RequireSodium();
    // Room for three bytes per four characters plus three spare, which covers text whose length is
    // not a multiple of four: 6 characters give 3 + 3 = 6 bytes.
    std::vector<uint8_t> bytes(text.size() / 4 * 3 + 3);
    size_t length = 0;
    // No end pointer: the decoder then refuses anything left after the text.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr,
                          &length, nullptr, kVariant) != 0)
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

}  // namespace platform::base64
