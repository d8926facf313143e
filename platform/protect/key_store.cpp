#include "key_store.h"

#include "hive_store.h"
#include "replacement_file.h"

#include <sodium.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <fcntl.h>

using namespace platform::registry;
using namespace platform::files;

namespace platform::protect {

namespace fs = std::filesystem;

namespace {

constexpr const char* kKeyFileName = "protection.key";
constexpr const char* kMachineDefault = "/var/lib/wardenfell";

std::string SystemError(int err) { return std::strerror(err); }

[[noreturn]] void Fail(const std::string& message) { throw DataProtectionError(message); }

fs::path KeyFolder(DataScope scope) {
    if (scope == DataScope::LocalMachine) {
        const char* dir = std::getenv("WARDENFELL_MACHINE_KEY_DIR");
        return dir && *dir ? fs::path(dir) : fs::path(kMachineDefault);
    }
    // Beside the settings that hold the passwords it protects, wherever they are kept.
    try {
        return HiveFilePath(RegRoot::CurrentUser).parent_path();
    } catch (const ERegistryError&) {
        Fail("Cannot find the home folder that holds the user's protection key");
    }
}

// Creates every missing folder of path with mode 0700; folders that exist,
// or that another process creates meanwhile, are left as they are.
void MakeFolders(const fs::path& path) {
    fs::path partial;
    for (const fs::path& part : path) {
        partial /= part;
        if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            Fail("Cannot create the key folder " + partial.string() + ": " + SystemError(errno));
    }
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        Fail("The key folder " + path.string() + " is not a folder");
}

void ReadWhole(int fd, const fs::path& path, ProtectionKey& key) {
    size_t done = 0;
    while (done < key.size()) {
        ssize_t got = read(fd, key.data() + done, key.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            Fail("Cannot read the key file " + path.string());
        done += size_t(got);
    }
}

// Answers false when the file does not exist yet.
bool ReadKeyFile(const fs::path& path, ProtectionKey& key) {
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return false;
        Fail("Cannot open the key file " + path.string() + ": " + SystemError(errno));
    }
    struct stat info {};
    try {
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
            Fail("The key file " + path.string() + " is not a regular file");
        if (info.st_mode & 077)
            Fail("The key file " + path.string() +
                 " may be used by other users; its mode must be 0600");
        if (info.st_size != off_t(key.size()))
            Fail("The key file " + path.string() + " is damaged: it must hold exactly " +
                 std::to_string(key.size()) + " bytes");
        ReadWhole(fd, path, key);
    } catch (...) {
        close(fd);
        sodium_memzero(key.data(), key.size());
        throw;
    }
    close(fd);
    return true;
}

// Writes a fresh key to a private temporary file and links it into place.
// link() never replaces an existing file, so when several callers race, the
// first link wins and the others read the winner's key.
void PublishNewKey(const fs::path& path) {
    ProtectionKey key;
    randombytes_buf(key.data(), key.size());
    TReplacementFile temp(path.string() + ".XXXXXX");  // mode 0600
    int err = temp.Fd() < 0 ? temp.Error() : temp.WriteDurably(key.data(), key.size());
    sodium_memzero(key.data(), key.size());
    temp.Close();
    if (err == 0 && (err = temp.LinkAs(path)) == EEXIST)
        err = 0;
    if (err != 0)
        Fail("Cannot create the key file " + path.string() + ": " + SystemError(err));
}

}  // namespace

fs::path KeyFilePath(DataScope scope) { return KeyFolder(scope) / kKeyFileName; }

void LoadOrCreateKey(DataScope scope, ProtectionKey& key) {
    fs::path path = KeyFilePath(scope);
    if (ReadKeyFile(path, key))
        return;
    MakeFolders(path.parent_path());
    PublishNewKey(path);
    if (!ReadKeyFile(path, key))
        Fail("The key file " + path.string() + " vanished while it was being created");
}

void LoadKey(DataScope scope, ProtectionKey& key) {
    fs::path path = KeyFilePath(scope);
    if (!ReadKeyFile(path, key))
        Fail("The key file " + path.string() +
             " does not exist, so data protected with it cannot be opened");
}

}  // namespace platform::protect
