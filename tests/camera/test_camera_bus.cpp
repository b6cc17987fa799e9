// The cameras on a line: frames of either protocol found in the bytes by the one framing rule
// (the table of framing cases), start bytes whose frame does not hold counted and ignored, other
// addresses unheard, no intact frame lost on a line that loses bytes. Frames laid out as the Pelco
// D Protocol Manual (Pelco TF-0002 v2 r1, 2003) and "Pelco P Protocol" (Pelco, for the Intercept
// dome) give them; checksums summed and check bytes XORed by hand, the Pelco-P one over bytes 1
// to 7 as the Active Silicon Harrier camera manual (2022) gives it.
#include <random>

#include <QSignalSpy>
#include <QTest>

#include "camera_bus.h"
#include "pelco/motion_frames.h"
#include "support/frame_hex.h"
#include "support/framing_cases.h"
#include "wire/frame_description.h"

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

    // Cameras 1 and 3 (Pelco-P wire addresses 0 and 2) hear the frames every reader takes, a
    // byte at a time as a slow line delivers them, or in one datagram; each start byte whose
    // frame does not hold is counted and shown.
    void frames_in_a_stream_data() { AddFramingRows(); }
    void frames_in_a_stream() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, protocols);
        QFETCH(QStringList, frames);
        QFETCH(int, bad);
        for (const bool datagram : {false, true}) {
            double now = 0.0;
            CameraBus bus({1, 3}, [&now] { return now; }, {FramingProtocols(protocols), 0});
            QStringList applied;
            QObject::connect(
                &bus, &CameraBus::FrameApplied,
                [&applied](int, const WireFrame& frame) { applied << FrameToHex(frame); });
            QSignalSpy rejected(&bus, &CameraBus::FrameRejected);
            if (datagram) {
                bus.ReceiveDatagram(Span(bytes));
            } else {
                for (char byte : bytes) {
                    const QByteArray one(1, byte);
                    bus.Receive(Span(one));
                }
            }
            QCOMPARE(applied, frames);
            QCOMPARE(bus.BadChecksums(), bad);
            QCOMPARE(rejected.count(), bad);
        }
    }

    void a_frame_for_another_address_goes_unheard() {
        Line line;
        line.bus.Receive(Span(Wire("FF 02 00 02 3F 00 43")));
        QCOMPARE(line.applied.count(), 0);
        QCOMPARE(line.bus.BadChecksums(), 0);
    }

    // A frame that holds but asks what the camera does not know (command 1's camera-on bit with
    // a pan: 01+88+02+3F = CA) is not heard and is no bad frame: the running motion goes on.
    void a_frame_the_camera_does_not_know_is_ignored() {
        Line line;
        line.bus.Receive(Span(Wire("FF 01 00 04 20 00 25")));  // left at 0x20
        line.bus.Receive(Span(Wire("FF 01 88 02 3F 00 CA")));
        QCOMPARE(line.applied.count(), 1);
        QCOMPARE(line.bus.BadChecksums(), 0);
        QCOMPARE(line.bus.Camera(1)->Moving(), QStringLiteral("left"));
    }

    // A line that loses one byte of 5% of the frames, delivered in pieces of any size: every
    // frame that arrived whole is applied, in order, and nothing else; each damaged frame whose
    // start byte arrived is counted once. The frames are what the keypad sends (motions at its
    // speeds and stops, for cameras 1 to 8), so no data byte is a start byte.
    void no_intact_frame_is_lost_on_a_lossy_line() {
        std::mt19937 random(20240611);
        QByteArray line_bytes;
        QStringList intact;
        int damaged_with_start = 0;
        for (int n = 0; n < 5000; ++n) {
            const auto address = static_cast<std::uint8_t>(1 + n % 8);
            const auto motion = static_cast<Motion>(1 + random() % 8);
            const int speed = 1 + static_cast<int>(random() % 100);
            const CommandFrame frame =
                n % 2 == 0 ? BuildMotionFrame(motion, address, speed) : BuildStopFrame(address);
            QByteArray bytes(reinterpret_cast<const char*>(frame.data()), qsizetype(frame.size()));
            if (random() % 100 < 5) {
                const auto lost = static_cast<qsizetype>(random() % frame.size());
                bytes.remove(lost, 1);
                damaged_with_start += lost == 0 ? 0 : 1;
            } else {
                intact << FrameToHex(frame);
            }
            line_bytes += bytes;
        }

        double now = 0.0;
        CameraBus bus({1, 2, 3, 4, 5, 6, 7, 8}, [&now] { return now; });
        QStringList applied;
        QObject::connect(&bus, &CameraBus::FrameApplied,
                         [&applied](int, const WireFrame& frame) { applied << FrameToHex(frame); });
        for (qsizetype at = 0; at < line_bytes.size();) {
            const auto piece = static_cast<qsizetype>(1 + random() % 40);
            bus.Receive(Span(line_bytes.mid(at, piece)));
            at += piece;
        }

        QVERIFY(intact.size() > 4500 && intact.size() < 5000);
        QCOMPARE(applied.size(), intact.size());
        QCOMPARE(applied, intact);
        QCOMPARE(bus.BadChecksums(), damaged_with_start);
    }

    // VISCA cameras act on their messages and answer each, to the address and (over IP) the
    // sequence number of what they heard. Bytes from Sony's EVI-D70 command list (pan-tilt drive
    // left at 0x0C, ACK 90 41 FF, completion 90 51 FF, syntax error 90 61 02 FF) and SRG-300H
    // command list (the VISCA over IP header, RESET and its reply 02 01 ... 01).
    void visca_cameras_act_and_answer_data() {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QByteArray>("heard");
        QTest::addColumn<QString>("moving");
        QTest::addColumn<QStringList>("answers");
        QTest::newRow("plain, camera 3")
            << int(Protocol::Visca) << Wire("83 01 06 01 0C 01 01 03 FF") << "left"
            << QStringList{"B0 41 FF", "B0 51 FF"};
        QTest::newRow("plain, no camera 5")
            << int(Protocol::Visca) << Wire("85 01 06 01 0C 01 01 03 FF") << "none"
            << QStringList{};
        QTest::newRow("plain, unknown command") << int(Protocol::Visca) << Wire("81 01 7E 01 FF")
                                                << "none" << QStringList{"90 61 02 FF"};
        // Speeds start at 01: a drive at 00 is refused, and the head stays.
        QTest::newRow("plain, pan speed 00")
            << int(Protocol::Visca) << Wire("81 01 06 01 00 01 01 03 FF") << "none"
            << QStringList{"90 61 02 FF"};
        QTest::newRow("plain, tilt speed 00")
            << int(Protocol::Visca) << Wire("83 01 06 01 01 00 03 01 FF") << "none"
            << QStringList{"B0 61 02 FF"};
        // CAM_PowerInq 8x 09 04 00 FF, answered y0 50 02 FF when on (EVI-D70 inquiry list).
        QTest::newRow("plain, power inquiry") << int(Protocol::Visca) << Wire("81 09 04 00 FF")
                                              << "none" << QStringList{"90 50 02 FF"};
        QTest::newRow("plain, home") << int(Protocol::Visca) << Wire("83 01 06 04 FF") << "none"
                                     << QStringList{"B0 41 FF", "B0 51 FF"};
        QTest::newRow("plain, menu off") << int(Protocol::Visca) << Wire("81 01 06 06 03 FF")
                                         << "none" << QStringList{"90 41 FF", "90 51 FF"};
        QTest::newRow("over IP, sequence 7")
            << int(Protocol::ViscaOverIp)
            << Wire("01 00 00 09 00 00 00 07 81 01 06 01 0C 01 01 03 FF") << "left"
            << QStringList{"01 11 00 03 00 00 00 07 90 41 FF", "01 11 00 03 00 00 00 07 90 51 FF"};
        QTest::newRow("over IP, sequence reset")
            << int(Protocol::ViscaOverIp) << Wire("02 00 00 01 00 00 00 00 01") << "none"
            << QStringList{"02 01 00 01 00 00 00 00 01"};
    }
    void visca_cameras_act_and_answer() {
        QFETCH(int, protocol);
        QFETCH(QByteArray, heard);
        QFETCH(QString, moving);
        QFETCH(QStringList, answers);
        double now = 0.0;
        CameraBus bus({1, 3}, [&now] { return now; },
                      {Protocols::Only(static_cast<Protocol>(protocol)), 0});
        QStringList answered;
        QObject::connect(&bus, &CameraBus::Answered, [&answered](const QByteArray& bytes) {
            answered << QString::fromLatin1(bytes.toHex(' ').toUpper());
        });
        bus.ReceiveDatagram(Span(heard));
        const int camera = protocol == int(Protocol::ViscaOverIp) ? 1 : 3;
        QCOMPARE(bus.Camera(camera)->Moving(), moving);
        QCOMPARE(answered, answers);
        QCOMPARE(bus.BadChecksums(), 0);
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

    // A datagram is framed on its own: a frame split over two datagrams is never joined.
    void a_datagram_carries_its_own_frames() {
        Line line;
        line.bus.ReceiveDatagram(Span(Wire("FF 03 00 00 00 00 03")));
        line.bus.ReceiveDatagram(Span(Wire("FF 03 00 00 00 00 04")));
        line.bus.ReceiveDatagram(Span(Wire("FF 03 00")));
        line.bus.ReceiveDatagram(Span(Wire("00 00 00 03")));
        QCOMPARE(line.applied.count(), 1);
        QCOMPARE(line.bus.BadChecksums(), 1);
    }
};

QTEST_GUILESS_MAIN(TestCameraBus)
#include "test_camera_bus.moc"
