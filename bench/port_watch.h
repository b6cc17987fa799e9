#pragma once

// Watches datagrams to a loopback UDP port without holding the port, so that a camera (or the
// keypad) can hold it as it does in use.
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "stamped_receive.h"

// A packet socket on lo: sees the datagrams sent to a UDP port while the keypad itself holds
// that port, as it does in use, each stamped by the kernel as it arrives.
class PortWatch final {
public:
    explicit PortWatch(std::uint16_t port) : m_fd(LoopbackPacketSocket({2, 0})), m_port(port) {}
    ~PortWatch() { ::close(m_fd); }
    PortWatch(const PortWatch&) = delete;
    PortWatch& operator=(const PortWatch&) = delete;

    int Fd() const { return m_fd; }

    // The next datagram to the port, as it arrived through loopback: waiting up to 2 s for one,
    // or, with wait false, only among the packets already there.
    std::optional<StampedDatagram> NextDatagram(bool wait) {
        for (;;) {
            pollfd readable{m_fd, POLLIN, 0};
            if (!wait && ::poll(&readable, 1, 0) != 1) {
                return std::nullopt;
            }
            std::uint8_t packet[256];
            sockaddr_ll from{};
            const StampedRead read =
                ReceiveStamped(m_fd, packet, sizeof packet, &from, sizeof from);
            if (read.size < 0) {
                return std::nullopt;
            }
            // Loopback shows each packet leaving and arriving; the arrival is the receiver's,
            // stamped at the same point as a UDP socket's would be.
            const std::size_t got = std::size_t(read.size);
            const std::size_t header = std::size_t(packet[0] & 0x0F) * 4;
            if (!read.stamp || from.sll_pkttype != PACKET_HOST || got < header + 8 ||
                packet[9] != IPPROTO_UDP ||
                ((packet[header + 2] << 8) | packet[header + 3]) != m_port) {
                continue;
            }
            StampedDatagram d;
            d.size = std::min(got - header - 8, d.bytes.size());
            std::copy_n(packet + header + 8, d.size, d.bytes.begin());
            d.stamp = *read.stamp;
            d.from_port = (packet[header] << 8) | packet[header + 1];
            return d;
        }
    }

    // The size of the next datagram to the port as it arrives, or -1 after 2 s without one.
    // Arrival() then tells when the kernel took it off loopback.
    long Next() {
        const std::optional<StampedDatagram> d = NextDatagram(true);
        if (!d) {
            return -1;
        }
        m_arrival = std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::nanoseconds(d->stamp)));
        return long(d->size);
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
