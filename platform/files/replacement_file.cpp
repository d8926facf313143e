/*
 * Creates a uniquely named temporary file beside a target, writes and flushes it, then puts it in
 * place by rename or hard link. removeName_ decides whether the destructor unlinks the temporary
 * name. TakeModeOf and WriteDurably need the open descriptor, so they come before Close;
 * RenameOver and LinkAs act on the name and may follow it. SyncFolder then flushes the folder
 * entry.
 */
#include "replacement_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform::files {

TReplacementFile::TReplacementFile(std::string pattern) : path_(std::move(pattern)) {
    // mkostemp rewrites the XXXXXX in path_ in place, so path_ holds the real name afterwards.
    fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
    error_ = fd_ < 0 ? errno : 0;
    // removeName_ is set only when a file was made, so a failed creation never unlinks the
    // pattern's name.
    removeName_ = fd_ >= 0;
}

TReplacementFile::~TReplacementFile() {
    if (removeName_) ::unlink(path_.c_str());
    if (fd_ >= 0) ::close(fd_);
}

// The moved-from object is left with fd -1 and removeName_ false, so its destructor neither
// unlinks nor closes anything.
TReplacementFile::TReplacementFile(TReplacementFile&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(std::exchange(other.fd_, -1)),
      error_(other.error_),
      removeName_(std::exchange(other.removeName_, false)) {}

int TReplacementFile::TakeModeOf(const std::string& target, mode_t newMode) {
    struct stat old {};
    // Only the permission bits survive the 07777 mask; any failing stat falls back to newMode.
    mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : newMode;
    return ::fchmod(fd_, mode) == 0 ? 0 : errno;
}

int TReplacementFile::WriteDurably(const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        ssize_t put = ::write(fd_, bytes + done, size - done);
        // A write interrupted by a signal is retried.
        if (put < 0 && errno == EINTR)
            continue;
        // A zero return would loop forever, so it is reported as EIO.
        if (put <= 0)
            return put < 0 ? errno : EIO;
        done += size_t(put);
    }
    return ::fsync(fd_) == 0 ? 0 : errno;
}

int TReplacementFile::Close() {
    if (fd_ < 0)
        return 0;
    int rc = ::close(fd_);
    // fd_ becomes -1 whatever close returns, so neither a second Close nor the destructor closes
    // it again.
    fd_ = -1;
    return rc == 0 ? 0 : errno;
}

int TReplacementFile::RenameOver(const std::string& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0)
        return errno;
    removeName_ = false;
    return 0;
}

int TReplacementFile::LinkAs(const std::string& target) {
    // removeName_ stays true, so the destructor unlinks the temporary name while the target link
    // keeps the data.
    return ::link(path_.c_str(), target.c_str()) == 0 ? 0 : errno;
}

void TReplacementFile::Abandon() {
    removeName_ = false;
    Close();
}

int SyncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int err = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return err;
}

}  // namespace platform::files
