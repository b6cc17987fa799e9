#pragma once

// The network link's sockets as OpenLinks handles them.
class NetworkControl {
public:
    virtual ~NetworkControl() = default;
    // Recreates both sockets and the receiver, reporting failures as link errors.
    virtual void RestartNetwork() = 0;
    // The send half of a restart alone, for a tool that only sends.
    virtual void RestartSendSocket() = 0;
};
