// A new folder under the temporary folder ($TMPDIR, else /tmp), removed with
// everything in it when the object goes.
#pragma once

#include <string>

class TempFolder {
public:
    // `stem` starts the folder's name, to tell whose folder a leftover is.
    explicit TempFolder(const std::string& stem = "tollmere-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's canonical path, without a trailing "/".
    const std::string& Folder() const { return folder_; }
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }
    // Removes everything in the folder but the entries named in `keep`.
    void EmptyBut(const std::string& keep) const;

private:
    std::string folder_;
};
