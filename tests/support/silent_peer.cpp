#include "silent_peer.h"

#include <sys/socket.h>

#include <vector>

namespace {

constexpr unsigned char kPreLogin = 0x12, kLogin7 = 0x10, kReply = 0x04;

// Reads one TDS message (its packets up to the one marked last); answers its
// type, or -1 when the client went away.
int ReadMessage(int fd) {
    for (;;) {
        unsigned char header[8];
        if (recv(fd, header, sizeof header, MSG_WAITALL) != sizeof header) return -1;
        const size_t length = (static_cast<size_t>(header[2]) << 8) | header[3];
        if (length < sizeof header) return -1;
        std::vector<unsigned char> body(length - sizeof header);
        if (!body.empty() && recv(fd, body.data(), body.size(), MSG_WAITALL) != static_cast<ssize_t>(body.size()))
            return -1;
        if (header[1] & 0x01) return header[0];
    }
}

void SendReply(int fd, std::vector<unsigned char> payload) {
    const size_t length = payload.size() + 8;
    std::vector<unsigned char> packet = {kReply, 0x01, static_cast<unsigned char>(length >> 8),
                                         static_cast<unsigned char>(length & 0xFF), 0, 0, 1, 0};
    packet.insert(packet.end(), payload.begin(), payload.end());
    send(fd, packet.data(), packet.size(), MSG_NOSIGNAL);
}

}  // namespace

// The least a SQL Server says to let a client in: a pre-login answer without
// encryption, then a log-in acknowledgement and "done".
void SilentPeer::AnswerLogIn(int fd) {
    if (ReadMessage(fd) != kPreLogin) return;
    // Options: version (offset 11, 6 bytes), encryption (offset 17, 1 byte: not supported).
    SendReply(fd, {0x00, 0, 11, 0, 6, 0x01, 0, 17, 0, 1, 0xFF, 0x0F, 0, 0x07, 0xD0, 0, 0, 0x02});
    if (ReadMessage(fd) != kLogin7) return;
    SendReply(fd, {0xAD, 14, 0, 0x01, 0x74, 0, 0, 0x04, 2, 'S', 0, 'Q', 0, 0x0F, 0, 0x07, 0xD0,  // LOGINACK
                   0xFD, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});                                  // DONE
}

SilentPeer::SilentPeer(Silence when)
    : server_([when](int fd, const std::atomic<bool>& stop) {
          if (when == kAfterLogIn) AnswerLogIn(fd);
          // Held open and never answered: whatever the client sends is dropped.
          ReadUntilClosed(fd, stop);
          while (!stop) Pause(std::chrono::milliseconds(20), stop);
      }) {}
