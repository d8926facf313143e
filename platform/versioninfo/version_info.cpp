/*
 * Reads a value by opening the file, checking that it is a regular ELF file, copying its version
 * section and parsing it with ParseVersionBlock. Helpers throw the file-local ReadFailure, an
 * errno code and a reason, which GetVersionInfo alone wraps into EVersionInfoError; nothing is
 * cached between calls.
 */
#include "version_info.h"

#include "version_block.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::versioninfo {

namespace {

const char* kBlock = "040904E4";

struct ReadFailure {
    int code;
    std::string reason;
};

class FileHandle {
public:
    // Only opens; on failure fd_ is negative and errno is left for CheckRegularFile to report, so
    // no call may run between the two.
    explicit FileHandle(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~FileHandle() { if (fd_ >= 0) ::close(fd_); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

class ElfHandle {
public:
    explicit ElfHandle(int fd) : elf_(elf_begin(fd, ELF_C_READ, nullptr)) {}
    ~ElfHandle() { elf_end(elf_); }
    ElfHandle(const ElfHandle&) = delete;
    ElfHandle& operator=(const ElfHandle&) = delete;
    Elf* get() const { return elf_; }

private:
    Elf* elf_;
};

// Checked in this order, a failed open, a failed fstat, a directory and any other non-regular file
// each get their own errno code.
void CheckRegularFile(const FileHandle& file) {
    if (file.fd() < 0) throw ReadFailure{errno, "the file cannot be opened"};
    struct stat info {};
    if (fstat(file.fd(), &info) != 0) throw ReadFailure{errno, "the file cannot be read"};
    if (S_ISDIR(info.st_mode)) throw ReadFailure{EISDIR, "it is a folder"};
    if (!S_ISREG(info.st_mode)) throw ReadFailure{EINVAL, "it is not a regular file"};
}

std::string NotElf() { return std::string("it is no program file (") + elf_errmsg(-1) + ")"; }

// The bytes of the section that holds the version block; nullopt when none.
std::optional<std::string> VersionSection(Elf* elf) {
    size_t namesIndex = 0;
    if (elf_getshdrstrndx(elf, &namesIndex) != 0) throw ReadFailure{ENOEXEC, NotElf()};
    for (Elf_Scn* section = elf_nextscn(elf, nullptr); section; section = elf_nextscn(elf, section)) {
        GElf_Shdr header;
        if (!gelf_getshdr(section, &header)) throw ReadFailure{ENOEXEC, NotElf()};
        const char* name = elf_strptr(elf, namesIndex, header.sh_name);
        if (!name || std::strcmp(name, kVersionSection) != 0) continue;
        // A section with no bytes in the file gives empty text, which ParseVersionBlock refuses,
        // so it is reported as damaged (EBADMSG), not as missing (ENODATA).
        if (header.sh_type == SHT_NOBITS) return std::string();
        Elf_Data* data = elf_rawdata(section, nullptr);
        if (!data || !data->d_buf) return std::string();
        return std::string(static_cast<const char*>(data->d_buf), data->d_size);
    }
    return std::nullopt;
}

VersionValues ReadVersionBlock(const std::string& path) {
    // libelf requires elf_version before any other of its calls.
    if (elf_version(EV_CURRENT) == EV_NONE) throw ReadFailure{ENOSYS, "libelf is out of date"};
    if (path.empty()) throw ReadFailure{ENOENT, "no file is named"};
    FileHandle file(path);
    CheckRegularFile(file);
    // Declared after file, so it is destroyed first and elf_end runs before the descriptor is
    // closed, whichever throw ends the read.
    ElfHandle elf(file.fd());
    if (!elf.get() || elf_kind(elf.get()) != ELF_K_ELF) throw ReadFailure{ENOEXEC, NotElf()};
    std::optional<std::string> section = VersionSection(elf.get());
    if (!section) throw ReadFailure{ENODATA, "it has no version information"};
    std::optional<VersionValues> values = ParseVersionBlock(*section);
    if (!values) throw ReadFailure{EBADMSG, "its version information is damaged"};
    return *values;
}

std::string MissingValueReason(const VersionValues& values, const std::string& key) {
    // The block exists when any path lies under its prefix; then only the key is missing.
    std::string prefix = std::string("\\StringFileInfo\\") + kBlock + "\\";
    for (const auto& [path, value] : values)
        if (path.starts_with(prefix))
            return std::string("its string block ") + kBlock + " has no value " + key;
    auto translation = values.find(kTranslationPath);
    // find cannot fail here: ParseVersionBlock refuses a block whose first value path is not
    // kTranslationPath and stores that pair, so second is the translation list.
    return std::string("it has no string block ") + kBlock + ", only " + translation->second;
}

std::string Describe(const QString& file, const QString& key, const std::string& reason, int code) {
    return "Cannot read \"" + key.toStdString() + "\" from the version information of \"" +
           file.toStdString() + "\": " + reason + " (system error " + std::to_string(code) + ": " +
           std::strerror(code) + ").";
}

}  // namespace

EVersionInfoError::EVersionInfoError(int code, const QString& file, const QString& key,
                                     const std::string& reason)
    : Exception(Describe(file, key, reason, code)), code_(code) {}

std::string EVersionInfoError::SysText() const { return std::strerror(code_); }

QString TVersionInfo::GetVersionInfo(const QString& file, const QString& key) {
    std::string name = key.toStdString();
    try {
        VersionValues values = ReadVersionBlock(file.toStdString());
        // The key is matched exactly, letter case included, under the one string block kBlock.
        auto found = values.find(std::string("\\StringFileInfo\\") + kBlock + "\\" + name);
        if (found == values.end()) throw ReadFailure{ENOKEY, MissingValueReason(values, name)};
        return QString::fromStdString(found->second);
    } catch (const ReadFailure& failure) {
        throw EVersionInfoError(failure.code, file, key, failure.reason);
    }
}

}  // namespace platform::versioninfo
