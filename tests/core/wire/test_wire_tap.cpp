// The one tap on every frame: what the station reports for frames sent and received on both
// links, the line each becomes in the wire log, the traffic log the monitor reads, and watchers
// taken off the tap.
#include <ctime>
#include <memory>

#include <QLoggingCategory>
#include <QSerialPort>
#include <QTest>
#include <QUdpSocket>

#include "station.h"
#include "support/loopback_station.h"
#include "support/loopback_udp.h"
#include "support/pty_pair.h"
#include "support/recorded_station.h"
#include "wire/frame_description.h"
#include "wire/traffic_log.h"
#include "wire/wire_line.h"
#include "wire/wire_log.h"

namespace {

constexpr int kWaitMs = 10000;

// What the wire log category wrote, captured from Qt's message handler.
QStringList g_logged;

void CaptureWireLog(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (QByteArray(context.category) == "talvero.wire") {
        g_logged << message;
    }
}

QString Summary(const WireEvent& event) {
    return QStringLiteral("%1 %2 %3")
        .arg(DirectionWord(event), event.link, FrameToHex(event.frame));
}

}  // namespace

class TestWireTap : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Times of day in the expected lines are UTC.
        qputenv("TZ", "UTC");
        ::tzset();
    }

    // A frame heard on the serial line, relayed to the network, heard back by the station's own
    // receiver on the same port, and a datagram from another program: each reaches the tap
    // with its direction and link, and the wire log writes each as its line.
    void frames_both_ways_carry_their_links() {
        PtyPair pty;
        QVERIFY(pty.Start());
        QSerialPort peer;
        peer.setPortName(pty.PeerEnd());
        QVERIFY(peer.open(QIODevice::ReadWrite));
        const quint16 port = FreeUdpPort();
        QVERIFY(port != 0);

        RecordedStation recorded;
        Station& station = recorded.station;
        UseSerialAlone(station, pty.LinkEnd());
        station.settings.FlagLan = 1;
        RouteToLoopback(station, port);
        std::vector<WireEvent> wire;
        station.WatchWire([&](const WireEvent& event) { wire.push_back(event); });
        station.AttachWindow({});

        QLoggingCategory::setFilterRules(QStringLiteral("talvero.wire=true"));
        g_logged.clear();
        const QtMessageHandler previous = qInstallMessageHandler(CaptureWireLog);
        station.OpenLinks();
        QVERIFY(station.NetworkIsReceiving());

        peer.write(QByteArray::fromHex("FF01000800 1F28"));
        QTRY_COMPARE_WITH_TIMEOUT(wire.size(), std::size_t{3}, kWaitMs);
        QUdpSocket other;
        QVERIFY(other.bind(QHostAddress::LocalHost, 0));
        other.writeDatagram(QByteArray::fromHex("FF40000700FF46"), QHostAddress::LocalHost, port);
        QTRY_COMPARE_WITH_TIMEOUT(wire.size(), std::size_t{4}, kWaitMs);
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QStringLiteral("talvero.wire=false"));

        const QString udp = QStringLiteral("udp 127.0.0.1:%1").arg(port);
        QCOMPARE(Summary(wire[0]), "received serial " + pty.LinkEnd() + " FF 01 00 08 00 1F 28");
        QCOMPARE(Summary(wire[1]), "sent " + udp + " FF 01 00 08 00 1F 28");
        QVERIFY(wire[2].link.startsWith("udp 127.0.0.1:"));
        QCOMPARE(Summary(wire[2]), "received " + wire[2].link + " FF 01 00 08 00 1F 28");
        QCOMPARE(Summary(wire[3]), QStringLiteral("received udp 127.0.0.1:%1 FF 40 00 07 00 FF 46")
                                       .arg(other.localPort()));
        QStringList lines;
        for (const WireEvent& event : wire) {
            lines << WireLine(event);
        }
        QCOMPARE(g_logged, lines);
        QCOMPARE(recorded.messages_log.events, QStringList{});
    }

    // A watcher taken off is not called again: not for the event under way when it is taken off
    // from inside a call, by itself or by another, and not for any later one. One added from
    // inside a call hears the next event on. A watcher that takes itself off still has its own
    // state for the rest of its call.
    void unwatched_watchers_are_not_called() {
        WireTap tap;
        QStringList calls;
        const auto event = [](const char* link) {
            WireEvent e;
            e.link = QLatin1String(link);
            return e;
        };
        tap.Watch([&](const WireEvent& e) { calls << "first " + e.link; });
        WireTap::WatchId self{};
        self = tap.Watch([&, name = QStringLiteral("self ")](const WireEvent& e) {
            tap.Unwatch(self);
            calls << name + e.link;
        });
        WireTap::WatchId last{};
        bool added = false;
        tap.Watch([&](const WireEvent& e) {
            calls << "other " + e.link;
            tap.Unwatch(last);
            if (!added) {
                added = true;
                tap.Watch([&](const WireEvent& later) { calls << "added " + later.link; });
            }
        });
        last = tap.Watch([&](const WireEvent& e) { calls << "last " + e.link; });

        tap.Report(event("a"));
        tap.Report(event("b"));
        QCOMPARE(calls,
                 QStringList({"first a", "self a", "other a", "first b", "other b", "added b"}));
    }

    // Taken off outside a call, a watcher is let go at once, with whatever it holds; an id
    // taken off twice does nothing.
    void an_unwatched_watcher_is_let_go() {
        WireTap tap;
        auto held = std::make_shared<int>(0);
        const WireTap::WatchId id = tap.Watch([held](const WireEvent&) { ++*held; });
        int others = 0;
        tap.Watch([&](const WireEvent&) { ++others; });
        tap.Report(WireEvent{});
        QCOMPARE(*held, 1);
        tap.Unwatch(id);
        QCOMPARE(held.use_count(), 1L);
        tap.Unwatch(id);
        tap.Report(WireEvent{});
        QCOMPARE(*held, 1);
        QCOMPARE(others, 2);
    }

    void a_line_says_when_what_where() {
        WireEvent sent;
        sent.time = std::chrono::system_clock::time_point(std::chrono::milliseconds(3723250));
        sent.link = SerialLinkName(QStringLiteral("/dev/ttyUSB0"));
        const std::array<std::uint8_t, 8> pelco_p{0xA0, 0x00, 0x00, 0x04, 0x20, 0x00, 0xAF, 0x2B};
        sent.frame = WireFrame(pelco_p);
        sent.delivered = false;
        QCOMPARE(WireLine(sent),
                 QStringLiteral("01:02:03.250 not sent serial /dev/ttyUSB0  A0 00 00 04 20 00 AF "
                                "2B  Pelco P camera 1 (address 0): pan left, pan speed 32"));
        WireEvent note;
        note.time = sent.time;
        note.direction = WireDirection::Note;
        note.link = sent.link;
        note.note = QStringLiteral("Serial device lost: /dev/ttyUSB0");
        QCOMPARE(WireLine(note), QStringLiteral("01:02:03.250 note serial /dev/ttyUSB0  "
                                                "Serial device lost: /dev/ttyUSB0"));
    }

    void outside_text_is_printable_in_a_line_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a plain path") << "/dev/ttyUSB0"
                                      << "/dev/ttyUSB0";
        QTest::newRow("a terminal colour code") << "/dev/tty\x1b[31mUSB0"
                                                << "/dev/tty\\x1B[31mUSB0";
        QTest::newRow("a new line that would forge a line")
            << "/dev/x\n01:02:03.250 sent serial /dev/y"
            << "/dev/x\\x0A01:02:03.250 sent serial /dev/y";
        QTest::newRow("carriage return, tab, delete") << "a\rb\tc\x7f"
                                                      << "a\\x0Db\\x09c\\x7F";
        QTest::newRow("a C1 control") << QString("a") + QChar(0x9B) + "31m"
                                      << "a\\x9B31m";
        QTest::newRow("a right-to-left override") << QString("usb") + QChar(0x202E) + "0"
                                                  << "usb\\u202E0";
        QTest::newRow("a line separator") << QString("a") + QChar(0x2028) + "b"
                                          << "a\\u2028b";
        QTest::newRow("letters beyond ASCII stay")
            << QString::fromUtf8("/dev/камера\xF0\x9F\x93\xB7")
            << QString::fromUtf8("/dev/камера\xF0\x9F\x93\xB7");
        QTest::newRow("a lone surrogate half") << QString("a") + QChar(0xD800) + "b"
                                               << "a\\uD800b";
        QTest::newRow("a backslash stays") << "\\\\.\\COM10"
                                           << "\\\\.\\COM10";
    }

    // A device name comes from a hand-edited settings file or the system: whatever it holds,
    // the log line stays one line that moves no cursor and colours nothing.
    void outside_text_is_printable_in_a_line() {
        QFETCH(QString, device);
        QFETCH(QString, shown);
        WireEvent note;
        note.time = std::chrono::system_clock::time_point(std::chrono::milliseconds(3723250));
        note.direction = WireDirection::Note;
        note.link = SerialLinkName(device);
        note.note = QStringLiteral("Serial device lost: ") + device;
        QCOMPARE(WireLine(note), QStringLiteral("01:02:03.250 note serial %1  Serial device "
                                                "lost: %1")
                                     .arg(shown));
    }

    // The log keeps the newest events and numbers them, so that a reader can tell what it has
    // not seen and what has fallen off the front.
    void the_traffic_log_keeps_the_newest() {
        TrafficLog traffic;
        WireEvent event;
        for (std::size_t n = 0; n < TrafficLog::kCapacity + 5; ++n) {
            event.link = QString::number(n);
            traffic.Add(event);
        }
        QCOMPARE(traffic.FirstNumber(), std::uint64_t{5});
        QCOMPARE(traffic.EndNumber(), std::uint64_t{TrafficLog::kCapacity + 5});
        QCOMPARE(traffic.At(5).link, QStringLiteral("5"));
        QCOMPARE(traffic.At(traffic.EndNumber() - 1).link,
                 QString::number(TrafficLog::kCapacity + 4));
        traffic.Clear();
        QCOMPARE(traffic.FirstNumber(), traffic.EndNumber());
    }
};

QTEST_GUILESS_MAIN(TestWireTap)
#include "test_wire_tap.moc"
