// A file written beside its target and then put in the target's place, so that
// a reader finds the old contents or the new, never a part of them.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform::files {

// Owns a new temporary file. Until it is renamed over its target, the file is
// removed when its owner goes; the name is removed before the descriptor is
// closed, so a lock the owner holds on it covers the removal too.
// The methods answer 0 or the errno of what failed, so each user reports it
// in its own words.
class TReplacementFile {
public:
    // Creates the file from pattern, whose last six characters are "XXXXXX"
    // (see mkstemp): mode 0600, closed on exec. Fd() is -1 and Error() tells
    // why when it could not be created.
    explicit TReplacementFile(std::string pattern);
    ~TReplacementFile();
    TReplacementFile(TReplacementFile&& other) noexcept;
    TReplacementFile(const TReplacementFile&) = delete;
    TReplacementFile& operator=(const TReplacementFile&) = delete;
    TReplacementFile& operator=(TReplacementFile&&) = delete;

    int Fd() const { return fd_; }
    const std::string& Path() const { return path_; }
    int Error() const { return error_; }

    // Gives the file the permissions target has now, or newMode when there is
    // no target yet, so a replacement keeps what an operator set.
    int TakeModeOf(const std::string& target, mode_t newMode);
    // Writes all of data and flushes it to the disk.
    int WriteDurably(const void* data, size_t size);
    int WriteDurably(std::string_view text) { return WriteDurably(text.data(), text.size()); }
    // Closes the descriptor now, to learn of an error the close reports.
    int Close();
    // Renames the file over target; from then on it is the target and stays.
    int RenameOver(const std::string& target);
    // Links the file in as target, which link() never replaces: an existing
    // target answers EEXIST. The temporary name is still removed at the end.
    int LinkAs(const std::string& target);
    // Closes without removing: for a file whose name another process has
    // already taken away, so that the name may now be someone else's file.
    void Abandon();

private:
    std::string path_;
    int fd_ = -1;
    int error_ = 0;
    bool removeName_ = false;  // the temporary name is still this file's
};

// Flushes a folder's entries to the disk, so that a rename or link made in it
// survives a crash too. 0 or the errno of the open or the flush.
int SyncFolder(const std::string& folder);

}  // namespace platform::files
