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
#ifndef TALVERO_SANITIZED
constexpr long kMostGrowthKib = 20L * 1024;
constexpr auto kLongestRelease = std::chrono::milliseconds(100);
#else
// The sanitizers make every instruction several times dearer: what is checked there is that the
// stop gets through at all, within the listener's second.
constexpr auto kLongestRelease = std::chrono::milliseconds(1000);
#endif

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
void Crowd(const std::atomic<bool>& stop, int most, int total, const std::function<int()>& open,
           const std::function<bool(int fd, int round)>& feed) {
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
}

const QByteArray kHead = "Host: 127.0.0.1\r\n";

void Slowloris(quint16 port, const QByteArray&, const std::atomic<bool>& stop) {
    const QByteArray request = "GET /api/v1/state HTTP/1.1\r\n" + kHead + "X-Slow: ";
    Crowd(
        stop, 200, 4000, [port] { return Connect(port); },
        [&](int fd, int round) { return Push(fd, request.mid(round % request.size(), 1)); });
}

// An endless body, declared (Content-Length: 10^12) or streamed in chunks.
void BodyFlood(quint16 port, const QByteArray& head, const QByteArray& chunk,
               const std::atomic<bool>& stop) {
    Crowd(
        stop, 20, 2000,
        [port, &head] {
            const int fd = Connect(port);
            Push(fd, "POST /api/v1/press HTTP/1.1\r\n" + kHead + head + "\r\n");
            return fd;
        },
        [&](int fd, int) { return Push(fd, chunk); });
}

void DeclaredFlood(quint16 port, const QByteArray&, const std::atomic<bool>& stop) {
    BodyFlood(port, "Content-Length: 1000000000000\r\n", QByteArray(qsizetype{64} * 1024, 'x'),
              stop);
}

void ChunkedFlood(quint16 port, const QByteArray&, const std::atomic<bool>& stop) {
    BodyFlood(port, "Transfer-Encoding: chunked\r\n",
              "10000\r\n" + QByteArray(0x10000, 'x') + "\r\n", stop);
}

// Requests pipelined and their replies never read: from a stranger, or from a script with the
// token on another address.
void Pipelining(quint16 port, const QByteArray& token, const std::atomic<bool>& stop) {
    QByteArray requests;
    for (int i = 0; i < 200; ++i) {
        requests += "GET /api/v1/state HTTP/1.1\r\n" + kHead +
                    (token.isEmpty() ? QByteArray() : "Authorization: Bearer " + token + "\r\n") +
                    "\r\n";
    }
    const in_addr_t from = token.isEmpty() ? INADDR_LOOPBACK : INADDR_LOOPBACK + 8;
    Crowd(
        stop, 8, 400, [port, from] { return Connect(port, from); },
        [&](int fd, int) { return Push(fd, requests); });
}

void StrangerPipelining(quint16 port, const QByteArray&, const std::atomic<bool>& stop) {
    Pipelining(port, {}, stop);
}

void WebSocketsNeverRead(quint16 port, const QByteArray& token, const std::atomic<bool>& stop) {
    const QByteArray state = MaskedText(R"({"id": 1, "command": "state"})");
    Crowd(
        stop, 30, 300,
        [port, token] {
            const int fd = Connect(port);
            Push(fd, RawClient::Upgrade(QString::fromLatin1(token)) +
                         MaskedText(R"({"id": 0, "command": "watch-wire"})"));
            return fd;
        },
        // A state now and then (each reply is a few KiB), the wire's frames all the while.
        [&](int fd, int round) { return round % 100 != 0 || Push(fd, state); });
}

// What the server sent, thrown away; true while the connection is open.
bool Drain(int fd) {
    char sink[512];
    ssize_t got = 0;
    while ((got = ::recv(fd, sink, sizeof sink, 0)) > 0) {
    }
    return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

void WrongTokenSpray(quint16 port, const QByteArray&, const std::atomic<bool>& stop) {
    int next = 0;
    Crowd(
        stop, 100, 5000,
        [port, &next] {
            const int fd = Connect(port, INADDR_LOOPBACK + 1 + (next++ % 250));
            Push(fd, "GET /api/v1/state?token=0123 HTTP/1.1\r\n" + kHead + "\r\n");
            return fd;
        },
        [](int fd, int round) {
            return Drain(fd) && round % 40 != 39 &&
                   Push(fd, "GET /api/v1/state HTTP/1.1\r\n" + kHead +
                                "Authorization: Bearer 0\r\n\r\n");
        });
}

// A browser's page: a text/plain POST with the token in the URL, under a foreign name or from a
// foreign origin.
void ForeignPages(quint16 port, const QByteArray& token, const std::atomic<bool>& stop) {
    int next = 0;
    Crowd(
        stop, 50, 5000,
        [port, token, &next] {
            const int fd = Connect(port);
            const QByteArray foreign = next++ % 2 == 0 ? "Host: evil.example\r\n"
                                                       : kHead + "Origin: http://evil.example\r\n";
            Push(fd, "POST /api/v1/press?token=" + token + " HTTP/1.1\r\n" + foreign +
                         "Content-Type: text/plain\r\nContent-Length: 19\r\n\r\n"
                         "{\"motion\": \"left\"}\n");
            return fd;
        },
        [](int fd, int) { return Drain(fd); });
}

// The camera's UDP port on loopback, read with a time-out of a second.
class CameraListener {
public:
    CameraListener() : m_fd(::socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in address = Loopback(0);
        socklen_t length = sizeof address;
        if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            m_port = ntohs(address.sin_port);
        }
        const timeval wait{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~CameraListener() { ::close(m_fd); }
    CameraListener(const CameraListener&) = delete;
    CameraListener& operator=(const CameraListener&) = delete;

    quint16 Port() const { return m_port; }
    // The next datagram; empty when none came within the second.
    QByteArray Next() const {
        char bytes[64];
        const ssize_t got = ::recv(m_fd, bytes, sizeof bytes, 0);
        return got > 0 ? QByteArray(bytes, static_cast<qsizetype>(got)) : QByteArray();
    }

private:
    int m_fd;
    quint16 m_port = 0;
};

// The operator: a client with the token on a kept-alive connection, pressing and releasing
// camera 1.
class Operator {
public:
    Operator(const KeypadProgram& program, const CameraListener& camera)
        : m_camera(camera), m_client(program.RemotePort()) {
        const QByteArray auth = "Authorization: Bearer " + program.Token().toLatin1() + "\r\n";
        const auto post = [&](const char* route, const QByteArray& body) {
            return "POST /api/v1/" + QByteArray(route) + " HTTP/1.1\r\n" + kHead + auth +
                   "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        };
        m_press = post("press", R"({"camera": 1, "motion": "right", "hold_ms": 10000})");
        m_release = post("release", R"({"camera": 1})");
    }

    // Once the links are open (until then a press is 503).
    bool PressWhenReady() {
        return QTest::qWaitFor(
            [&] {
                m_client.Send(m_press);
                return m_client.ReplyWithin(2000) && m_client.Status() == 200;
            },
            10000);
    }

    // A press and its release; what went wrong, if anything: a press refused, or a release whose
    // stop did not reach the camera within kLongestRelease.
    QString PressAndRelease() {
        m_client.Send(m_press);
        if (!m_client.ReplyWithin(5000) || m_client.Status() != 200) {
            return QStringLiteral("press answered %1").arg(m_client.Status());
        }
        m_camera.Next();
        const Clock::time_point sent = Clock::now();
        m_client.Send(m_release);
        const QByteArray stop = m_camera.Next();
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
        if (!m_client.ReplyWithin(5000) || m_client.Status() != 200) {
            return QStringLiteral("release answered %1").arg(m_client.Status());
        }
        if (stop != kStop1 || took > kLongestRelease) {
            return QStringLiteral("release's stop after %1 ms").arg(took.count());
        }
        return {};
    }

private:
    const CameraListener& m_camera;
    RawClient m_client;
    QByteArray m_press;
    QByteArray m_release;
};

}  // namespace

Q_DECLARE_METATYPE(Attack)

class TestRemoteHostile : public QObject {
    Q_OBJECT

private slots:
    void attack_data() {
        QTest::addColumn<Attack>("attack");
        QTest::newRow("slowloris") << Attack(Slowloris);
        QTest::newRow("body flood") << Attack(DeclaredFlood);
        QTest::newRow("chunked flood") << Attack(ChunkedFlood);
        QTest::newRow("pipelining, never read") << Attack(StrangerPipelining);
        QTest::newRow("pipelining with the token, never read") << Attack(Pipelining);
        QTest::newRow("websockets, never read") << Attack(WebSocketsNeverRead);
        QTest::newRow("wrong tokens from many addresses") << Attack(WrongTokenSpray);
        QTest::newRow("foreign host and origin") << Attack(ForeignPages);
    }
    void attack() {
        QFETCH(Attack, attack);
        const CameraListener camera;
        KeypadProgram program(FreeUdpPort(), camera.Port());
        QVERIFY(program.Start());
        QVERIFY(QTest::qWaitFor([&] { return !program.Token().isEmpty(); }, 10000));
        Operator keypad_operator(program, camera);
        QVERIFY(keypad_operator.PressWhenReady());
        QVERIFY(camera.Next().size() == 7);
        QCOMPARE(keypad_operator.PressAndRelease(), QString());
        const long before = program.ResidentKib();

        std::atomic<bool> stop{false};
        std::thread attacker(
            [&] { attack(program.RemotePort(), program.Token().toLatin1(), stop); });
        long most = before;
        QStringList failures;
        for (int cycle = 0; cycle < 15 && failures.isEmpty(); ++cycle) {
            QTest::qWait(100);
            most = std::max(most, program.ResidentKib());
            const QString failure = keypad_operator.PressAndRelease();
            if (!failure.isEmpty()) {
                failures << QStringLiteral("cycle %1: %2").arg(cycle).arg(failure);
            }
        }
        most = std::max(most, program.ResidentKib());
        stop = true;
        attacker.join();
        program.Process().terminate();
        QVERIFY(program.Process().waitForFinished(10000));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(", ")));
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
