// Frame layout, checksum and speed bytes of every motion frame and of proportional drives,
// against known answers.
//
// Known answers: the byte layout, the command bits and the checksum rule (bytes 2 to 6 summed
// modulo 256) of the Pelco D Protocol Manual (Pelco engineering standard TF-0002, version 2
// revision 1, 2003: "The Message Format", "The Standard Command Set"); each checksum summed by
// hand. The speed bytes lie in the manual's pan and tilt speed range, 00 to 3F (FF is turbo,
// which the keypad never sends): 1 + floor(s * 63 / 100) for keypad speed s, held to 3F, each
// worked by hand.
#include <QTest>

#include "pelco/drive_frames.h"
#include "pelco/motion_frames.h"
#include "wire/frame_description.h"

Q_DECLARE_METATYPE(Motion)

class TestCommandFrame : public QObject {
    Q_OBJECT

private slots:
    void motion_frames_data() {
        QTest::addColumn<Motion>("motion");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("speed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("left at start speed") << Motion::Left << 1 << 49 << "FF 01 00 04 1F 00 24";
        // 1 + 6300 / 100 = 64, held to 3F; 01 + 04 + 3F = 44.
        QTest::newRow("left at 100") << Motion::Left << 1 << 100 << "FF 01 00 04 3F 00 44";
        QTest::newRow("right at 50") << Motion::Right << 1 << 50 << "FF 01 00 02 20 00 23";
        QTest::newRow("up at 1") << Motion::Up << 1 << 1 << "FF 01 00 08 00 01 0A";
        QTest::newRow("down at 99") << Motion::Down << 1 << 99 << "FF 01 00 10 00 3F 50";
        QTest::newRow("left-up at 49") << Motion::LeftUp << 1 << 49 << "FF 01 00 0C 1F 1F 4B";
        QTest::newRow("left-down at 100") << Motion::LeftDown << 1 << 100 << "FF 01 00 14 3F 3F 93";
        // 1 + 504 / 100 = 6; 01 + 14 + 06 + 06 = 21.
        QTest::newRow("left-down at 8") << Motion::LeftDown << 1 << 8 << "FF 01 00 14 06 06 21";
        // 01 + 12 + 3F + 3F = 91.
        QTest::newRow("right-down at 100")
            << Motion::RightDown << 1 << 100 << "FF 01 00 12 3F 3F 91";
        // 40 + 12 + 3F + 3F = D0.
        QTest::newRow("address 64 right-down at 100")
            << Motion::RightDown << 64 << 100 << "FF 40 00 12 3F 3F D0";
        QTest::newRow("focus near") << Motion::FocusNear << 1 << 49 << "FF 01 01 00 00 00 02";
        QTest::newRow("address 64 focus far")
            << Motion::FocusFar << 64 << 49 << "FF 40 00 80 00 00 C0";
        QTest::newRow("zoom tele ignores speed")
            << Motion::ZoomTele << 1 << 100 << "FF 01 00 20 00 00 21";
        QTest::newRow("zoom wide ignores speed")
            << Motion::ZoomWide << 1 << 1 << "FF 01 00 40 00 00 41";
        // Worked by hand: 0xFF + 0x80 = 0x17F wraps to 0x7F.
        QTest::newRow("address 255 focus far wraps")
            << Motion::FocusFar << 255 << 49 << "FF FF 00 80 00 00 7F";
        // 0xA0 + 0x0A + 0x3F + 0x3F = 0x128 wraps to 0x28.
        QTest::newRow("address 160 right-up at 100 wraps")
            << Motion::RightUp << 160 << 100 << "FF A0 00 0A 3F 3F 28";
    }

    void motion_frames() {
        QFETCH(Motion, motion);
        QFETCH(int, address);
        QFETCH(int, speed);
        QFETCH(QString, expected);
        QCOMPARE(FrameToHex(BuildMotionFrame(motion, static_cast<std::uint8_t>(address), speed)),
                 expected);
    }

    // Several motions share one frame: pan and tilt with their own speeds, zoom and focus bits
    // beside them.
    void drive_frames_data() {
        QTest::addColumn<int>("pan");
        QTest::addColumn<int>("tilt");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("focus");
        QTest::addColumn<QString>("expected");
        QTest::newRow("right 0x20, up 0x10") << 0x20 << 0x10 << 0 << 0 << "FF 01 00 0A 20 10 3B";
        QTest::newRow("left and down at 0x3F")
            << -0x3F << -0x3F << 0 << 0 << "FF 01 00 14 3F 3F 93";
        QTest::newRow("speed above 0x3F is held to it")
            << 100 << 0 << 0 << 0 << "FF 01 00 02 3F 00 42";
        QTest::newRow("up slowest") << 0 << 1 << 0 << 0 << "FF 01 00 08 00 01 0A";
        QTest::newRow("right with zoom tele") << 0x3F << 0 << 1 << 0 << "FF 01 00 22 3F 00 62";
        QTest::newRow("zoom wide, focus far") << 0 << 0 << -1 << 1 << "FF 01 00 C0 00 00 C1";
        QTest::newRow("focus near is in command 1") << 1 << 0 << 0 << -1 << "FF 01 01 02 01 00 05";
        QTest::newRow("nothing is the stop") << 0 << 0 << 0 << 0 << "FF 01 00 00 00 00 01";
    }

    void drive_frames() {
        QFETCH(int, pan);
        QFETCH(int, tilt);
        QFETCH(int, zoom);
        QFETCH(int, focus);
        QFETCH(QString, expected);
        // The table counts pan and tilt in Pelco's speed steps, zoom and focus by direction.
        Drive drive;
        drive.pan = Speed(pan, 0x3F);
        drive.tilt = Speed(tilt, 0x3F);
        drive.zoom = Speed(zoom, 1);
        drive.focus = Speed(focus, 1);
        QCOMPARE(FrameToHex(BuildDriveFrame(1, drive)), expected);
    }

    void stop_frame_checksum_is_the_address() {
        QCOMPARE(FrameToHex(BuildStopFrame(1)), QStringLiteral("FF 01 00 00 00 00 01"));
        QCOMPARE(FrameToHex(BuildStopFrame(64)), QStringLiteral("FF 40 00 00 00 00 40"));
    }

    // Every direction carries the same speed byte: the pan speed in data 1 and the tilt speed in
    // data 2, as the direction uses them.
    void speed_bytes_data() {
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("expected");
        QTest::newRow("1: the slowest") << 1 << 0x01;
        QTest::newRow("49: 1 + 3087 / 100") << 49 << 0x1F;
        QTest::newRow("50: 1 + 3150 / 100") << 50 << 0x20;
        QTest::newRow("99: 1 + 6237 / 100") << 99 << 0x3F;
        QTest::newRow("100: 64 is held to the top, 3F") << 100 << 0x3F;
    }
    void speed_bytes() {
        QFETCH(int, speed);
        QFETCH(int, expected);
        QCOMPARE(int{SpeedByte(speed)}, expected);
        struct Uses {
            Motion motion;
            bool pan;
            bool tilt;
        };
        for (const Uses uses :
             {Uses{Motion::Left, true, false}, Uses{Motion::Right, true, false},
              Uses{Motion::Up, false, true}, Uses{Motion::Down, false, true},
              Uses{Motion::LeftUp, true, true}, Uses{Motion::RightUp, true, true},
              Uses{Motion::LeftDown, true, true}, Uses{Motion::RightDown, true, true}}) {
            const CommandFrame frame = BuildMotionFrame(uses.motion, 1, speed);
            QCOMPARE(int{frame[4]}, uses.pan ? expected : 0);
            QCOMPARE(int{frame[5]}, uses.tilt ? expected : 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestCommandFrame)
#include "test_command_frame.moc"
