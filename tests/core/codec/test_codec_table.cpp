// The codec table: every protocol carries every command it encodes back to the same command, the
// Pelco-P row encodes the same commands as the Pelco-D row in its own frame, a command of several
// frames keeps its waits, and speeds map onto each protocol's steps from the first to the top.
//
// Known answers: "Pelco P Protocol" (Pelco, for the Intercept dome: STX 0xA0, address, data 1-4,
// ETX 0xAF, check byte; set aux 09 and go to preset 07 in data 2, the number in data 4; address 0
// the first receiver) with the check byte as the XOR of bytes 1 to 7 (Active Silicon Harrier
// camera manual, 2022, "Pelco-P Protocol Command List"), each check byte worked by hand; the
// Pelco-D frames from the Pelco D Protocol Manual (TF-0002, 2003), checksums summed by hand.
#include <QTest>

#include "codec/codec_table.h"
#include "command/motion.h"
#include "wire/frame_description.h"

namespace {

QStringList Hex(const EncodedCommand& encoded) {
    QStringList frames;
    for (const TimedFrame& timed : encoded) {
        if (timed.after.count() != 0) {
            frames << QStringLiteral("after %1 ms").arg(timed.after.count());
        }
        frames << FrameToHex(timed.frame);
    }
    return frames;
}

// Commands the Pelco frames can say, each in the form a decoder gives back: pan and tilt in
// Pelco's steps, zoom, focus and iris at their one speed.
std::vector<CameraCommand> PelcoCommands() {
    Drive left_up;
    left_up.pan = Speed(-0x1F, 0x3F);
    left_up.tilt = Speed(0x1F, 0x3F);
    Drive lens;
    lens.zoom = Speed::Full(-1);
    lens.focus = Speed::Full(1);
    lens.iris = Speed::Full(-1);
    Drive near;
    near.focus = Speed::Full(-1);
    return {Drive{},
            left_up,
            lens,
            near,
            PresetCommand{PresetCommand::Action::Store, 16},
            PresetCommand{PresetCommand::Action::Recall, 255},
            PresetCommand{PresetCommand::Action::Clear, 1},
            AuxCommand{true, 3},
            AuxCommand{false, 8}};
}

}  // namespace

class TestCodecTable : public QObject {
    Q_OBJECT

private slots:
    void every_command_decodes_to_itself_on_every_pelco_row() {
        for (const Codec* codec : {&CodecFor(Protocol::PelcoD), &CodecFor(Protocol::PelcoP)}) {
            for (const CameraCommand& command : PelcoCommands()) {
                const std::optional<EncodedCommand> encoded = codec->Encode(command, 5);
                QVERIFY(encoded && !encoded->empty());
                const std::optional<DecodedFrame> decoded = codec->Decode(encoded->front().frame);
                QVERIFY2(decoded, codec->Name());
                QCOMPARE(decoded->wire_address, 5);
                QVERIFY2(decoded->command == command,
                         qPrintable(QStringLiteral("%1: %2").arg(
                             QLatin1String(codec->Name()), QLatin1String(CommandName(command)))));
                QCOMPARE(codec->Check(encoded->front().frame).verdict, FrameCheck::Verdict::Right);
            }
        }
    }

    void aux_on_keeps_its_follow_up_and_its_wait_data() {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<int>("wire_address");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Pelco D, camera 1")
            << int(Protocol::PelcoD) << 1
            << QStringList{"FF 01 00 09 00 01 0B", "after 200 ms", "FF 01 00 07 00 5A 62"};
        QTest::newRow("Pelco P, wire address 0")
            << int(Protocol::PelcoP) << 0
            << QStringList{"A0 00 00 09 00 01 AF 07", "after 200 ms", "A0 00 00 07 00 5A AF 52"};
    }
    void aux_on_keeps_its_follow_up_and_its_wait() {
        QFETCH(int, protocol);
        QFETCH(int, wire_address);
        QFETCH(QStringList, expected);
        const std::optional<EncodedCommand> encoded =
            CodecFor(static_cast<Protocol>(protocol)).Encode(AuxCommand{true, 1}, wire_address);
        QVERIFY(encoded);
        QCOMPARE(Hex(*encoded), expected);
    }

    void wire_addresses_count_from_the_base_on_pelco_p_only() {
        QCOMPARE(CodecFor(Protocol::PelcoD).WireAddress(1, 0), 1);
        QCOMPARE(CodecFor(Protocol::PelcoD).WireAddress(1, 1), 1);
        QCOMPARE(CodecFor(Protocol::PelcoP).WireAddress(1, 0), 0);
        QCOMPARE(CodecFor(Protocol::PelcoP).WireAddress(1, 1), 1);
        QCOMPARE(CodecFor(Protocol::PelcoP).CameraNumber(0, 0), 1);
    }

    // The keypad's 1..100 and the stick's 1..63 reach the first step of any scale at their
    // slowest and its top at their fastest, never skipping back.
    void speeds_map_onto_every_scale_from_first_to_top() {
        for (const int top : {0x3F, 0x18, 0x14, 7}) {
            int previous = 0;
            for (int keypad = 1; keypad <= 100; ++keypad) {
                const int steps = KeypadSpeed(keypad).Steps(top);
                QVERIFY(steps >= previous && steps >= 1 && steps <= top);
                previous = steps;
            }
            QCOMPARE(KeypadSpeed(1).Steps(top), 1);
            QCOMPARE(KeypadSpeed(100).Steps(top), top);
            QCOMPARE(Speed(1, 0x3F).Steps(top), 1);
            QCOMPARE(Speed(0x3F, 0x3F).Steps(top), top);
        }
        QCOMPARE(Speed(-5, 0x3F).Steps(0x3F), 5);
        QCOMPARE(Speed(200, 100).Steps(0x3F), 0x3F);
        QVERIFY(Speed(1, 2) == Speed(2, 4));
    }

    // Keys, hotkeys and buttons drive in the same words the virtual camera uses.
    void motions_have_the_cameras_words() {
        QCOMPARE(QLatin1String(MotionName(Motion::LeftUp)), QLatin1String("left-up"));
        QCOMPARE(QLatin1String(MotionName(Motion::ZoomTele)), QLatin1String("zoom-tele"));
        const Drive up = DriveFor(Motion::Up, KeypadSpeed(50));
        QVERIFY(up.pan.IsZero() && up.tilt.Sign() > 0 && up.zoom.IsZero());
    }
};

QTEST_GUILESS_MAIN(TestCodecTable)
#include "test_codec_table.moc"
