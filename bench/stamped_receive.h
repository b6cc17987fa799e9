#pragma once

// Datagrams read with the kernel's stamp of their arrival (SO_TIMESTAMPNS set on the socket, on
// the system clock), so that a latency runs to the moment a datagram arrived and not to the
// moment the reading thread got round to it.
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

// A datagram as a bench saw it: its bytes (the first 32: every frame a keypad sends fits), the
// kernel's stamp of its arrival and the port it came from.
struct StampedDatagram {
    std::array<std::uint8_t, 32> bytes{};
    std::size_t size = 0;
    std::int64_t stamp = 0;  // nanoseconds since the epoch, CLOCK_REALTIME
    int from_port = 0;
};

struct StampedRead {
    ssize_t size = -1;                  // what recvmsg returned
    std::optional<std::int64_t> stamp;  // nanoseconds since the epoch, when the socket gave one
};

// Reads the next datagram into bytes, its sender into from (as recvfrom would).
inline StampedRead ReceiveStamped(int fd, void* bytes, std::size_t capacity, void* from,
                                  socklen_t from_size) {
    iovec data{bytes, capacity};
    alignas(cmsghdr) char control[128];
    msghdr message{};
    message.msg_name = from;
    message.msg_namelen = from_size;
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    StampedRead read;
    read.size = ::recvmsg(fd, &message, 0);
    if (read.size < 0) {
        return read;
    }
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
            timespec stamp{};
            std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
            read.stamp = std::int64_t(stamp.tv_sec) * 1'000'000'000 + stamp.tv_nsec;
        }
    }
    return read;
}

// A packet socket on lo that sees every IPv4 packet there, each read with the kernel's stamp of
// its arrival, and gives up a read after the time-out; the program ends when it cannot be had
// (it needs root, in the private network namespace).
inline int LoopbackPacketSocket(timeval timeout) {
    const int fd = ::socket(AF_PACKET, SOCK_DGRAM, htons(ETH_P_IP));
    sockaddr_ll address{};
    address.sll_family = AF_PACKET;
    address.sll_protocol = htons(ETH_P_IP);
    address.sll_ifindex = int(::if_nametoindex("lo"));
    const int on = 1;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) != 0) {
        std::perror("packet socket on lo");
        std::exit(1);
    }
    return fd;
}
