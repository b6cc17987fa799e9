// Asking a camera where it points, frame by frame. Known answers:
// - Pelco-D: the frame layouts of the "Pelco-D protocol command list" in the AViPAS AV-1281G and
//   Minrray UV950A user manuals (query FF a 00 51/53/55 00 00 sum, answer FF a 00 59/5B/5D high
//   low sum); the checksums and the values in hundredths of a degree worked by hand (pan 0-35999
//   clockwise; tilt 0 at the horizon, 1-9000 below, 35999 down to 27000 above).
// - VISCA: Sony's EVI-D70 command list: Pan-tiltPosInq 8x 09 06 12 FF answered y0 50 0p 0p 0p 0p
//   0t 0t 0t 0t FF, CAM_ZoomPosInq 8x 09 04 47 FF answered y0 50 0p 0q 0r 0s FF; pan -170..+170
//   degrees is F725..08DB, tilt -30..+90 is FE70..04B0, zoom wide..tele is 0000..4000. The IP
//   header from Sony's SRG-300H list: inquiry type 01 10, reply 01 11.
#include <QTest>

#include "codec/codec_table.h"
#include "wire/frame_description.h"

namespace {

std::vector<std::uint8_t> Bytes(const char* hex) {
    const QByteArray bytes = QByteArray::fromHex(QByteArray(hex));
    return {bytes.begin(), bytes.end()};
}

QStringList Hex(const std::vector<WireFrame>& frames) {
    QStringList hex;
    for (const WireFrame& frame : frames) {
        hex << FrameToHex(frame);
    }
    return hex;
}

}  // namespace

class TestPositionFrames : public QObject {
    Q_OBJECT

private slots:
    void each_protocol_asks_with_its_own_queries() {
        QCOMPARE(
            Hex(CodecFor(Protocol::PelcoD).PositionQueries(1)),
            (QStringList{"FF 01 00 51 00 00 52", "FF 01 00 53 00 00 54", "FF 01 00 55 00 00 56"}));
        QCOMPARE(
            Hex(CodecFor(Protocol::PelcoD).PositionQueries(0x20)),
            (QStringList{"FF 20 00 51 00 00 71", "FF 20 00 53 00 00 73", "FF 20 00 55 00 00 75"}));
        QCOMPARE(Hex(CodecFor(Protocol::Visca).PositionQueries(2)),
                 (QStringList{"82 09 06 12 FF", "82 09 04 47 FF"}));
        QCOMPARE(Hex(CodecFor(Protocol::ViscaOverIp).PositionQueries(1)),
                 (QStringList{"01 10 00 05 00 00 00 00 81 09 06 12 FF",
                              "01 10 00 05 00 00 00 00 81 09 04 47 FF"}));
    }

    void answers_read_as_degrees_and_zoom_share_data() {
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QString>("hex");
        QTest::addColumn<int>("wire_address");
        QTest::addColumn<CameraPosition>("told");
        const auto pan = [](double degrees) { return CameraPosition{degrees, {}, {}}; };
        const auto tilt = [](double degrees) { return CameraPosition{{}, degrees, {}}; };
        const auto zoom = [](double share) { return CameraPosition{{}, {}, share}; };
        const int pelco = int(Protocol::PelcoD);
        const int visca = int(Protocol::Visca);
        QTest::newRow("Pelco pan 90.00") << pelco << "FF 01 00 59 23 28 A5" << 1 << pan(90.0);
        QTest::newRow("Pelco pan 359.99") << pelco << "FF 07 00 59 8C 9F 8B" << 7 << pan(359.99);
        QTest::newRow("Pelco tilt 10 below") << pelco << "FF 01 00 5B 03 E8 47" << 1 << tilt(-10.0);
        QTest::newRow("Pelco tilt straight down")
            << pelco << "FF 01 00 5B 23 28 A7" << 1 << tilt(-90.0);
        QTest::newRow("Pelco tilt 10 above") << pelco << "FF 01 00 5B 88 B8 9C" << 1 << tilt(10.0);
        QTest::newRow("Pelco zoom tele") << pelco << "FF 01 00 5D FF FF 5C" << 1 << zoom(1.0);
        QTest::newRow("Pelco zoom wide") << pelco << "FF 01 00 5D 00 00 5E" << 1 << zoom(0.0);
        QTest::newRow("VISCA pan right end, tilt bottom")
            << visca << "90 50 00 08 0D 0B 0F 0E 07 00 FF" << 1
            << CameraPosition{0x08DB * 0.075, -400 * 0.075, {}};
        QTest::newRow("VISCA camera 3 centred")
            << visca << "B0 50 00 00 00 00 00 00 00 00 FF" << 3 << CameraPosition{0.0, 0.0, {}};
        QTest::newRow("VISCA zoom tele") << visca << "90 50 04 00 00 00 FF" << 1 << zoom(1.0);
        QTest::newRow("VISCA over IP zoom half")
            << int(Protocol::ViscaOverIp) << "01 11 00 07 00 00 00 04 90 50 02 00 00 00 FF" << 1
            << zoom(0.5);
    }
    void answers_read_as_degrees_and_zoom_share() {
        QFETCH(int, protocol);
        QFETCH(QString, hex);
        QFETCH(int, wire_address);
        QFETCH(CameraPosition, told);
        const std::vector<HeardPosition> heard =
            CodecFor(static_cast<Protocol>(protocol)).PositionsIn(Bytes(qPrintable(hex)));
        QCOMPARE(heard.size(), std::size_t{1});
        QCOMPARE(heard.front().wire_address, wire_address);
        const CameraPosition& position = heard.front().position;
        QCOMPARE(position.pan.has_value(), told.pan.has_value());
        QCOMPARE(position.tilt.has_value(), told.tilt.has_value());
        QCOMPARE(position.zoom.has_value(), told.zoom.has_value());
        QCOMPARE(position.pan.value_or(0), told.pan.value_or(0));
        QCOMPARE(position.tilt.value_or(0), told.tilt.value_or(0));
        QCOMPARE(position.zoom.value_or(0), told.zoom.value_or(0));
    }

    // Commands, queries, acknowledgements and damaged answers tell nothing.
    void other_frames_tell_no_position() {
        QVERIFY(CodecFor(Protocol::PelcoD).PositionsIn(Bytes("FF 01 00 51 00 00 52")).empty());
        QVERIFY(CodecFor(Protocol::PelcoD).PositionsIn(Bytes("FF 01 00 59 23 28 A6")).empty());
        QVERIFY(CodecFor(Protocol::PelcoD).PositionsIn(Bytes("FF 01 00 04 20 00 25")).empty());
        QVERIFY(CodecFor(Protocol::Visca).PositionsIn(Bytes("90 41 FF 90 51 FF")).empty());
        QVERIFY(CodecFor(Protocol::ViscaOverIp)
                    .PositionsIn(Bytes("01 00 00 07 00 00 00 04 90 50 02 00 00 00 FF"))
                    .empty());
    }

    // The monitor and the wire log say what a query and an answer are.
    void queries_and_answers_are_described() {
        QCOMPARE(DescribeFrame(WireFrame(CommandFrame{0xFF, 1, 0, 0x53, 0, 0, 0x54}), 0),
                 QStringLiteral("address 1: query tilt position"));
        QCOMPARE(DescribeFrame(WireFrame(CommandFrame{0xFF, 1, 0, 0x5B, 0x03, 0xE8, 0x47}), 0),
                 QStringLiteral("address 1: tilt position -10.00 degrees"));
    }
};

QTEST_GUILESS_MAIN(TestPositionFrames)
#include "test_position_frames.moc"
