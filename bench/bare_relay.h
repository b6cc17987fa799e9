#pragma once

// The least any server on a thread of its own must do for a command from a TCP client to become
// a datagram: a thread asleep in poll() on the connection wakes, reads what came, and sends one
// datagram to the listener. The same hops as the remote control's path (the client's send, the
// server thread's wake, its read, its sendto, the listener's wake) with no work between them:
// the floor that path is set against. Loopback only.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "remote_client.h"

class BareRelay {
public:
    // Forwards to 127.0.0.1:target_port; listens on a free loopback port.
    explicit BareRelay(std::uint16_t target_port) : m_target(Loopback(target_port)) {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = Loopback(0);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 1) != 0) {
            std::perror("relay");
            std::exit(1);
        }
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Run(); });
    }

    BareRelay(const BareRelay&) = delete;
    BareRelay& operator=(const BareRelay&) = delete;

    // Ends when the client closes its connection, or at once when none came.
    ~BareRelay() {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }

    std::uint16_t Port() const { return m_port; }

private:
    void Run() const {
        const int connection = ::accept(m_listener, nullptr, nullptr);
        if (connection < 0) {
            return;
        }
        const int one = 1;
        ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        const int udp = ::socket(AF_INET, SOCK_DGRAM, 0);
        const char datagram[7] = {'\x02', 0, 0, 0, 0, 0, 0};
        char chunk[4096];
        pollfd watched{connection, POLLIN, 0};
        while (::poll(&watched, 1, -1) > 0 && ::recv(connection, chunk, sizeof chunk, 0) > 0) {
            ::sendto(udp, datagram, sizeof datagram, 0,
                     reinterpret_cast<const sockaddr*>(&m_target), sizeof m_target);
        }
        ::close(udp);
        ::close(connection);
    }

    sockaddr_in m_target;
    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::thread m_thread;
};
