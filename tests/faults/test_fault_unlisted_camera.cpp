// Nothing is sent where nobody configured it: frames for a camera that no device list names (heard
// on the serial line and relayed, or sent by the keypad) never reach the old fixed LAN host, which
// this test puts on loopback inside its private network namespace to listen there.
//
// Known answers: the Pelco D Protocol Manual (Pelco TF-0002) command bits, each checksum summed by
// hand.
#include <QTest>
#include <QUdpSocket>

#include "station.h"
#include "support/frame_hex.h"
#include "support/loopback_udp.h"
#include "support/pty_pair.h"
#include "support/recorded_station.h"

namespace {

constexpr int kWaitMs = 10000;
const QString kOldFallbackHost = QStringLiteral("192.168.0.93");

}  // namespace

class TestFaultUnlistedCamera : public QObject {
    Q_OBJECT

private slots:
    void a_camera_in_no_list_gets_nothing_on_the_network() {
        if (!InPrivateNetwork()) {
            QSKIP("needs the private network namespace that scripts/test.sh runs the tests in");
        }
        HostAddressOnLoopback old_host(kOldFallbackHost);
        QVERIFY(old_host.ok());
        const quint16 port = FreeUdpPort();
        QVERIFY(port != 0);
        // Not a UdpListener, which binds loopback addresses only: this one lives on lo solely
        // inside the namespace.
        QUdpSocket fallback;
        QVERIFY(fallback.bind(QHostAddress(kOldFallbackHost), port));
        UdpListener listed;
        QVERIFY(listed.Bind(QStringLiteral("127.0.0.1"), port));
        PtyPair pty;
        QVERIFY(pty.Start());

        RecordedStation recorded;
        Station& station = recorded.station;
        const EventLog& log = recorded.messages_log;
        UseSerialAlone(station, pty.LinkEnd());
        station.settings.FlagLan = 1;
        station.settings.IPPort = port;
        station.settings.IPAddress.fill(InetAddr(QStringLiteral("127.0.0.1")));
        station.settings.StringNum.fill(QString());
        station.settings.StringNum[0] = QStringLiteral("1-10");
        station.ApplySavedSettings();
        QStringList notes;
        station.WatchWire([&](const WireEvent& event) {
            if (event.direction == WireDirection::Note) {
                notes << event.note;
            }
        });
        station.OpenLinks();
        station.AttachWindow({});
        QVERIFY(station.SerialIsOpen());

        // Heard on the line: camera 0, camera 20 (no list), camera 200, camera 1 with a wrong
        // checksum, and camera 1 as it should be, which alone is relayed.
        QFile peer(pty.PeerEnd());
        QVERIFY(peer.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        peer.write(
            Wire("FF 00 00 04 1F 00 23  FF 14 00 04 1F 00 37  FF C8 00 04 1F 00 EB"
                 "  FF 01 00 04 1F 00 99  FF 01 00 04 1F 00 24"));
        QTRY_COMPARE_WITH_TIMEOUT(listed.Received(), Wire({"FF 01 00 04 1F 00 24"}), kWaitMs);

        // The keypad on camera 20: nothing goes out, and the operator is told once.
        station.SelectDevice(20);
        station.Move(Motion::Left);
        station.Stop();
        station.Move(Motion::Right);

        QVERIFY(SendEndMarker(QHostAddress(kOldFallbackHost), port));
        QTRY_VERIFY_WITH_TIMEOUT(fallback.hasPendingDatagrams(), kWaitMs);
        QCOMPARE(fallback.receiveDatagram().data(), kEndMarker);
        QVERIFY(SendEndMarker(QHostAddress::LocalHost, port));
        QTRY_COMPARE_WITH_TIMEOUT(listed.Received().size(), 2, kWaitMs);
        QCOMPARE(listed.Received().last(), kEndMarker);
        QCOMPARE(log.events.filter("no endpoint"),
                 QStringList({"window error: Camera 20 is in no endpoint's device list: nothing "
                              "is sent to it on the network"}));
        QCOMPARE(notes.filter("camera 0,").size(), 1);
        QCOMPARE(notes.filter("camera 20,").size(), 4);
        QCOMPARE(notes.filter("camera 200,").size(), 1);
        QVERIFY(!station.CameraIsMoving());
    }
};

QTEST_GUILESS_MAIN(TestFaultUnlistedCamera)
#include "test_fault_unlisted_camera.moc"
