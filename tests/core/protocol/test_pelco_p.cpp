// Pelco-P frames: every kind of command the keypad sends, as a Pelco-P link carries it, the
// address base, the way back to the command, and the two check-byte rules.
//
// Known answers: the frame layout, the data-byte bits and the extended commands of "Pelco P
// Protocol" (Pelco, for the Intercept dome: STX 0xA0, address, data 1-4, ETX 0xAF, check byte;
// address 0 is the first receiver; focus far, focus near, iris open, iris close in data 1 bits
// 0-3; right, left, up, down, tele, wide in data 2 bits 1-6; set, clear and go to preset 03, 05,
// 07 in data 2 with the preset in data 4), and the check byte as the Active Silicon Harrier
// camera manual (2022, "Pelco-P Protocol Command List") gives it: the XOR of bytes 1 to 7. The
// Pelco document's own rule (XOR of bytes 2 to 6) is the older one. Each check byte worked by
// hand.
#include <QTest>

#include "command/command_senders.h"
#include "pelco/motion_frames.h"
#include "pelco/pelco_p.h"
#include "protocol/frame_format.h"
#include "support/frame_hex.h"
#include "wire/frame_description.h"

Q_DECLARE_METATYPE(CommandFrame)

namespace {

WireFrame Received(const char* hex) {
    const QByteArray bytes = Wire(hex);
    return WireFrame::FromBytes(Protocol::PelcoP,
                                std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                          static_cast<std::size_t>(bytes.size())))
        .value();
}

}  // namespace

class TestPelcoP : public QObject {
    Q_OBJECT

private slots:
    void commands_as_pelco_p_data() {
        QTest::addColumn<CommandFrame>("command");
        QTest::addColumn<int>("base");
        QTest::addColumn<QString>("expected");
        // A0 ^ 04 ^ 1F ^ AF = 14
        QTest::newRow("pan left at the start speed")
            << BuildMotionFrame(Motion::Left, 1, 49) << 0 << "A0 00 00 04 1F 00 AF 14";
        QTest::newRow("tilt up at speed 99")
            << BuildMotionFrame(Motion::Up, 1, 99) << 0 << "A0 00 00 08 00 3F AF 38";
        // A0 ^ 0A ^ 3F ^ 3F ^ AF = 05
        QTest::newRow("right-up at 100: the top speed on both")
            << BuildMotionFrame(Motion::RightUp, 1, 100) << 0 << "A0 00 00 0A 3F 3F AF 05";
        QTest::newRow("zoom tele")
            << BuildMotionFrame(Motion::ZoomTele, 1, 49) << 0 << "A0 00 00 20 00 00 AF 2F";
        QTest::newRow("zoom wide")
            << BuildMotionFrame(Motion::ZoomWide, 1, 49) << 0 << "A0 00 00 40 00 00 AF 4F";
        QTest::newRow("focus far is data 1 bit 0")
            << BuildMotionFrame(Motion::FocusFar, 1, 49) << 0 << "A0 00 01 00 00 00 AF 0E";
        QTest::newRow("focus near is data 1 bit 1")
            << BuildMotionFrame(Motion::FocusNear, 1, 49) << 0 << "A0 00 02 00 00 00 AF 0D";
        QTest::newRow("stop") << BuildStopFrame(1) << 0 << "A0 00 00 00 00 00 AF 0F";
        QTest::newRow("camera 1 with base 1")
            << BuildStopFrame(1) << 1 << "A0 01 00 00 00 00 AF 0E";
        QTest::newRow("go to preset 5")
            << BuildCommandFrame(1, 0, 0x07, 0, 5) << 0 << "A0 00 00 07 00 05 AF 0D";
        QTest::newRow("set preset 255 at camera 64")
            << BuildCommandFrame(64, 0, 0x03, 0, 255) << 0 << "A0 3F 00 03 00 FF AF CC";
        QTest::newRow("clear preset 16 at camera 2")
            << BuildCommandFrame(2, 0, 0x05, 0, 16) << 0 << "A0 01 00 05 00 10 AF 1B";
        QTest::newRow("set aux 1")
            << BuildCommandFrame(1, 0, 0x09, 0, 1) << 0 << "A0 00 00 09 00 01 AF 07";
        QTest::newRow("the menu: go to preset 95")
            << BuildCommandFrame(1, 0, 0x07, 0, 95) << 0 << "A0 00 00 07 00 5F AF 57";
    }

    void commands_as_pelco_p() {
        QFETCH(CommandFrame, command);
        QFETCH(int, base);
        QFETCH(QString, expected);
        const WireFrame frame = Encode(command, {Protocol::PelcoP, base});
        QCOMPARE(FrameToHex(frame), expected);
        // Back again, the same command for the same camera.
        QCOMPARE(CommandOf(frame, base), std::optional<CommandFrame>(command));
    }

    // Pelco-D's camera and scan bits have their places in Pelco-P's data 1 as well.
    void every_command_bit_survives_the_way_there_and_back() {
        for (int command1 = 0; command1 < 0x100; ++command1) {
            if ((command1 & 0x60) != 0) {
                continue;  // bits Pelco-P has no room for
            }
            for (const std::uint8_t command2 : {0x00, 0x02, 0x14, 0x80, 0xFE}) {
                const CommandFrame command =
                    BuildCommandFrame(9, std::uint8_t(command1), command2, 0x12, 0x34);
                const WireFrame frame = Encode(command, {Protocol::PelcoP, 0});
                QCOMPARE(frame[2] & 0x80, 0);
                QCOMPARE(CommandOf(frame, 0), std::optional<CommandFrame>(command));
            }
        }
    }

    void check_byte_rules_in_the_report_data() {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("report");
        QTest::newRow("the common rule")
            << "A0 00 00 04 1F 00 AF 14"
            << "A0 00 00 04 1F 00 AF 14  Pelco P camera 1 (address 0): pan left, pan speed 31";
        // 00 ^ 00 ^ 04 ^ 1F ^ 00 = 1B, which is 14 ^ 0F.
        QTest::newRow("the older rule is named")
            << "A0 00 00 04 1F 00 AF 1B"
            << "A0 00 00 04 1F 00 AF 1B  Pelco P camera 1 (address 0): pan left, pan speed 31"
               "  [check byte by the older rule: XOR of bytes 2 to 6]";
        QTest::newRow("neither rule")
            << "A0 02 00 00 00 00 AF 55"
            << "A0 02 00 00 00 00 AF 55  Pelco P camera 3 (address 2): stop"
               "  [bad check byte, expected 0D]";
    }

    void check_byte_rules_in_the_report() {
        QFETCH(QString, frame);
        QFETCH(QString, report);
        QCOMPARE(FrameReport(Received(frame.toLatin1().constData())), report);
    }

    // Mixed bytes: a Pelco-D frame, noise, a Pelco-P frame, 0xA0 without an end byte where it
    // should be (its start byte and the seven bytes after it are skipped), and a partial frame.
    void scanning_finds_both_kinds() {
        const QByteArray bytes =
            Wire("FF 01 00 04 1F 00 24 55 A0 00 00 04 1F 00 AF 14 A0 01 02 03 04 05 06 07 FF 01");
        const FrameScan scan =
            ScanFrames(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                 static_cast<std::size_t>(bytes.size())));
        const std::vector<WireFrame> frames = scan.Frames();
        QCOMPARE(frames.size(), std::size_t{2});
        QCOMPARE(frames[0].GetProtocol(), Protocol::PelcoD);
        QCOMPARE(FrameToHex(frames[1]), QStringLiteral("A0 00 00 04 1F 00 AF 14"));
        QCOMPARE(scan.found.size(), std::size_t{3});
        QCOMPARE(FrameReport(scan.found[2].frame),
                 QStringLiteral("A0 01 02 03 04 05 06 07  not a Pelco P frame: byte 7 is 06, not "
                                "the end byte AF"));
        QCOMPARE(scan.skipped_bytes, std::size_t{9});
        QCOMPARE(scan.trailing_bytes, std::size_t{2});

        const FrameScan only_d =
            ScanFrames(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                 static_cast<std::size_t>(bytes.size())),
                       Protocols::Only(Protocol::PelcoD));
        QCOMPARE(only_d.Frames().size(), std::size_t{1});
    }
};

QTEST_GUILESS_MAIN(TestPelcoP)
#include "test_pelco_p.moc"
