// The remote control's latency: an HTTP request on a kept-alive connection, and a WebSocket
// message, to the datagram it makes the camera's link send. Two floors are measured in the same
// rounds: a bare sendto to the same listener (what one socket on loopback to another costs), and
// the same bytes through a bare relay thread (the client's send, a thread's wake, its read, its
// sendto: every hop of the server's path with none of its work). The server and the station run
// on the event loop as in the program; the client is a thread of its own with plain POSIX
// sockets, so that nothing of Qt's client side is timed. Requests alternate press and release on
// camera 1, each one frame; they are paced under the 100 commands a second the server allows one
// client, the floors half a pace before each command so that their hops do not overlap it.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include "bare_relay.h"
#include "bench_stats.h"
#include "bench_support.h"
#include "remote_client.h"
#include "remote_server.h"
#include "steady_remote_clock.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kToken = "00112233445566778899aabbccddeeff";

struct Samples {
    std::vector<std::chrono::nanoseconds> http;
    std::vector<std::chrono::nanoseconds> websocket;
    std::vector<std::chrono::nanoseconds> floor;
    std::vector<std::chrono::nanoseconds> relay;
    int failures = 0;
};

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

// The same bytes as the command through the bare relay, timed to its datagram's arrival.
void MeasureRelay(int relay, const std::string& bytes, int listener, Samples& samples) {
    std::uint8_t datagram[64];
    const Clock::time_point start = Clock::now();
    ::send(relay, bytes.data(), bytes.size(), 0);
    if (::recv(listener, datagram, sizeof datagram, 0) > 0) {
        samples.relay.push_back(Clock::now() - start);
    }
}

// The client: rounds of the two floors and one request, each timed to its datagram's arrival;
// first over HTTP, then over a WebSocket.
void RunClient(quint16 server_port, int listener, quint16 listener_port, int count,
               Samples& samples) {
    const BareRelay bare_relay(listener_port);
    const int relay = Connect(bare_relay.Port());
    const int udp = ::socket(AF_INET, SOCK_DGRAM, 0);
    const sockaddr_in target = Loopback(listener_port);
    const auto pace = std::chrono::milliseconds(11);
    std::uint8_t datagram[64];
    std::string buffer;

    const int tcp = Connect(server_port);
    const std::string press =
        Request("press", R"({"camera": 1, "motion": "right", "hold_ms": 10000})", kToken);
    const std::string release = Request("release", R"({"camera": 1})", kToken);
    for (int i = 0; tcp >= 0 && i < count; ++i) {
        const Clock::time_point round = Clock::now();
        const std::string& request = i % 2 == 0 ? press : release;
        MeasureFloor(udp, target, listener, samples);
        MeasureRelay(relay, request, listener, samples);
        std::this_thread::sleep_until(round + pace / 2);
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

    const int socket = OpenWebSocket(server_port, kToken, buffer);
    for (int i = 0; socket >= 0 && i < count; ++i) {
        const Clock::time_point round = Clock::now();
        MeasureFloor(udp, target, listener, samples);
        const std::string message =
            MaskedTextFrame(i % 2 == 0 ? R"({"id": 1, "command": "press", "camera": 1, )"
                                         R"("motion": "right", "hold_ms": 10000})"
                                       : R"({"id": 2, "command": "release", "camera": 1})");
        MeasureRelay(relay, message, listener, samples);
        std::this_thread::sleep_until(round + pace / 2);
        const Clock::time_point start = Clock::now();
        ::send(socket, message.data(), message.size(), 0);
        const ssize_t got = ::recv(listener, datagram, sizeof datagram, 0);
        const Clock::time_point arrived = Clock::now();
        int status = 0;
        if (got == 7 && ReadWebSocketReply(socket, buffer, status) && status == 200) {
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
    ::close(relay);
}

void Print(const char* what, const LatencySummary& summary) {
    std::printf("%-30s median %7.1f us   p90 %7.1f us   p99 %7.1f us   max %8.1f us\n", what,
                summary.median_us, summary.p90_us, summary.p99_us, summary.max_us);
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
    if (!server.Start(QHostAddress::LocalHost, 0, QString::fromStdString(kToken))) {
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
    const LatencySummary relay = Summarise(samples.relay);
    std::printf("%d requests and %d messages, %d failed\n", count, count, samples.failures);
    Print("HTTP request -> datagram", http);
    Print("WebSocket message -> datagram", websocket);
    Print("bare sendto -> datagram", floor);
    Print("bare relay thread -> datagram", relay);
    std::printf("HTTP to the floor              median %7.2f x   p99 %7.2f x\n",
                http.median_us / floor.median_us, http.p99_us / floor.p99_us);
    std::printf("WebSocket to the floor         median %7.2f x   p99 %7.2f x\n",
                websocket.median_us / floor.median_us, websocket.p99_us / floor.p99_us);
    std::printf("HTTP to the relay              median %7.2f x   p99 %7.2f x\n",
                http.median_us / relay.median_us, http.p99_us / relay.p99_us);
    std::printf("WebSocket to the relay         median %7.2f x   p99 %7.2f x\n",
                websocket.median_us / relay.median_us, websocket.p99_us / relay.p99_us);
    return samples.failures == 0 ? 0 : 1;
}
