#pragma once

// Watches the requests to a loopback TCP port without taking part in the connection: a packet
// socket on lo, read on a thread of its own, sees each segment arrive at the port, stamped by the
// kernel, and notes the last arrival of a segment that holds each of the needles. A request is so
// timed to the moment its body reached the camera, the same way whoever sent it, while the
// sender's thread runs its event loop (Qt's network access manager starts each request from it).
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "stamped_receive.h"

class RequestWatch final {
public:
    RequestWatch(std::uint16_t port, std::vector<std::string> needles)
        : m_fd(LoopbackPacketSocket({0, 100000})),
          m_port(port),
          m_needles(std::move(needles)),
          m_seen(m_needles.size()) {
        // The time-out lets the thread see it is asked to end.
        m_thread = std::thread([this] { Read(); });
    }
    ~RequestWatch() {
        m_running = false;
        m_thread.join();
        ::close(m_fd);
    }
    RequestWatch(const RequestWatch&) = delete;
    RequestWatch& operator=(const RequestWatch&) = delete;

    // How many segments holding the needle with that index arrived, and when the last did.
    int Count(std::size_t needle) const { return m_seen[needle].count; }
    std::chrono::system_clock::time_point Last(std::size_t needle) const {
        return std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::nanoseconds(m_seen[needle].last.load())));
    }

private:
    struct Seen {
        std::atomic<std::int64_t> last{0};  // set before count grows
        std::atomic<int> count{0};
    };

    void Read() {
        std::vector<std::uint8_t> packet(70000);
        while (m_running) {
            sockaddr_ll from{};
            const StampedRead read =
                ReceiveStamped(m_fd, packet.data(), packet.size(), &from, sizeof from);
            if (read.size < 0 || !read.stamp) {
                continue;
            }
            const std::size_t got = std::size_t(read.size);
            const std::size_t ip_header = std::size_t(packet[0] & 0x0F) * 4;
            // Loopback shows each segment leaving and arriving; the arrival is the camera's.
            if (from.sll_pkttype != PACKET_HOST || got < ip_header + 20 ||
                packet[9] != IPPROTO_TCP ||
                ((packet[ip_header + 2] << 8) | packet[ip_header + 3]) != m_port) {
                continue;
            }
            const std::size_t tcp_header = std::size_t(packet[ip_header + 12] >> 4) * 4;
            if (got <= ip_header + tcp_header) {
                continue;
            }
            const std::string_view payload(
                reinterpret_cast<const char*>(packet.data()) + ip_header + tcp_header,
                got - ip_header - tcp_header);
            for (std::size_t index = 0; index < m_needles.size(); ++index) {
                if (payload.find(m_needles[index]) != std::string_view::npos) {
                    m_seen[index].last = *read.stamp;
                    ++m_seen[index].count;
                }
            }
        }
    }

    int m_fd;
    std::uint16_t m_port;
    std::vector<std::string> m_needles;
    std::vector<Seen> m_seen;
    std::atomic<bool> m_running{true};
    std::thread m_thread;
};
