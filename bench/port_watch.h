#pragma once

// Watches datagrams to a loopback UDP port without holding the port, so that a camera (or the
// keypad) can hold it as it does in use.
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "stamped_receive.h"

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
        const int on = 1;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0 ||
            ::setsockopt(m_fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) != 0) {
            std::perror("packet socket on lo");
            std::exit(1);
        }
    }
    ~PortWatch() { ::close(m_fd); }
    PortWatch(const PortWatch&) = delete;
    PortWatch& operator=(const PortWatch&) = delete;

    // The size of the next datagram to the port as it arrives, or -1 after 2 s without one.
    // Arrival() then tells when the kernel took it off loopback.
    long Next() {
        for (;;) {
            std::uint8_t packet[256];
            sockaddr_ll from{};
            const StampedRead read =
                ReceiveStamped(m_fd, packet, sizeof packet, &from, sizeof from);
            const ssize_t got = read.size;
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
                m_arrival = std::chrono::system_clock::time_point(
                    std::chrono::duration_cast<std::chrono::system_clock::duration>(
                        std::chrono::nanoseconds(read.stamp.value_or(0))));
                return long((packet[header + 4] << 8) | packet[header + 5]) - 8;
            }
        }
    }
    // When the datagram Next() gave arrived, on the system clock: the moment it reached the
    // camera's side of loopback, whatever the watching thread did meanwhile.
    std::chrono::system_clock::time_point Arrival() const { return m_arrival; }

    // Forgets the datagrams seen so far, so that Next() gives the one that comes after.
    void Drain() {
        std::uint8_t packet[256];
        while (::recv(m_fd, packet, sizeof packet, MSG_DONTWAIT) > 0) {
        }
    }

private:
    int m_fd;
    int m_port;
    std::chrono::system_clock::time_point m_arrival;
};
