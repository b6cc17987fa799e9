// The network link when another socket holds its receive port, at start or taken during a restart.
#include <functional>
#include <memory>

#include <QTest>
#include <QUdpSocket>

#include "protocol/motion_frames.h"
#include "station.h"
#include "support/frame_hex.h"
#include "support/loopback_station.h"
#include "support/loopback_udp.h"
#include "support/recording_links.h"

namespace {

constexpr int kWaitMs = 30000;

// Logs each pause like RecordingPause and lets a test act while the link waits, as another
// program may act in that gap.
class GapPause final : public Pause {
public:
    explicit GapPause(EventLog& log) : m_log(log) {}
    void Wait(std::chrono::milliseconds duration) override {
        m_log.events << QStringLiteral("pause %1").arg(duration.count());
        if (during_wait) {
            during_wait();
        }
    }
    std::function<void()> during_wait;

private:
    EventLog& m_log;
};

// A network-only station with every endpoint on loopback at the port, address 1 current, and a
// window that counts its hand-overs.
struct NetworkStation {
    explicit NetworkStation(quint16 port) {
        station.settings = DefaultSettings();
        station.settings.FlagCom = 0;
        station.settings.FlagLan = 1;
        RouteToLoopback(station, port);
        station.AttachWindow([this] { ++hand_overs; });
    }
    EventLog log;
    RecordingMessages messages{log};
    GapPause pause{log};
    Station station{messages, pause};
    int hand_overs = 0;
};

const QStringList kRestart{"pause 200", "pause 200"};
const QStringList kPortTaken{"error: Settings connect error (4)"};

}  // namespace

class TestFaultReceivePort : public QObject {
    Q_OBJECT

private slots:
    void a_taken_port_stops_only_reception_data() {
        QTest::addColumn<bool>("taken_during_restart");
        QTest::newRow("taken before the first start") << false;
        QTest::newRow("taken in the gap of a later restart") << true;
    }

    void a_taken_port_stops_only_reception() {
        QFETCH(bool, taken_during_restart);
        const quint16 port = FreeUdpPort();
        QVERIFY(port != 0);
        NetworkStation s(port);
        QUdpSocket sender;
        const auto send_to_port = [&](std::uint8_t address) {
            const QByteArray frame = FrameBytes(BuildStopFrame(address));
            return sender.writeDatagram(frame, QHostAddress::LocalHost, port) == frame.size();
        };
        auto foreign = std::make_unique<UdpListener>();

        if (taken_during_restart) {
            s.station.OpenLinks();
            QCOMPARE(s.log.events, kRestart);
            QVERIFY(send_to_port(1));
            QTRY_COMPARE_WITH_TIMEOUT(s.hand_overs, 1, kWaitMs);
            s.log.events.clear();
            // The send socket's pause comes first; the second is the gap after the receive
            // socket is dropped and before the new one binds.
            int waits = 0;
            s.pause.during_wait = [&] {
                if (++waits == 2) {
                    const bool bound = foreign->Bind(QStringLiteral("127.0.0.1"), port);
                    s.log.events << QStringLiteral("foreign socket bound: %1").arg(bound);
                }
            };
            s.station.SelectDevice(s.station.keypad.current_address);
            s.pause.during_wait = nullptr;
            QCOMPARE(s.log.events, kRestart + QStringList{"foreign socket bound: 1"} + kPortTaken);
        } else {
            QVERIFY(foreign->Bind(QStringLiteral("127.0.0.1"), port));
            s.station.OpenLinks();
            QCOMPARE(s.log.events, kRestart + kPortTaken);
        }
        QVERIFY(!s.station.NetworkIsReceiving());
        const int hand_overs_before = s.hand_overs;

        // Sending goes on: the frame reaches the endpoint, which is the socket holding the port.
        s.log.events.clear();
        s.station.DispatchFrame(BuildStopFrame(7));
        QTRY_COMPARE_WITH_TIMEOUT(foreign->Received(), Wire({"FF 07 00 00 00 00 07"}), kWaitMs);
        QCOMPARE(s.log.events, QStringList{});

        // Once the other socket is gone, the next restart receives again.
        foreign.reset();
        s.station.SelectDevice(s.station.keypad.current_address);
        QCOMPARE(s.log.events, kRestart);
        QVERIFY(s.station.NetworkIsReceiving());
        QVERIFY(send_to_port(2));
        QTRY_COMPARE_WITH_TIMEOUT(s.hand_overs, hand_overs_before + 1, kWaitMs);
        QCOMPARE(DescribeBuffer(s.station.NetworkBuffer()), QStringLiteral("0:"));
    }
};

QTEST_GUILESS_MAIN(TestFaultReceivePort)
#include "test_fault_receive_port.moc"
