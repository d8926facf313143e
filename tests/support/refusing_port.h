// A loopback port that refuses connections: bound but never listening, and
// held while the object lives, so no other test's server can take it meanwhile.
#pragma once

class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int Number() const { return port_; }

private:
    int fd_;
    int port_ = 0;
};
