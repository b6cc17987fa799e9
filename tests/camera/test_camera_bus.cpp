// The cameras on a line: frames of either protocol found in the bytes as the keypad finds them,
// bad checksums and check bytes counted and ignored, other addresses unheard. Frames laid out as
// the Pelco D Protocol Manual (Pelco TF-0002 v2 r1, 2003) and "Pelco P Protocol" (Pelco, for the
// Intercept dome) give them; checksums summed and check bytes XORed by hand, the Pelco-P one over
// bytes 1 to 7 as the Active Silicon Harrier camera manual (2022) gives it.
#include <QSignalSpy>
#include <QTest>

#include "camera_bus.h"
#include "support/frame_hex.h"

namespace {

std::span<const std::uint8_t> Span(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())};
}

// Cameras 1 and 3 on a clock the test moves.
struct Line {
    double now = 0.0;
    CameraBus bus{{1, 3}, [this] { return now; }};
    QSignalSpy applied{&bus, &CameraBus::FrameApplied};
};

}  // namespace

class TestCameraBus : public QObject {
    Q_OBJECT

private slots:
    void addresses_in_the_keypads_list_syntax() {
        QCOMPARE(AddressesInList(QStringLiteral("1-8")),
                 (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
        QCOMPARE(AddressesInList(QStringLiteral("3,5,7-9")), (std::vector<int>{3, 5, 7, 8, 9}));
        QCOMPARE(AddressesInList(QStringLiteral("65")), std::vector<int>{});
    }

    void frames_in_a_stream_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("applied");
        QTest::addColumn<int>("bad");
        QTest::newRow("one frame") << Wire("FF 01 00 02 3F 00 42") << 1 << 0;
        QTest::newRow("noise before and between frames")
            << Wire("00 13 FF 01 00 02 3F 00 42 AA FF 03 00 00 00 00 03") << 2 << 0;
        QTest::newRow("a bad checksum is counted and ignored")
            << Wire("FF 01 00 02 3F 00 43 FF 03 00 00 00 00 03") << 1 << 1;
        QTest::newRow("another address goes unheard") << Wire("FF 02 00 02 3F 00 43") << 0 << 0;
        QTest::newRow("half a frame waits") << Wire("FF 01 00 02") << 0 << 0;
        QTest::newRow("Pelco-P: camera 1 is address 0")
            << Wire("A0 00 00 02 3F 00 AF 32") << 1 << 0;
        QTest::newRow("both protocols mixed")
            << Wire("FF 01 00 02 3F 00 42 55 A0 02 00 00 00 00 AF 0D") << 2 << 0;
        QTest::newRow("Pelco-P check byte by the older rule")
            << Wire("A0 00 00 02 3F 00 AF 3D") << 1 << 0;
        QTest::newRow("Pelco-P check byte by neither rule")
            << Wire("A0 00 00 02 3F 00 AF 00") << 0 << 1;
    }
    void frames_in_a_stream() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, applied);
        QFETCH(int, bad);
        Line line;
        // A byte at a time, as a slow line delivers them.
        for (char byte : bytes) {
            const QByteArray one(1, byte);
            line.bus.Receive(Span(one));
        }
        QCOMPARE(line.applied.count(), applied);
        QCOMPARE(line.bus.BadChecksums(), bad);
    }

    // A camera set to one protocol takes the other's frames for noise; the address base moves
    // camera 1 to wire address 1.
    void cameras_set_to_one_protocol_or_base() {
        double now = 0.0;
        CameraBus pelco_d({1}, [&now] { return now; }, {Protocols::Only(Protocol::PelcoD), 0});
        pelco_d.Receive(Span(Wire("A0 00 00 02 3F 00 AF 32")));
        QCOMPARE(pelco_d.Camera(1)->Moving(), QStringLiteral("none"));
        QCOMPARE(pelco_d.BadChecksums(), 0);

        CameraBus based({1}, [&now] { return now; }, {Protocols::Only(Protocol::PelcoP), 1});
        // A0 ^ 01 ^ 02 ^ 3F ^ AF = 33
        based.Receive(Span(Wire("A0 01 00 02 3F 00 AF 33")));
        QCOMPARE(based.Camera(1)->Moving(), QStringLiteral("right"));
    }

    // Each camera moves on the clock from the moment its frame came.
    void cameras_move_on_the_clock() {
        Line line;
        line.bus.Receive(Span(Wire("FF 01 00 02 3F 00 42")));  // camera 1 right, 60°/s
        line.now = 0.5;
        line.bus.Receive(Span(Wire("FF 03 00 04 3F 00 46")));  // camera 3 left from now
        line.now = 1.0;
        line.bus.Tick();
        QCOMPARE(line.bus.Camera(1)->Pose().pan, 60.0);
        QCOMPARE(line.bus.Camera(3)->Pose().pan, 330.0);
        QVERIFY(line.bus.Camera(2) == nullptr);
    }

    void a_datagram_carries_one_frame() {
        Line line;
        line.bus.ReceiveDatagram(Span(Wire("FF 03 00 00 00 00 03")));
        line.bus.ReceiveDatagram(Span(Wire("FF 03 00 00 00 00 04")));
        QCOMPARE(line.applied.count(), 1);
        QCOMPARE(line.bus.BadChecksums(), 1);
    }
};

QTEST_GUILESS_MAIN(TestCameraBus)
#include "test_camera_bus.moc"
