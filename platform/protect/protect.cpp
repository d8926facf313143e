/*
 * Seals text with XChaCha20-Poly1305 under the scope's key from the key store, and opens such
 * blobs again. ProtectData loads or creates the key, writes the header and a random nonce, and
 * encrypts straight into the rest of the blob. UnprotectData checks the magic and the version
 * before it loads the existing key, so a malformed blob is refused without any key file being
 * read. Both hold the key in a ScopedKey, which wipes it on leaving, and both call sodium_init
 * first.
 */
#include "protect.h"

#include "key_store.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>

namespace platform::protect {

namespace {

// Blob: magic, version, nonce, then the ciphertext with its tag. Magic and
// version are bound as associated data, so neither can be changed unnoticed.
constexpr uint8_t kHeader[] = {'W', 'F', 'P', 'D', 1};
constexpr size_t kHeaderSize = sizeof kHeader;
// A blob is 5 + 24 + plain size + 16 bytes, so empty text seals to 45 bytes.
constexpr size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t kTagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// The key array is handed to libsodium as is, so its size must match the cipher's key size.
static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == sizeof(ProtectionKey));

// sodium_init answers 1 when the library is already set up, so repeated calls are harmless; only a
// negative result fails.
void RequireSodium() {
    if (sodium_init() < 0)
        throw DataProtectionError("The cryptography library could not be initialised");
}

// Holds the scope's key and wipes it when it goes out of scope.
struct ScopedKey {
    enum Use { kSeal, kOpen };
    ScopedKey(DataScope scope, Use use) {
        if (use == kSeal) LoadOrCreateKey(scope, key);
        else LoadKey(scope, key);
    }
    ~ScopedKey() { sodium_memzero(key.data(), key.size()); }
    ProtectionKey key;
};

}  // namespace

std::vector<uint8_t> ProtectData(std::string_view plain, DataScope scope) {
    RequireSodium();
    ScopedKey key(scope, ScopedKey::kSeal);
    // The buffer is sized for the exact output, so the sealed size always ends as plain size plus
    // the tag and nothing is trimmed.
    std::vector<uint8_t> blob(kHeaderSize + kNonceSize + plain.size() + kTagSize);
    std::memcpy(blob.data(), kHeader, kHeaderSize);
    uint8_t* nonce = blob.data() + kHeaderSize;
    randombytes_buf(nonce, kNonceSize);
    unsigned long long sealedSize = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        nonce + kNonceSize, &sealedSize, reinterpret_cast<const uint8_t*>(plain.data()),
        plain.size(), kHeader, kHeaderSize, nullptr, nonce, key.key.data());
    return blob;
}

bool IsProtectedForm(std::span<const uint8_t> blob) {
    // Only the four magic bytes are compared, not the version byte, so UnprotectData can report an
    // unknown version apart from foreign bytes.
    return blob.size() >= kHeaderSize + kNonceSize + kTagSize &&
           std::equal(kHeader, kHeader + kHeaderSize - 1, blob.begin());
}

std::string UnprotectData(std::span<const uint8_t> blob, DataScope scope) {
    RequireSodium();
    if (!IsProtectedForm(blob))
        throw DataProtectionError("The data is not in protected form");
    if (blob[kHeaderSize - 1] != kHeader[kHeaderSize - 1])
        throw DataProtectionError("The protected data has a format version this program does not know");

    // The key is loaded only after the format checks, and kOpen never creates one.
    ScopedKey key(scope, ScopedKey::kOpen);
    const uint8_t* nonce = blob.data() + kHeaderSize;
    const uint8_t* sealed = nonce + kNonceSize;
    size_t sealedSize = blob.size() - kHeaderSize - kNonceSize;
    // IsProtectedForm guarantees that sealedSize is at least kTagSize, so this cannot underflow.
    std::string plain(sealedSize - kTagSize, '\0');
    unsigned long long plainSize = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<uint8_t*>(plain.data()), &plainSize, nullptr, sealed, sealedSize,
            kHeader, kHeaderSize, nonce, key.key.data()) != 0) {
        // The buffer is wiped before the throw, so its contents do not outlive the failure.
        sodium_memzero(plain.data(), plain.size());
        throw DataProtectionError("The protected data could not be opened with the key file " +
                                  KeyFilePath(scope).string() +
                                  ": it was protected with another key (of another machine or "
                                  "user, or one replaced since) or is damaged");
    }
    return plain;
}

}  // namespace platform::protect
