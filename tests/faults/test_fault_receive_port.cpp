// The network link when another socket holds its receive port, at start or taken during a restart.
#include <memory>

#include <QTest>
#include <QUdpSocket>

#include "pelco/motion_frames.h"
#include "station.h"
#include "support/frame_hex.h"
#include "support/loopback_station.h"
#include "support/loopback_udp.h"
#include "support/recording_links.h"

namespace {

constexpr int kWaitMs = 30000;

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
    RecordingPause pause{log};
    Station station{messages, pause};
    int hand_overs = 0;
};

const QStringList kPortTaken{"error: Settings connect error (4)"};

}  // namespace

class TestFaultReceivePort : public QObject {
    Q_OBJECT

private slots:
    // Another socket on the port at start: reception stops, sending goes on, and the next
    // opening of the links (after the configuration dialog) receives again. Changing camera
    // restarts nothing, so the port is never given up in between.
    void a_taken_port_stops_only_reception() {
        const quint16 port = FreeUdpPort();
        QVERIFY(port != 0);
        NetworkStation s(port);
        QUdpSocket sender;
        const auto send_to_port = [&](std::uint8_t address) {
            const QByteArray frame = FrameBytes(BuildStopFrame(address));
            return sender.writeDatagram(frame, QHostAddress::LocalHost, port) == frame.size();
        };
        auto foreign = std::make_unique<UdpListener>();
        QVERIFY(foreign->Bind(QStringLiteral("127.0.0.1"), port));
        s.station.OpenLinks();
        QCOMPARE(s.log.events, kPortTaken);
        QVERIFY(!s.station.NetworkIsReceiving());
        const int hand_overs_before = s.hand_overs;

        // Sending goes on: the frame reaches the endpoint, which is the socket holding the port.
        s.log.events.clear();
        SendFrame(s.station, BuildStopFrame(7));
        QTRY_COMPARE_WITH_TIMEOUT(foreign->Received(), Wire({"FF 07 00 00 00 00 07"}), kWaitMs);
        QCOMPARE(s.log.events, QStringList{});

        // Once the other socket is gone, the next opening receives again.
        foreign.reset();
        s.station.SelectDevice(2);
        QVERIFY(!s.station.NetworkIsReceiving());
        s.station.OpenLinks();
        QCOMPARE(s.log.events, QStringList{});
        QVERIFY(s.station.NetworkIsReceiving());
        QVERIFY(send_to_port(2));
        QTRY_COMPARE_WITH_TIMEOUT(s.hand_overs, hand_overs_before + 1, kWaitMs);
        QCOMPARE(DescribeBuffer(s.station.NetworkBuffer()), QStringLiteral("0:"));
    }
};

QTEST_GUILESS_MAIN(TestFaultReceivePort)
#include "test_fault_receive_port.moc"
