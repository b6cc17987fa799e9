// Hostile clients against the real keypad program: for each kind of attack (slowloris, a body
// flood, a pipelining flood, WebSockets that never read, a wrong-token spray over many source
// addresses, requests under a foreign Host or Origin) the attacker runs on a thread of its own
// with plain sockets, bounded in count and time, while a client with the token presses and
// releases camera 1 on its kept-alive connection. Every release must reach the camera's UDP
// listener within 100 ms, and the keypad's memory must grow by less than 20 MB. Frames as the
// Pelco D Protocol Manual lays them out (FF, address, command 1, command 2, data 1, data 2, sum).
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "remote/remote_fixture.h"
#include "support/keypad_program.h"

namespace {

using Clock = std::chrono::steady_clock;

const QByteArray kStop1 = QByteArray::fromHex("ff010000000001");
constexpr long kMostGrowthKib = 20 * 1024;
constexpr auto kLongestRelease = std::chrono::milliseconds(100);

sockaddr_in Loopback(quint16 port, in_addr_t host = INADDR_LOOPBACK) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(host);
    address.sin_port = htons(port);
    return address;
}

// A connection to the keypad's remote port from a loopback address, made non-blocking once up;
// its receive buffer kept small so that what it does not read fills up soon. -1 on failure.
int Connect(quint16 port, in_addr_t from = INADDR_LOOPBACK) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    const sockaddr_in source = Loopback(0, from);
    const sockaddr_in target = Loopback(port);
    if ((from != INADDR_LOOPBACK &&
         ::bind(fd, reinterpret_cast<const sockaddr*>(&source), sizeof source) != 0) ||
        ::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    return fd;
}

// Sends what the socket takes now; false once the server closed it.
bool Push(int fd, const QByteArray& bytes) {
    const ssize_t sent =
        ::send(fd, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL);
    return sent >= 0 || errno == EAGAIN || errno == EWOULDBLOCK;
}

QByteArray MaskedText(const QByteArray& text) {
    return RawClient::Frame(1, text);
}

using Attack =
    std::function<void(quint16 port, const QByteArray& token, const std::atomic<bool>& stop)>;

// Opens connections one after another (up to most at once, and at most total in all), each given
// first and then fed by feed at each round, and closed once the server has closed it.
void Crowd(quint16 port, const std::atomic<bool>& stop, int most, int total,
           const std::function<int()>& open, const std::function<bool(int fd, int round)>& feed) {
    std::vector<int> open_now;
    int opened = 0;
    for (int round = 0; !stop; ++round) {
        while (static_cast<int>(open_now.size()) < most && opened < total) {
            const int fd = open();
            ++opened;
            if (fd >= 0) {
                open_now.push_back(fd);
            }
        }
        std::erase_if(open_now, [&](int fd) {
            if (!feed(fd, round)) {
                ::close(fd);
                return true;
            }
            return false;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (const int fd : open_now) {
        ::close(fd);
    }
    (void)port;
}

const QByteArray kHead = "Host: 127.0.0.1\r\n";

}  // namespace

Q_DECLARE_METATYPE(Attack)

class TestRemoteHostile : public QObject {
    Q_OBJECT

private slots:
    void attack_data() {
        QTest::addColumn<Attack>("attack");
        QTest::newRow("slowloris")
            << Attack([](quint16 port, const QByteArray&, const std::atomic<bool>& stop) {
                   const QByteArray request = "GET /api/v1/state HTTP/1.1\r\n" + kHead + "X-Slow: ";
                   Crowd(
                       port, stop, 200, 4000, [port] { return Connect(port); },
                       [&](int fd, int round) {
                           return Push(fd, request.mid(round % request.size(), 1));
                       });
               });
        QTest::newRow("body flood")
            << Attack([](quint16 port, const QByteArray&, const std::atomic<bool>& stop) {
                   const QByteArray chunk(64 * 1024, 'x');
                   Crowd(
                       port, stop, 20, 2000,
                       [port] {
                           const int fd = Connect(port);
                           Push(fd, "POST /api/v1/press HTTP/1.1\r\n" + kHead +
                                        "Content-Length: 1000000000000\r\n\r\n");
                           return fd;
                       },
                       [&](int fd, int) { return Push(fd, chunk); });
               });
        QTest::newRow("chunked flood")
            << Attack([](quint16 port, const QByteArray&, const std::atomic<bool>& stop) {
                   const QByteArray chunk = "10000\r\n" + QByteArray(0x10000, 'x') + "\r\n";
                   Crowd(
                       port, stop, 20, 2000,
                       [port] {
                           const int fd = Connect(port);
                           Push(fd, "POST /api/v1/press HTTP/1.1\r\n" + kHead +
                                        "Transfer-Encoding: chunked\r\n\r\n");
                           return fd;
                       },
                       [&](int fd, int) { return Push(fd, chunk); });
               });
        // Without the token, as a stranger would; and with it from a script on another address.
        for (const bool with_token : {false, true}) {
            QTest::newRow(with_token ? "pipelining with the token, never read"
                                     : "pipelining, never read")
                << Attack([with_token](quint16 port, const QByteArray& token,
                                       const std::atomic<bool>& stop) {
                       QByteArray requests;
                       for (int i = 0; i < 200; ++i) {
                           requests += "GET /api/v1/state HTTP/1.1\r\n" + kHead +
                                       (with_token ? "Authorization: Bearer " + token + "\r\n"
                                                   : QByteArray()) +
                                       "\r\n";
                       }
                       const in_addr_t from = with_token ? INADDR_LOOPBACK + 8 : INADDR_LOOPBACK;
                       Crowd(
                           port, stop, 8, 400, [port, from] { return Connect(port, from); },
                           [&](int fd, int) { return Push(fd, requests); });
                   });
        }
        QTest::newRow("websockets, never read")
            << Attack([](quint16 port, const QByteArray& token, const std::atomic<bool>& stop) {
                   const QByteArray state = MaskedText(R"({"id": 1, "command": "state"})");
                   Crowd(
                       port, stop, 30, 300,
                       [port, token] {
                           const int fd = Connect(port);
                           Push(fd, RawClient::Upgrade(QString::fromLatin1(token)) +
                                        MaskedText(R"({"id": 0, "command": "watch-wire"})"));
                           return fd;
                       },
                       [&](int fd, int round) { return round % 10 != 0 || Push(fd, state); });
               });
        QTest::newRow("wrong tokens from many addresses")
            << Attack([](quint16 port, const QByteArray&, const std::atomic<bool>& stop) {
                   int next = 0;
                   Crowd(
                       port, stop, 100, 5000,
                       [port, &next] {
                           const int fd = Connect(port, INADDR_LOOPBACK + 1 + (next++ % 250));
                           Push(fd, "GET /api/v1/state?token=0123 HTTP/1.1\r\n" + kHead + "\r\n");
                           return fd;
                       },
                       [](int fd, int round) {
                           char sink[512];
                           while (::recv(fd, sink, sizeof sink, 0) > 0) {
                           }
                           return round % 40 != 39 &&
                                  Push(fd, "GET /api/v1/state HTTP/1.1\r\n" + kHead +
                                               "Authorization: Bearer 0\r\n\r\n");
                       });
               });
        QTest::newRow("foreign host and origin") << Attack(
            [](quint16 port, const QByteArray& token, const std::atomic<bool>& stop) {
                int next = 0;
                Crowd(
                    port, stop, 50, 5000,
                    [port, token, &next] {
                        const int fd = Connect(port);
                        const QByteArray foreign = next++ % 2 == 0
                                                       ? "Host: evil.example\r\n"
                                                       : kHead + "Origin: http://evil.example\r\n";
                        Push(fd, "POST /api/v1/press?token=" + token + " HTTP/1.1\r\n" + foreign +
                                     "Content-Type: text/plain\r\nContent-Length: "
                                     "19\r\n\r\n{\"motion\": \"left\"}\n");
                        return fd;
                    },
                    [](int fd, int) {
                        char sink[512];
                        const ssize_t got = ::recv(fd, sink, sizeof sink, 0);
                        return got < 0 && errno == EAGAIN;
                    });
            });
    }
    void attack() {
        QFETCH(Attack, attack);
        const int camera = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in camera_address = Loopback(0);
        socklen_t length = sizeof camera_address;
        QVERIFY(::bind(camera, reinterpret_cast<const sockaddr*>(&camera_address),
                       sizeof camera_address) == 0);
        ::getsockname(camera, reinterpret_cast<sockaddr*>(&camera_address), &length);
        const timeval wait{1, 0};
        ::setsockopt(camera, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        const auto datagram = [camera] {
            char bytes[64];
            const ssize_t got = ::recv(camera, bytes, sizeof bytes, 0);
            return got > 0 ? QByteArray(bytes, got) : QByteArray();
        };

        KeypadProgram program(FreeUdpPort(), ntohs(camera_address.sin_port));
        QVERIFY(program.Start());
        QVERIFY(QTest::qWaitFor([&] { return !program.Token().isEmpty(); }, 10000));
        const QByteArray token = program.Token().toLatin1();
        const QByteArray auth = "Authorization: Bearer " + token + "\r\n";
        const auto post = [&](const char* route, const QByteArray& body) {
            return "POST /api/v1/" + QByteArray(route) + " HTTP/1.1\r\n" + kHead + auth +
                   "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        };
        const QByteArray press =
            post("press", R"({"camera": 1, "motion": "right", "hold_ms": 10000})");
        const QByteArray release = post("release", R"({"camera": 1})");
        RawClient operator_client(program.RemotePort());
        // Once the links are open (until then a press is 503).
        QVERIFY(QTest::qWaitFor(
            [&] {
                operator_client.Send(press);
                return operator_client.ReplyWithin(2000) && operator_client.Status() == 200;
            },
            10000));
        QVERIFY(!datagram().isEmpty());
        operator_client.Send(release);
        QVERIFY(operator_client.ReplyWithin(2000));
        QCOMPARE(datagram(), kStop1);
        const long before = program.ResidentKib();

        std::atomic<bool> stop{false};
        std::thread attacker([&] { attack(program.RemotePort(), token, stop); });
        long most = before;
        QStringList slow;
        for (int cycle = 0; cycle < 15; ++cycle) {
            QTest::qWait(100);
            most = std::max(most, program.ResidentKib());
            operator_client.Send(press);
            if (!operator_client.ReplyWithin(5000) || operator_client.Status() != 200) {
                slow << QStringLiteral("press %1 answered %2")
                            .arg(cycle)
                            .arg(operator_client.Status());
                break;
            }
            datagram();
            const Clock::time_point sent = Clock::now();
            operator_client.Send(release);
            const QByteArray stop_frame = datagram();
            const auto took =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
            if (stop_frame != kStop1 || took > kLongestRelease) {
                slow << QStringLiteral("release %1: %2 ms").arg(cycle).arg(took.count());
            }
            QVERIFY(operator_client.ReplyWithin(5000));
            QCOMPARE(operator_client.Status(), 200);
        }
        most = std::max(most, program.ResidentKib());
        stop = true;
        attacker.join();
        ::close(camera);
        program.Process().terminate();
        QVERIFY(program.Process().waitForFinished(10000));
        QVERIFY2(slow.isEmpty(), qPrintable(slow.join(", ")));
#ifndef TALVERO_SANITIZED
        // Under the sanitizers freed memory is held back on purpose; there the bound is not kept.
        QVERIFY2(most - before < kMostGrowthKib,
                 qPrintable(QStringLiteral("grew %1 KiB").arg(most - before)));
#endif
        qInfo("memory %ld KiB before, %ld KiB at most", before, most);
    }
};

QTEST_GUILESS_MAIN(TestRemoteHostile)
#include "test_remote_hostile.moc"
