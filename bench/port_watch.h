#pragma once

// Watches datagrams to a loopback UDP port without holding the port, so that a camera (or the
// keypad) can hold it as it does in use.
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A packet socket on lo: sees the datagrams sent to a UDP port while the keypad itself holds
// that port, as it does in use.
class PortWatch final {
public:
    explicit PortWatch(std::uint16_t port)
        : m_fd(::socket(AF_PACKET, SOCK_DGRAM, htons(ETH_P_IP))), m_port(port) {
        sockaddr_ll address{};
        address.sll_family = AF_PACKET;
        address.sll_protocol = htons(ETH_P_IP);
        address.sll_ifindex = int(::if_nametoindex("lo"));
        timeval timeout{2, 0};
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0) {
            std::perror("packet socket on lo");
            std::exit(1);
        }
    }
    ~PortWatch() { ::close(m_fd); }
    PortWatch(const PortWatch&) = delete;
    PortWatch& operator=(const PortWatch&) = delete;

    // The size of the next datagram to the port as it arrives, or -1 after 2 s without one.
    long Next() {
        for (;;) {
            std::uint8_t packet[256];
            sockaddr_ll from{};
            socklen_t from_size = sizeof from;
            const ssize_t got = ::recvfrom(m_fd, packet, sizeof packet, 0,
                                           reinterpret_cast<sockaddr*>(&from), &from_size);
            if (got < 0) {
                return -1;
            }
            // Loopback shows each packet leaving and arriving; the arrival is the camera's.
            const std::size_t header = std::size_t(packet[0] & 0x0F) * 4;
            if (from.sll_pkttype != PACKET_HOST || std::size_t(got) < header + 8 ||
                packet[9] != IPPROTO_UDP) {
                continue;
            }
            if (((packet[header + 2] << 8) | packet[header + 3]) == m_port) {
                return long((packet[header + 4] << 8) | packet[header + 5]) - 8;
            }
        }
    }

    // Forgets the datagrams seen so far, so that Next() gives the one that comes after.
    void Drain() {
        std::uint8_t packet[256];
        while (::recv(m_fd, packet, sizeof packet, MSG_DONTWAIT) > 0) {
        }
    }

private:
    int m_fd;
    int m_port;
};
