// A loopback TCP server that accepts every connection and never answers, or
// answers only a SQL Server log-in (TDS 7.4) and then nothing: the database
// server that hangs, for time-out tests.
#pragma once

#include "loopback_server.h"

class SilentPeer {
public:
    enum Silence { kFromTheStart, kAfterLogIn };
    // Listens on a free loopback port; its end closes every connection.
    explicit SilentPeer(Silence when = kFromTheStart);

    int Port() const { return server_.Port(); }

private:
    static void AnswerLogIn(int fd);

    LoopbackServer server_;
};
