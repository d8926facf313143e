// Counts the times the user's registry file is replaced: every store lands
// through a rename over it, which inotify reports as a move into its folder.
#pragma once

#include <QString>

class RegistryWrites {
public:
    // Watches folder, which it makes when missing.
    explicit RegistryWrites(const QString& folder);
    ~RegistryWrites();
    RegistryWrites(const RegistryWrites&) = delete;
    RegistryWrites& operator=(const RegistryWrites&) = delete;

    // Replacements of current_user.reg (and writes to it in place) since the watch began.
    int Count();

private:
    int fd_;
    int count_ = 0;
};
