// The network link on real loopback UDP: sending, endpoint switches, reception and restarts.
#include <QTest>
#include <QUdpSocket>

#include "links/network_link.h"
#include "pelco/motion_frames.h"
#include "reception/incoming_frames.h"
#include "station.h"
#include "support/frame_hex.h"
#include "support/loopback_station.h"
#include "support/loopback_udp.h"
#include "support/outgoing.h"
#include "support/recorded_station.h"
#include "support/recording_links.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

const NetworkAddress kLoopback = InetAddr(QStringLiteral("127.0.0.1"));

// A link on the given port. Every endpoint is a loopback address, so that nothing the link does
// can reach past this machine.
struct Fixture {
    explicit Fixture(quint16 port) {
        settings.IPPort = port;
        settings.IPAddress.fill(kLoopback);
        settings.StringNum.fill(QString());
        // As the owner tells the operator.
        link.ReportErrorsTo([this](const LinkError& error) {
            messages.ShowWithReason(Station::MessageFor(error), error.reason);
        });
    }
    // Whether the link took the frame, sent to the destination (loopback unless changed).
    bool Send(const WireFrame& frame) {
        return link.Send(MessageOf(frame, 1, MessageKind::Other,
                                   {destination, static_cast<std::uint16_t>(settings.IPPort), {}}))
                   .taken != Transport::Taken::Refused;
    }
    Settings settings = DefaultSettings();
    QString destination = QStringLiteral("127.0.0.1");
    EventLog log;
    RecordingMessages messages{log};
    NetworkLink link{settings};
};

#ifdef Q_OS_UNIX
bool WaitUntilReadable(int fd) {
    pollfd watched{fd, POLLIN, 0};
    return ::poll(&watched, 1, 10000) == 1 && (watched.revents & POLLIN) != 0;
}
#endif

#ifdef Q_OS_LINUX
// The lowest descriptor the next socket could get: the lowest free one now, or a datagram socket
// the restart is about to close.
int LowestDescriptorForNextSocket() {
    int lowest = ::open("/dev/null", O_RDONLY);
    ::close(lowest);
    for (int fd = 0; fd < lowest; ++fd) {
        int type = 0;
        socklen_t type_size = sizeof type;
        if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &type_size) == 0 && type == SOCK_DGRAM) {
            return fd;
        }
    }
    return lowest;
}

// Holds the soft descriptor limit at a value for as long as it lives.
class DescriptorLimit {
public:
    explicit DescriptorLimit(rlim_t soft) {
        m_ok = ::getrlimit(RLIMIT_NOFILE, &m_saved) == 0;
        rlimit lowered = m_saved;
        lowered.rlim_cur = soft;
        m_ok = m_ok && ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    bool ok() const { return m_ok; }

private:
    rlimit m_saved{};
    bool m_ok = false;
};
#endif

}  // namespace

class TestNetworkLink : public QObject {
    Q_OBJECT

private slots:
    void each_frame_leaves_as_one_exact_datagram() {
        const quint16 port = FreeUdpPort();
        QVERIFY(port != 0);
        UdpListener listener;
        QVERIFY(listener.Bind(QStringLiteral("127.0.0.1"), port));
        Fixture f(port);
        f.link.RestartNetwork();

        const CommandFrame pan = BuildMotionFrame(Motion::Left, 1, 100);
        const CommandFrame preset = BuildCommandFrame(64, 0x00, 0x07, 0x00, 0xFF);
        f.Send(pan);
        QTRY_COMPARE(listener.Received().size(), 1);
        f.Send(preset);
        QTRY_COMPARE(listener.Received().size(), 2);

        QCOMPARE(listener.Received(), Wire({"FF 01 00 04 3F 00 44", "FF 40 00 07 00 FF 46"}));
        // The listener holds the port, so only the receive half fails.
        QCOMPARE(f.log.events, QStringList({"error: Settings connect error (4)"}));
    }

    // Answers to the send socket keep being read after a burst larger than one turn's share: the
    // rest of the burst is read on later turns, and an answer after it still comes through.
    void answers_are_read_on_after_a_burst() {
        const quint16 port = FreeUdpPort();
        QVERIFY(port != 0);
        QUdpSocket camera;
        QVERIFY(camera.bind(QHostAddress::LocalHost, port));
        Fixture f(port);
        f.link.RestartSendSocket();
        int answers = 0;
        f.link.ReportHeardTo([&answers](TransportKind, const Endpoint&,
                                        std::span<const std::uint8_t>) { ++answers; });
        QVERIFY(f.Send(BuildMotionFrame(Motion::Left, 1, 100)));
        QTRY_VERIFY(camera.hasPendingDatagrams());
        QHostAddress keypad;
        quint16 keypad_port = 0;
        char frame[16];
        QVERIFY(camera.readDatagram(frame, sizeof frame, &keypad, &keypad_port) > 0);

        const QByteArray ack = QByteArray::fromHex("01110003000000019041FF");
        constexpr int kBurst = 220;  // more than the link reads in one turn
        for (int i = 0; i < kBurst; ++i) {
            QCOMPARE(camera.writeDatagram(ack, keypad, keypad_port), qint64(ack.size()));
        }
        QTRY_COMPARE(answers, kBurst);
        for (int more = 1; more <= 3; ++more) {
            QCOMPARE(camera.writeDatagram(ack, keypad, keypad_port), qint64(ack.size()));
            QTRY_COMPARE_WITH_TIMEOUT(answers, kBurst + more, 2000);
        }
    }

    // A mistyped endpoint reads as 255.255.255.255. Even where that address is routed (here on
    // loopback), the link's send socket may not broadcast: the send fails and the operator is
    // told, as for any failed send.
    void send_to_the_broadcast_address_fails() {
        if (!InPrivateNetwork()) {
            QSKIP("needs the private network namespace that scripts/test.sh runs the tests in");
        }
        BroadcastRouteOnLoopback route;
        QVERIFY(route.ok());
        const quint16 port = FreeUdpPort();
        QUdpSocket everyone;
        QVERIFY(everyone.bind(QHostAddress::AnyIPv4, port));
        Fixture f(port);
        // As the endpoint table reads the mistyped address.
        QCOMPARE(InetAddr(QStringLiteral("127.0.0.1.5")), kInvalidInetAddress);
        f.destination = InetNtoa(kInvalidInetAddress);
        f.link.RestartSendSocket();

        f.Send(BuildStopFrame(1));
        QTRY_COMPARE(f.log.events, QStringList({"notice: Server not respond."}));
        QVERIFY(SendEndMarker(QHostAddress::LocalHost, port));
        QTRY_VERIFY(everyone.hasPendingDatagrams());
        QCOMPARE(everyone.receiveDatagram().data(), kEndMarker);
    }

    // Each message goes to its camera's endpoint: moving between endpoints restarts nothing
    // (the port is not given up and taken again) and keeps no destination between messages.
    void messages_go_to_their_endpoints_without_a_restart() {
        const quint16 port = FreeUdpPort();
        QVERIFY(port != 0);
        UdpListener first;
        UdpListener second;
        QVERIFY(first.Bind(QStringLiteral("127.0.0.1"), port));
        QVERIFY(second.Bind(QStringLiteral("127.0.0.2"), port));
        RecordedStation recorded;
        Station& station = recorded.station;
        Settings settings = station.settings;
        settings.FlagCom = 0;
        settings.FlagLan = 1;
        settings.IPPort = port;
        settings.IPAddress.fill(kLoopback);
        settings.IPAddress[1] = InetAddr(QStringLiteral("127.0.0.2"));
        settings.StringNum.fill(QString());
        settings.StringNum[0] = QStringLiteral("1-10");
        settings.StringNum[1] = QStringLiteral("11-64");
        station.UseSettings(settings);
        station.OpenLinks(LinkUse::SendOnly);

        const auto arrived = [&] { return first.Received().size() + second.Received().size(); };
        qsizetype sent = 0;
        for (std::uint8_t address : {1, 2, 64, 11, 3}) {
            SendFrame(station, BuildStopFrame(address));
            ++sent;
            QTRY_COMPARE(arrived(), sent);
        }
        QCOMPARE(first.Received(),
                 Wire({"FF 01 00 00 00 00 01", "FF 02 00 00 00 00 02", "FF 03 00 00 00 00 03"}));
        QCOMPARE(second.Received(), Wire({"FF 40 00 00 00 00 40", "FF 0B 00 00 00 00 0B"}));
        QVERIFY(recorded.messages_log.events.isEmpty());
    }

    void received_datagrams_data() {
        QTest::addColumn<QByteArrayList>("datagrams");
        QTest::addColumn<QStringList>("hand_overs");
        // Each datagram is framed on its own: only the first good frame within it is added, and
        // the window is told of every datagram.
        QTest::newRow("a 14-byte datagram gives its first frame")
            << QByteArrayList{"FF0100041F0024FF0200041F0025"}
            << QStringList{"net 7: FF 01 00 04 1F 00 24"};
        QTest::newRow("a 3-byte datagram after a longer one adds nothing")
            << QByteArrayList{"FF0100041F0024FF0200041F0025", "AABBCC"}
            << QStringList{"net 7: FF 01 00 04 1F 00 24", "net 7: FF 01 00 04 1F 00 24"};
        QTest::newRow("a frame split over two datagrams is never joined")
            << QByteArrayList{"FF010004", "1F0024"} << QStringList{"net 0:", "net 0:"};
        QTest::newRow("a leading 00 is handled and reception goes on")
            << QByteArrayList{"000102", "FF0100041F0024"}
            << QStringList{"net 0:", "net 7: FF 01 00 04 1F 00 24"};
        QTest::newRow("a frame after noise in one datagram is found")
            << QByteArrayList{"112233FF0100041F0024"} << QStringList{"net 7: FF 01 00 04 1F 00 24"};
        QTest::newRow("a bad checksum adds nothing")
            << QByteArrayList{"FF0100041F0025"} << QStringList{"net 0:"};
        QTest::newRow("7 bytes without FF are dropped")
            << QByteArrayList{"11223344556677"} << QStringList{"net 0:"};
    }

    void received_datagrams() {
        QFETCH(QByteArrayList, datagrams);
        QFETCH(QStringList, hand_overs);
        const quint16 port = FreeUdpPort();
        QVERIFY(port != 0);
        Fixture f(port);
        HandOverLog log(f.link.Buffer());
        f.link.SetHandOver(&log);
        f.link.RestartNetwork();
        QVERIFY(f.link.IsReceiving());

        QUdpSocket sender;
        for (qsizetype i = 0; i < datagrams.size(); ++i) {
            const QByteArray datagram = QByteArray::fromHex(datagrams[i]);
            QCOMPARE(sender.writeDatagram(datagram, QHostAddress::LocalHost, port),
                     datagram.size());
            QTRY_COMPARE(log.entries.size(), i + 1);
        }
        QCOMPARE(log.entries, hand_overs);
        QVERIFY(f.link.IsReceiving());
        QVERIFY(f.log.events.isEmpty());
    }

    void window_takes_one_frame_per_datagram() {
        const quint16 port = FreeUdpPort();
        QVERIFY(port != 0);
        Fixture f(port);
        AssemblyBuffer serial_buffer;
        EventLog relayed;
        RecordingRelay dispatcher(relayed);
        HandOverLog log(f.link.Buffer());
        IncomingFrames window(f.settings, serial_buffer, f.link.Buffer(), dispatcher, [&] {
            log.entries << "window left " + DescribeBuffer(f.link.Buffer());
        });
        log.forward = &window;
        f.link.SetHandOver(&log);
        f.link.RestartNetwork();

        QUdpSocket sender;
        qsizetype sent = 0;
        for (const CommandFrame& frame : {BuildStopFrame(1), BuildStopFrame(2)}) {
            sender.writeDatagram(FrameBytes(frame), QHostAddress::LocalHost, port);
            ++sent;
            // The log and the window's refresh come in pairs within one hand-over.
            QTRY_COMPARE(log.entries.size(), 2 * sent);
        }
        QCOMPARE(log.entries, QStringList({"net 7: FF 01 00 00 00 00 01", "window left 0:",
                                           "net 7: FF 02 00 00 00 00 02", "window left 0:"}));
        // Frames heard on the network are never sent on.
        QVERIFY(relayed.events.isEmpty());
    }

    void restart_drops_what_the_old_receiver_held() {
#ifdef Q_OS_UNIX
        const quint16 port = FreeUdpPort();
        QVERIFY(port != 0);
        Fixture f(port);
        HandOverLog log(f.link.Buffer());
        f.link.SetHandOver(&log);
        f.link.RestartNetwork();
        const int old_receiver = DatagramSocketBoundTo(port);
        QVERIFY(old_receiver >= 0);

        QUdpSocket sender;
        sender.writeDatagram(FrameBytes(BuildStopFrame(10)), QHostAddress::LocalHost, port);
        // Waits in the old socket, unread: the event loop has not run since it was sent.
        QVERIFY(WaitUntilReadable(old_receiver));
        f.link.RestartNetwork();
        QVERIFY(f.link.IsReceiving());

        // Later datagrams reach the new receiver; the old one's must not come before or among
        // them.
        sender.writeDatagram(FrameBytes(BuildStopFrame(11)), QHostAddress::LocalHost, port);
        QTRY_COMPARE(log.entries.size(), 1);
        sender.writeDatagram(FrameBytes(BuildStopFrame(12)), QHostAddress::LocalHost, port);
        QTRY_COMPARE(log.entries.size(), 2);
        QCOMPARE(log.entries, QStringList({"net 7: FF 0B 00 00 00 00 0B",
                                           "net 14: FF 0B 00 00 00 00 0B FF 0C 00 00 00 00 0C"}));
#else
        QSKIP("Needs POSIX descriptors to see a datagram waiting unread");
#endif
    }

    void sending_without_a_socket_shows_server_not_respond() {
        const quint16 port = FreeUdpPort();
        QVERIFY(port != 0);
        Fixture f(port);
        f.Send(BuildStopFrame(1));
        QVERIFY(f.log.events.isEmpty());
        QTRY_COMPARE(f.log.events, QStringList{"notice: Server not respond."});
    }

    void socket_creation_failures_are_reported_in_order_data() {
        QTest::addColumn<bool>("running_before");
        QTest::newRow("link never started") << false;
        // The old sockets must be gone too: a send then fails instead of using them.
        QTest::newRow("link running before") << true;
    }

    void socket_creation_failures_are_reported_in_order() {
#ifdef Q_OS_LINUX
        QFETCH(bool, running_before);
        const quint16 port = FreeUdpPort();
        QVERIFY(port != 0);
        Fixture f(port);
        if (running_before) {
            f.link.RestartNetwork();
            QVERIFY(f.link.IsReceiving());
        }
        f.log.events.clear();
        {
            const DescriptorLimit limit{rlim_t(LowestDescriptorForNextSocket())};
            QVERIFY(limit.ok());
            f.link.RestartNetwork();
        }
        QVERIFY(!f.link.IsReceiving());
        f.Send(BuildStopFrame(1));
        QTRY_COMPARE(
            f.log.events,
            QStringList({"error: Settings connect error (1)", "error: Settings connect error (3)",
                         "error: Settings connect error (4)", "notice: Server not respond."}));
#else
        QSKIP("Lowers RLIMIT_NOFILE, which only Linux is set up for here");
#endif
    }

    // A send fails and its box is open when the operator lets go: the wire shows the refused
    // frame first and the stop after it, in the order they met the link.
    void the_wire_keeps_the_order_frames_met_the_link_in() {
        struct StopWhileBoxOpen final : OperatorMessages {
            void Show(Message message, const QString&, QObject*) override {
                // Once: the stop fails as well, and its own box lets nothing go.
                if (message == Message::ServerNotRespond && station != nullptr) {
                    Station* const letting_go = station;
                    station = nullptr;
                    letting_go->Stop();
                }
            }
            Station* station = nullptr;
        } messages;
        RecordingPause pause(m_unused);
        Station station(messages, pause);
        station.settings = DefaultSettings();
        station.settings.FlagCom = 0;
        station.settings.FlagLan = 1;
        // Port 0: no datagram can be sent to it.
        RouteToLoopback(station, 0);
        station.OpenLinks(LinkUse::SendOnly);
        QStringList sent;
        station.WatchWire([&](const WireEvent& event) {
            if (event.direction == WireDirection::Sent) {
                sent << FrameToHex(event.frame);
            }
        });
        messages.station = &station;
        station.Move(Motion::Left);
        QTRY_VERIFY(sent.size() >= 2);
        // Pelco D Protocol Manual (Pelco TF-0002): pan left at 0x1F, then the stop.
        QCOMPARE(sent, QStringList({"FF 01 00 04 1F 00 24", "FF 01 00 00 00 00 01"}));
    }

private:
    EventLog m_unused;
};

QTEST_GUILESS_MAIN(TestNetworkLink)
#include "test_network_link.moc"
