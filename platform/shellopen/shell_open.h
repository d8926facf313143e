// Opening a web address or document with the desktop's handler, as the
// shell's "open" verb does; tests install an opener of their own.
#pragma once

#include <QString>

namespace platform::shellopen {

class ShellOpener {
public:
    virtual ~ShellOpener() = default;
    // Whether the desktop took the address.
    virtual bool Open(const QString& address) = 0;
};

// Installs opener (not owned); nullptr brings back the desktop's handler.
void SetShellOpener(ShellOpener* opener);

// Opens address with the current opener.
bool ShellOpen(const QString& address);

}  // namespace platform::shellopen
