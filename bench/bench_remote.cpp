// The remote control's latency: an HTTP request on a kept-alive connection to the datagram it
// makes the camera's link send, beside a bare sendto to the same listener measured in the same
// run (the floor: what any path from one socket on loopback to another costs). The server and the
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
    std::vector<std::chrono::nanoseconds> floor;
    int failures = 0;
};

// The client: rounds of one bare datagram and one request, each timed to the datagram's arrival.
void RunClient(quint16 server_port, int listener, quint16 listener_port, int count,
               Samples& samples) {
    const int tcp = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(tcp, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const sockaddr_in server = Loopback(server_port);
    if (::connect(tcp, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0) {
        std::perror("connect");
        samples.failures = count;
        return;
    }
    const int udp = ::socket(AF_INET, SOCK_DGRAM, 0);
    const sockaddr_in target = Loopback(listener_port);
    const std::string press =
        Request("press", R"({"camera": 1, "motion": "right", "hold_ms": 10000})");
    const std::string release = Request("release", R"({"camera": 1})");
    const char probe[7] = {'\x01', 0, 0, 0, 0, 0, 0};
    std::string buffer;
    std::uint8_t datagram[64];
    const auto pace = std::chrono::milliseconds(11);
    for (int i = 0; i < count; ++i) {
        const Clock::time_point round = Clock::now();
        Clock::time_point start = Clock::now();
        ::sendto(udp, probe, sizeof probe, 0, reinterpret_cast<const sockaddr*>(&target),
                 sizeof target);
        if (::recv(listener, datagram, sizeof datagram, 0) > 0) {
            samples.floor.push_back(Clock::now() - start);
        }
        const std::string& request = i % 2 == 0 ? press : release;
        start = Clock::now();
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
    ::close(udp);
    ::close(tcp);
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
    const LatencySummary floor = Summarise(samples.floor);
    std::printf("%d requests, %d failed\n", count, samples.failures);
    Print("HTTP request -> datagram", http);
    Print("bare sendto -> datagram", floor);
    std::printf("ratio to the floor             median %7.1f x   p99 %7.1f x\n",
                http.median_us / floor.median_us, http.p99_us / floor.p99_us);
    return samples.failures == 0 ? 0 : 1;
}
