#include "hive_store.h"

#include "reg_file_format.h"
#include "reg_file_writer.h"
#include "replacement_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform::files;

namespace platform::registry {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMachineDefault = "/var/lib/wardenfell";

struct RootPlace {
    const char* name;
    const char* fileName;
    bool user;  // in the user's folder, else in the machine's
};

// In the order of RegRoot.
constexpr RootPlace kRoots[] = {
    {"HKEY_CURRENT_USER", "current_user.reg", true},
    {"HKEY_LOCAL_MACHINE", "local_machine.reg", false},
    {"HKEY_CURRENT_CONFIG", "current_config.reg", false},
};

const RootPlace& Place(RegRoot root) { return kRoots[size_t(root)]; }

[[noreturn]] void Fail(const std::string& what, const fs::path& path, int err) {
    throw ERegistryError(what + " " + path.string() + ": " + std::strerror(err));
}

// Closes the descriptor it owns.
class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

const char* EnvFolder(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

fs::path HomeFolder() {
    if (const char* home = EnvFolder("HOME"))
        return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buffer(size > 0 ? size_t(size) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    throw ERegistryError("Cannot find the home folder that holds the user's settings");
}

fs::path UserFolder() {
    if (const char* dir = EnvFolder("WARDENFELL_USER_REGISTRY_DIR"))
        return dir;
    // Relative values of XDG_CONFIG_HOME are to be ignored.
    const char* config = EnvFolder("XDG_CONFIG_HOME");
    return (config && config[0] == '/' ? fs::path(config) : HomeFolder() / ".config") / "wardenfell";
}

fs::path MachineFolder() {
    const char* dir = EnvFolder("WARDENFELL_MACHINE_REGISTRY_DIR");
    return dir ? fs::path(dir) : fs::path(kMachineDefault);
}

// The user's settings hold protected passwords: private to the user. The
// machine's are readable by every user, as the machine's registry is.
mode_t FileMode(RegRoot root) { return Place(root).user ? 0600 : 0644; }
mode_t FolderMode(RegRoot root) { return Place(root).user ? 0700 : 0755; }

void MakeFolders(const fs::path& folder, mode_t mode) {
    fs::path partial;
    for (const fs::path& part : folder) {
        partial /= part;
        if (::mkdir(partial.c_str(), mode) != 0 && errno != EEXIST)
            Fail("Cannot create the registry folder", partial, errno);
    }
}

// A missing file reads as empty.
std::string ReadWhole(const fs::path& path) {
    FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
        if (errno == ENOENT)
            return {};
        Fail("Cannot open the registry file", path, errno);
    }
    std::string text;
    char buffer[65536];
    while (true) {
        ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            Fail("Cannot read the registry file", path, errno);
        if (got == 0)
            return text;
        text.append(buffer, size_t(got));
    }
}

RegFile ParseFile(RegRoot root, const fs::path& path) {
    return ParseRegFile(ReadWhole(path), RootName(root), path.string());
}

// Writes text beside path and renames it over path. The file keeps the
// permissions an operator gave it; a new one gets the root's mode. The rename
// is only durable once the folder that names the file is on disk.
void ReplaceFile(const fs::path& path, const std::string& text, mode_t newMode) {
    TReplacementFile file(path.string() + ".XXXXXX");
    if (file.Fd() < 0)
        Fail("Cannot create a temporary file beside the registry file", path, file.Error());
    if (int err = file.TakeModeOf(path, newMode))
        Fail("Cannot set the permissions of the registry file", path, err);
    if (int err = file.WriteDurably(text))
        Fail("Cannot write the registry file", path, err);
    if (int err = file.Close())
        Fail("Cannot write the registry file", path, err);
    if (int err = file.RenameOver(path))
        Fail("Cannot replace the registry file", path, err);
    if (int err = SyncFolder(path.parent_path()))
        Fail("Cannot write the registry folder", path.parent_path(), err);
}

// Holds an exclusive advisory lock on the root's lock file. The lock is not
// taken on the registry file itself, which each change replaces.
class HiveLock {
public:
    HiveLock(const fs::path& hiveFile, mode_t mode)
        : path_(hiveFile.string() + ".lock"), file_(::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, mode)) {
        if (file_.Get() < 0)
            Fail("Cannot open the lock file", path_, errno);
        while (::flock(file_.Get(), LOCK_EX) != 0)
            if (errno != EINTR)
                Fail("Cannot lock the lock file", path_, errno);
    }
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;

private:
    fs::path path_;
    FileHandle file_;  // closing it releases the lock
};

}  // namespace

const char* RootName(RegRoot root) { return Place(root).name; }

fs::path HiveFilePath(RegRoot root) {
    return (Place(root).user ? UserFolder() : MachineFolder()) / Place(root).fileName;
}

RegHive LoadHive(RegRoot root) { return ParseFile(root, HiveFilePath(root)).hive; }

RegHive UpdateHive(RegRoot root, const std::function<void(RegHive&)>& change) {
    fs::path path = HiveFilePath(root);
    MakeFolders(path.parent_path(), FolderMode(root));
    HiveLock lock(path, FileMode(root));
    RegFile read = ParseFile(root, path);
    RegHive hive = read.hive;
    change(hive);
    ReplaceFile(path, FormatRegFile(read, hive, RootName(root)), FileMode(root));
    return hive;
}

}  // namespace platform::registry
