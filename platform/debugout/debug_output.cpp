#include "debug_output.h"

#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "thread_annotations.h"

namespace platform::debugout {

namespace {

// The listener lives with the copy of this layer that attached it; the other
// copies in the process reach it through a socket pair made at that first
// attachment and named in the environment as "<pid>:<descriptor>". The pid
// keeps a child process, which inherits the environment but not the
// descriptor, from writing into whatever it holds under that number.
constexpr const char* kChannelVariable = "TOLLMERE_DEBUG_OUTPUT";
// Longer messages are cut to this length on their way through the channel.
constexpr size_t kMaxMessage = 64 * 1024;
// The first byte of each packet says what it is.
constexpr char kMessage = 'M';
constexpr char kMark = 'F';  // every packet sent before this one has been delivered

// The sending end of the process's channel; -1 while none is attached.
int ChannelOfProcess() {
    const char* text = std::getenv(kChannelVariable);
    if (!text || !*text) return -1;
    const char* end = text + std::strlen(text);
    long long pid = 0;
    int fd = -1;
    auto [rest, error] = std::from_chars(text, end, pid);
    if (error != std::errc() || rest == end || *rest != ':' || pid != getpid()) return -1;
    auto parsed = std::from_chars(rest + 1, end, fd);
    return parsed.ec == std::errc() && parsed.ptr == end ? fd : -1;
}

// One packet: the kind byte, then the text.
bool SendPacket(int fd, char kind, std::string_view text) {
    iovec parts[2] = {{&kind, 1}, {const_cast<char*>(text.data()), std::min(text.size(), kMaxMessage)}};
    msghdr packet{};
    packet.msg_iov = parts;
    packet.msg_iovlen = 2;
    while (sendmsg(fd, &packet, MSG_NOSIGNAL) < 0)
        if (errno != EINTR) return false;
    return true;
}

// The listener of this copy and the receiving end of the channel, with the
// thread that reads it. Made by the first attachment and never destroyed: the
// thread may still be reading while the process exits.
class Receiver {
public:
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    static Receiver* Existing() { return Made().load(std::memory_order_acquire); }
    static Receiver& Get() {
        static Receiver* receiver = [] {
            auto* made = new Receiver;
            Made().store(made, std::memory_order_release);
            return made;
        }();
        return *receiver;
    }

    bool Attached() const { return attached_.load(std::memory_order_acquire); }

    void Deliver(std::string_view message) {
        std::lock_guard guard(lock_);
        if (listener_) listener_(message);
    }

    void Attach(DebugOutputListener listener) {
        Flush();
        std::lock_guard guard(lock_);
        listener_ = std::move(listener);
        attached_.store(static_cast<bool>(listener_), std::memory_order_release);
    }

    // A mark sent after everything sent so far, and a wait until it is read.
    void Flush() {
        uint64_t mark = 0;
        {
            std::lock_guard guard(sendLock_);
            if (!SendPacket(sendEnd_, kMark, {})) return;
            mark = ++marksSent_;
        }
        std::unique_lock guard(markLock_);
        markSeen_.wait(guard, [&]() REQUIRES(markLock_) { return marksSeen_ >= mark; });
    }

private:
    Receiver() {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
            throw std::system_error(errno, std::generic_category(), "cannot open the debug output channel");
        readEnd_ = ends[0];
        sendEnd_ = ends[1];
        const std::string name = std::to_string(getpid()) + ":" + std::to_string(sendEnd_);
        setenv(kChannelVariable, name.c_str(), 1);
        std::thread([this] { Read(); }).detach();
    }

    static std::atomic<Receiver*>& Made() {
        static std::atomic<Receiver*> made{nullptr};
        return made;
    }

    void Read() {
        std::string packet(kMaxMessage + 1, '\0');
        for (;;) {
            ssize_t size = recv(readEnd_, packet.data(), packet.size(), 0);
            if (size < 0 && errno == EINTR) continue;
            if (size <= 0) return;
            if (packet[0] == kMark) {
                std::lock_guard guard(markLock_);
                ++marksSeen_;
                markSeen_.notify_all();
            } else {
                Deliver(std::string_view(packet.data() + 1, static_cast<size_t>(size) - 1));
            }
        }
    }

    std::mutex lock_;  // serialises the listener's calls and its replacement
    DebugOutputListener listener_ GUARDED_BY(lock_);
    // Read without the lock: with nobody listening, which is the rule in
    // production, busy threads writing their traces do not queue on it.
    std::atomic<bool> attached_{false};
    int readEnd_ = -1;
    int sendEnd_ = -1;
    std::mutex sendLock_;  // marks numbered in the order they are sent
    uint64_t marksSent_ GUARDED_BY(sendLock_) = 0;
    std::mutex markLock_;
    std::condition_variable markSeen_;
    uint64_t marksSeen_ GUARDED_BY(markLock_) = 0;
};

}  // namespace

bool DebugOutputListened() {
    if (Receiver* own = Receiver::Existing()) return own->Attached();
    return ChannelOfProcess() >= 0;
}

void OutputDebugString(std::string_view message) {
    if (Receiver* own = Receiver::Existing()) {
        if (own->Attached()) own->Deliver(message);
        return;
    }
    if (int channel = ChannelOfProcess(); channel >= 0) SendPacket(channel, kMessage, message);
}

void SetDebugOutputListener(DebugOutputListener listener) {
    if (!listener && !Receiver::Existing()) return;
    Receiver::Get().Attach(std::move(listener));
}

void FlushDebugOutput() {
    if (Receiver* own = Receiver::Existing()) own->Flush();
}

}  // namespace platform::debugout
