// The remote control's latency: an HTTP request on a kept-alive connection, and a WebSocket
// message, to the datagram it makes the camera's link send, beside a bare sendto to the same
// listener measured in the same run (the floor: what any path from one socket on loopback to
// another costs). The server and the
// station run on the event loop as in the program; the client is a thread of its own with plain
// POSIX sockets, so that nothing of Qt's client side is timed. Requests alternate press and
// release on camera 1, each one frame; they are paced under the 100 commands a second the server
// allows one client.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include "bench_stats.h"
#include "bench_support.h"
#include "remote_server.h"
#include "steady_remote_clock.h"

namespace {

using Clock = std::chrono::steady_clock;

const QString kToken = QStringLiteral("00112233445566778899aabbccddeeff");

sockaddr_in Loopback(quint16 port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// Reads one HTTP reply whole (headers, then Content-Length bytes); false on a closed socket.
bool ReadReply(int fd, std::string& buffer, int& status) {
    std::size_t header_end = std::string::npos;
    char chunk[4096];
    while ((header_end = buffer.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0) {
            return false;
        }
        buffer.append(chunk, static_cast<std::size_t>(got));
    }
    status = std::atoi(buffer.c_str() + 9);
    std::size_t length = 0;
    const std::size_t field = buffer.find("Content-Length: ");
    if (field != std::string::npos && field < header_end) {
        length = std::strtoul(buffer.c_str() + field + 16, nullptr, 10);
    }
    while (buffer.size() < header_end + 4 + length) {
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0) {
            return false;
        }
        buffer.append(chunk, static_cast<std::size_t>(got));
    }
    buffer.erase(0, header_end + 4 + length);
    return true;
}

std::string Request(const char* route, const std::string& body) {
    return std::string("POST /api/v1/") + route +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + kToken.toStdString() +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

struct Samples {
    std::vector<std::chrono::nanoseconds> http;
    std::vector<std::chrono::nanoseconds> websocket;
    std::vector<std::chrono::nanoseconds> floor;
    int failures = 0;
};

// A client's text frame: final, masked (clients must mask), payload under 126 bytes.
std::string TextFrame(const std::string& text) {
    const unsigned char mask[4] = {0x12, 0x34, 0x56, 0x78};
    std::string frame;
    frame += static_cast<char>(0x81);
    frame += static_cast<char>(0x80 | text.size());
    frame.append(reinterpret_cast<const char*>(mask), 4);
    for (std::size_t i = 0; i < text.size(); ++i) {
        frame += static_cast<char>(text[i] ^ mask[i % 4]);
    }
    return frame;
}

// Reads server frames (never masked) until one carries a reply (an "id"); events are skipped.
bool ReadWebSocketReply(int fd, std::string& buffer) {
    char chunk[4096];
    for (;;) {
        while (buffer.size() >= 2) {
            std::size_t length = static_cast<unsigned char>(buffer[1]) & 0x7F;
            std::size_t header = 2;
            if (length == 126) {
                if (buffer.size() < 4) {
                    break;
                }
                length = (static_cast<std::size_t>(static_cast<unsigned char>(buffer[2])) << 8) |
                         static_cast<unsigned char>(buffer[3]);
                header = 4;
            }
            if (buffer.size() < header + length) {
                break;
            }
            const std::string payload = buffer.substr(header, length);
            buffer.erase(0, header + length);
            if (payload.find("\"id\"") != std::string::npos) {
                return payload.find("\"status\":200") != std::string::npos;
            }
        }
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0) {
            return false;
        }
        buffer.append(chunk, static_cast<std::size_t>(got));
    }
}

int Connect(quint16 port) {
    const int tcp = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(tcp, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const sockaddr_in server = Loopback(port);
    if (::connect(tcp, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0) {
        std::perror("connect");
        ::close(tcp);
        return -1;
    }
    return tcp;
}

// Opens the WebSocket on a new connection; -1 when the server does not switch protocols.
int OpenWebSocket(quint16 port) {
    const int tcp = Connect(port);
    const std::string upgrade = "GET /api/v1/ws?token=" + kToken.toStdString() +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                                "Connection: Upgrade\r\nSec-WebSocket-Key: "
                                "dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    if (tcp < 0 || ::send(tcp, upgrade.data(), upgrade.size(), 0) < 0) {
        return -1;
    }
    std::string answer;
    char chunk[1024];
    while (answer.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::recv(tcp, chunk, sizeof chunk, 0);
        if (got <= 0) {
            ::close(tcp);
            return -1;
        }
        answer.append(chunk, static_cast<std::size_t>(got));
    }
    if (answer.compare(0, 12, "HTTP/1.1 101") != 0) {
        ::close(tcp);
        return -1;
    }
    return tcp;
}

// One bare datagram to the listener, timed to its arrival.
void MeasureFloor(int udp, const sockaddr_in& target, int listener, Samples& samples) {
    const char probe[7] = {'\x01', 0, 0, 0, 0, 0, 0};
    std::uint8_t datagram[64];
    const Clock::time_point start = Clock::now();
    ::sendto(udp, probe, sizeof probe, 0, reinterpret_cast<const sockaddr*>(&target),
             sizeof target);
    if (::recv(listener, datagram, sizeof datagram, 0) > 0) {
        samples.floor.push_back(Clock::now() - start);
    }
}

// The client: rounds of one bare datagram and one request, each timed to the datagram's
// arrival; first over HTTP, then over a WebSocket.
void RunClient(quint16 server_port, int listener, quint16 listener_port, int count,
               Samples& samples) {
    const int udp = ::socket(AF_INET, SOCK_DGRAM, 0);
    const sockaddr_in target = Loopback(listener_port);
    const auto pace = std::chrono::milliseconds(11);
    std::uint8_t datagram[64];
    std::string buffer;

    const int tcp = Connect(server_port);
    const std::string press =
        Request("press", R"({"camera": 1, "motion": "right", "hold_ms": 10000})");
    const std::string release = Request("release", R"({"camera": 1})");
    for (int i = 0; tcp >= 0 && i < count; ++i) {
        const Clock::time_point round = Clock::now();
        MeasureFloor(udp, target, listener, samples);
        const std::string& request = i % 2 == 0 ? press : release;
        const Clock::time_point start = Clock::now();
        ::send(tcp, request.data(), request.size(), 0);
        const ssize_t got = ::recv(listener, datagram, sizeof datagram, 0);
        const Clock::time_point arrived = Clock::now();
        int status = 0;
        if (got == 7 && ReadReply(tcp, buffer, status) && status == 200) {
            samples.http.push_back(arrived - start);
        } else {
            ++samples.failures;
        }
        std::this_thread::sleep_until(round + pace);
    }
    ::close(tcp);

    const int socket = OpenWebSocket(server_port);
    buffer.clear();
    for (int i = 0; socket >= 0 && i < count; ++i) {
        const Clock::time_point round = Clock::now();
        MeasureFloor(udp, target, listener, samples);
        const std::string message =
            TextFrame(i % 2 == 0 ? R"({"id": 1, "command": "press", "camera": 1, )"
                                   R"("motion": "right", "hold_ms": 10000})"
                                 : R"({"id": 2, "command": "release", "camera": 1})");
        const Clock::time_point start = Clock::now();
        ::send(socket, message.data(), message.size(), 0);
        const ssize_t got = ::recv(listener, datagram, sizeof datagram, 0);
        const Clock::time_point arrived = Clock::now();
        if (got == 7 && ReadWebSocketReply(socket, buffer)) {
            samples.websocket.push_back(arrived - start);
        } else {
            ++samples.failures;
        }
        std::this_thread::sleep_until(round + pace);
    }
    if (socket < 0 || tcp < 0) {
        samples.failures += count;
    } else {
        ::close(socket);
    }
    ::close(udp);
}

void Print(const char* what, const LatencySummary& summary) {
    std::printf("%-30s median %7.1f us   p99 %7.1f us   max %8.1f us\n", what, summary.median_us,
                summary.p99_us, summary.max_us);
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    int count = 2000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--requests") == 0) {
            count = std::atoi(argv[i + 1]);
        }
    }
    quint16 listener_port = 0;
    const int listener = LoopbackListener(listener_port);
    QuietMessages messages;
    ThreadSleepPause pause;
    Station station(messages, pause);
    Settings settings = station.settings;
    settings.FlagLan = 1;
    settings.FlagCom = 0;
    settings.IPPort = listener_port;
    settings.IPAddress.fill(InetAddr(QStringLiteral("127.0.0.1")));
    settings.StringNum.fill(QString());
    settings.StringNum[0] = QStringLiteral("1-64");
    station.UseSettings(settings);
    station.OpenLinks(LinkUse::SendOnly);

    SteadyRemoteClock clock;
    RemoteServer server(station, clock);
    if (!server.Start(QHostAddress::LocalHost, 0, kToken)) {
        std::fprintf(stderr, "server: %s\n", qPrintable(server.Error()));
        return 1;
    }
    Samples samples;
    std::thread client([&] {
        RunClient(server.Port(), listener, listener_port, count, samples);
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    client.join();

    const LatencySummary http = Summarise(samples.http);
    const LatencySummary websocket = Summarise(samples.websocket);
    const LatencySummary floor = Summarise(samples.floor);
    std::printf("%d requests and %d messages, %d failed\n", count, count, samples.failures);
    Print("HTTP request -> datagram", http);
    Print("WebSocket message -> datagram", websocket);
    Print("bare sendto -> datagram", floor);
    std::printf("HTTP to the floor              median %7.1f x   p99 %7.1f x\n",
                http.median_us / floor.median_us, http.p99_us / floor.p99_us);
    std::printf("WebSocket to the floor         median %7.1f x   p99 %7.1f x\n",
                websocket.median_us / floor.median_us, websocket.p99_us / floor.p99_us);
    return samples.failures == 0 ? 0 : 1;
}
