/*
 * Counts replacements of current_user.reg by draining a non-blocking inotify descriptor that
 * watches its folder for moves in and finished writes. Each Count call reads every pending event
 * and adds matches to a total kept across calls.
 */
#include "registry_writes.h"

#include <QDir>

#include <sys/inotify.h>
#include <unistd.h>

RegistryWrites::RegistryWrites(const QString& folder) : fd_(inotify_init1(IN_NONBLOCK)) {
    QDir().mkpath(folder);
    inotify_add_watch(fd_, folder.toUtf8().constData(), IN_MOVED_TO | IN_CLOSE_WRITE);
}

RegistryWrites::~RegistryWrites() { ::close(fd_); }

int RegistryWrites::Count() {
    alignas(inotify_event) char buffer[8192];
    ssize_t n;
    while ((n = ::read(fd_, buffer, sizeof buffer)) > 0) {
        for (char* p = buffer; p < buffer + n;) {
            auto* event = reinterpret_cast<inotify_event*>(p);
            if (event->len && QString(event->name) == "current_user.reg") ++count_;
            // Each record is followed by len bytes of padded name, so the next record starts after
            // both.
            p += sizeof(inotify_event) + event->len;
        }
    }
    return count_;
}
