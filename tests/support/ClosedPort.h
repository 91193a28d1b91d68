#pragma once
// A port on 127.0.0.1 where nobody listens, for tests of refused connections.
// The port is bound (so no one else gets it) but never listened on, so every
// connection to it is refused for as long as this object lives.

namespace testsupport {

class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace testsupport
