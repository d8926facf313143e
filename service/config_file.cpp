#include "config_file.h"

#include "base64.h"
#include "blanks.h"
#include "windows1252.h"
#include "protect.h"
#include "replacement_file.h"
#include "text_lines.h"
#include "utf8.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

using namespace platform::base64;
using namespace platform::sysutils;
using namespace platform::protect;
using namespace platform::files;
using namespace platform::utf8;

namespace tollmere {

namespace {

constexpr const char* kConnStrKey = "ZKConnStr";
constexpr const char* kTypeKey = "DSType";

std::runtime_error FileError(const std::string& what, const std::string& path, int err) {
    return std::runtime_error(what + " '" + path + "': " + std::strerror(err));
}

// Leading blanks are allowed, as hand-edited files have them; anything else
// that is not a whole decimal integer counts as 0.
int ParseInteger(const std::string& text) {
    std::string_view number = TrimLeft(text, kLineBlanks);
    if (number.empty())
        return 0;
    const char* first = number.data();
    const char* last = number.data() + number.size();
    if (*first == '+')
        ++first;
    int value = 0;
    auto [end, ec] = std::from_chars(first, last, value);
    if (first == last || ec != std::errc() || end != last)
        return 0;
    return value;
}

// Files of older servers hold their plain values in Windows-1252.
std::string AsUtf8(std::string text) {
    return IsValidUtf8(text) ? text : Windows1252ToUtf8(text);
}

void RevealConnectionString(const std::string& stored, const std::string& path, StoredConfig& config) {
    config.connectionString = AsUtf8(stored);
    auto blob = Base64Decode(stored);
    if (!blob || !IsProtectedForm(*blob))
        return;  // written by hand or by an earlier version: the value is the string itself
    try {
        config.connectionString = AsUtf8(UnprotectData(*blob, DataScope::LocalMachine));
    } catch (const std::exception& e) {
        config.protectionProblem =
            "The connection string stored in '" + path + "' cannot be unprotected: " + e.what();
    }
}

// Temporary files are named "<file>.tmp-<pid>-XXXXXX" and held locked (flock)
// by their writer until it has renamed or removed them, so one that nobody
// holds was left by a writer that died. The process id cannot tell: it is
// reused, and in a container every writer is process 1.
std::string TempPrefix(const std::string& path) { return path + ".tmp-"; }

// Other names are never touched: "<file>.backup" may be the operator's own copy.
bool IsTempName(const std::string& name, const std::string& file) {
    const std::string prefix = TempPrefix(file);
    if (name.rfind(prefix, 0) != 0)
        return false;
    const std::string rest = name.substr(prefix.size());
    const size_t dash = rest.find('-');
    return dash != std::string::npos && dash > 0 && rest.find_first_not_of("0123456789") == dash &&
           rest.size() - dash - 1 == 6;
}

bool SameFile(int fd, const std::string& path) {
    struct stat opened {}, named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

void RemoveIfUnlocked(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && SameFile(fd, path))
        ::unlink(path.c_str());
    ::close(fd);
}

void RemoveLeftovers(const std::string& path) {
    std::filesystem::path target(path);
    std::string folder = target.parent_path().empty() ? "." : target.parent_path().string();
    std::string file = target.filename().string();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;  // the write itself will report what is wrong with the folder
    while (dirent* entry = ::readdir(dir)) {
        if (IsTempName(entry->d_name, file))
            RemoveIfUnlocked((std::filesystem::path(folder) / entry->d_name).string());
    }
    ::closedir(dir);
}

// A new temporary file, locked. Another writer's clean-up may take it in the
// moment before the lock is held; then it is gone, and another is made.
TReplacementFile CreateLockedTemp(const std::string& path) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        TReplacementFile temp(TempPrefix(path) + std::to_string(::getpid()) + "-XXXXXX");
        if (temp.Fd() < 0)
            throw FileError("Cannot create configuration file", path, temp.Error());
        if (::flock(temp.Fd(), LOCK_EX) == 0 && SameFile(temp.Fd(), temp.Path()))
            return temp;
        temp.Abandon();
    }
    throw std::runtime_error("Cannot create configuration file '" + path +
                             "': its temporary files were removed as soon as they were made");
}

}  // namespace

std::optional<StoredConfig> ReadConfigFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw FileError("Cannot read configuration file", path, errno);
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            int err = errno;
            ::close(fd);
            throw FileError("Cannot read configuration file", path, err);
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);

    std::vector<std::string> lines = SplitLines(text);
    StoredConfig config;
    RevealConnectionString(FindLineValue(lines, kConnStrKey).value_or(""), path, config);
    config.dataSourceType = ParseInteger(FindLineValue(lines, kTypeKey).value_or(""));
    return config;
}

void WriteConfigFile(const std::string& path, const std::string& connectionString, int dataSourceType) {
    std::vector<uint8_t> blob = ProtectData(connectionString, DataScope::LocalMachine);
    std::string text = std::string(kConnStrKey) + "=" + Base64Encode(blob) + "\r\n" + kTypeKey + "=" +
                       std::to_string(dataSourceType) + "\r\n";

    RemoveLeftovers(path);
    TReplacementFile temp = CreateLockedTemp(path);
    // The replacement keeps the old file's permissions, so operators who
    // mend the file by hand can still read it; a new file gets the usual 0644.
    if (int err = temp.TakeModeOf(path, 0644))
        throw FileError("Cannot create configuration file", path, err);
    if (int err = temp.WriteDurably(text))
        throw FileError("Cannot write configuration file", path, err);
    // Renamed, or removed when it fails, while still locked, so no other
    // writer's clean-up takes the file first.
    if (int err = temp.RenameOver(path))
        throw FileError("Cannot replace configuration file", path, err);
}

}  // namespace tollmere
