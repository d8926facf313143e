#include "sqlite_lock_holder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "file_text.h"

namespace {

// The shell starts and takes its lock within this, however busy the machine.
constexpr auto kStartLimit = std::chrono::seconds(30);

}  // namespace

SqliteLockHolder::SqliteLockHolder(const std::string& file) {
    const std::string fifo = folder_.Path("commands");
    const std::string log = folder_.Path("sqlite3.log");
    if (mkfifo(fifo.c_str(), 0600) != 0)
        throw std::runtime_error("cannot make the FIFO " + fifo + ": " + std::strerror(errno));
    // The shell runs its arguments in order and stops at the first error, so
    // it opens the FIFO to read its next commands only once it holds the lock.
    const std::vector<std::string> args = {
        "-bail", file, "PRAGMA locking_mode = EXCLUSIVE;", "BEGIN EXCLUSIVE;",
        "CREATE TABLE held_by_another_process (x);", ".read " + fifo};
    shell_ = std::make_unique<ChildProcess>("/usr/bin/sqlite3", args, ChildSetup{.logFile = log});
    const auto until = std::chrono::steady_clock::now() + kStartLimit;
    while ((commands_ = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
        if (errno != ENXIO || shell_->Ended() || std::chrono::steady_clock::now() > until)
            throw std::runtime_error("sqlite3 did not lock " + file + ": " + ReadText(log));
        usleep(10000);
    }
}

SqliteLockHolder::~SqliteLockHolder() {
    shell_.reset();
    if (commands_ >= 0) close(commands_);
}
