/*
 * ShellOpen forwards each address to one process-wide opener, which is the desktop's by default.
 * SetShellOpener swaps it, and a null pointer restores the default.
 */
#include "shell_open.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform::shellopen {

namespace {

class DesktopOpener : public ShellOpener {
public:
    bool Open(const QString& address) override {
        return QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
    }
};

DesktopOpener desktopOpener;
ShellOpener* currentOpener = &desktopOpener;

}  // namespace

void SetShellOpener(ShellOpener* opener) { currentOpener = opener ? opener : &desktopOpener; }

bool ShellOpen(const QString& address) { return currentOpener->Open(address); }

}  // namespace platform::shellopen
