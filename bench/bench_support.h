#pragma once

// What the benchmarks share: a loopback listener and a quiet message sink.
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>

#include "operator_messages.h"

// The port-taken message is expected (the bench's listener holds the link's port); anything
// else is printed.
class QuietMessages final : public OperatorMessages {
public:
    void Show(Message message, const QString& argument, QObject*) override {
        if (message != Message::ReceivePortTaken) {
            std::fprintf(stderr, "link: %s\n", qPrintable(MessageText(message, argument)));
        }
    }
};

// A UDP socket bound to 127.0.0.1 on a free port, with a 2 s receive time-out and a large
// receive buffer.
inline int LoopbackListener(quint16& port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::perror("listener");
        std::exit(1);
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    timeval timeout{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    int buffer = 4 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    return fd;
}
