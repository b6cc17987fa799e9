// Frame assembly and the window's handling of received bytes: consumed, relayed or left waiting.
#include <QTest>

#include "protocol/incoming_frames.h"
#include "support/recording_dispatcher.h"

namespace {

std::vector<std::uint8_t> Bytes(const QString& hex) {
    const QByteArray raw = QByteArray::fromHex(hex.toLatin1());
    return {raw.begin(), raw.end()};
}

struct Fixture {
    Fixture(int flag_com, int flag_lan) {
        settings.FlagCom = flag_com;
        settings.FlagLan = flag_lan;
    }
    Settings settings;
    AssemblyBuffer serial;
    AssemblyBuffer network;
    EventLog log;
    RecordingDispatcher dispatcher{log};
    int refreshes = 0;
    IncomingFrames incoming{settings, serial, network, dispatcher, [this] { ++refreshes; }};
};

}  // namespace

class TestIncomingFrames : public QObject {
    Q_OBJECT

private slots:
    void assembly_buffer() {
        AssemblyBuffer buffer;
        const std::vector<std::uint8_t> resync = Bytes("00FF0100611234A8");
        QCOMPARE(buffer.Append(resync), std::size_t{8});
        buffer.Resynchronise();
        QCOMPARE(buffer.Count(), std::size_t{7});
        QCOMPARE(FrameToHex(*buffer.TakeFrame()), QStringLiteral("FF 01 00 61 12 34 A8"));
        QVERIFY(!buffer.TakeFrame());

        QCOMPARE(buffer.Append(Bytes("11223344556677")), std::size_t{7});
        buffer.Resynchronise();
        QCOMPARE(buffer.Count(), std::size_t{0});

        const std::vector<std::uint8_t> many(300, 0xFF);
        QCOMPARE(buffer.Append(many), AssemblyBuffer::kCapacity);
        QVERIFY(buffer.IsFull());
        QCOMPARE(buffer.Append(many), std::size_t{0});
    }

    void serial_frames_data() {
        QTest::addColumn<int>("flag_com");
        QTest::addColumn<int>("flag_lan");
        QTest::addColumn<QString>("buffered");
        QTest::addColumn<QStringList>("relayed");
        QTest::addColumn<int>("left");
        QTest::newRow("serial active: consumed")
            << 1 << 0 << "FF0100611234A8" << QStringList{} << 0;
        QTest::newRow("both links: relayed unchanged")
            << 1 << 1 << "FF0100611234A8" << QStringList{"FF 01 00 61 12 34 A8"} << 0;
        QTest::newRow("wrong checksum relayed as is")
            << 1 << 1 << "FF0100611234FF" << QStringList{"FF 01 00 61 12 34 FF"} << 0;
        QTest::newRow("ten bytes: one frame, three stay")
            << 1 << 1 << "FF010000000001FF0100" << QStringList{"FF 01 00 00 00 00 01"} << 3;
        QTest::newRow("two frames in one call, one byte stays")
            << 0 << 1 << "FF010000000001FF4000000000400A"
            << QStringList{"FF 01 00 00 00 00 01", "FF 40 00 00 00 00 40"} << 1;
        QTest::newRow("a noise byte between frames costs no frame")
            << 1 << 1 << "FF010000000001AAFF010000000001"
            << QStringList{"FF 01 00 00 00 00 01", "FF 01 00 00 00 00 01"} << 0;
        QTest::newRow("noise before a partial frame: the part waits")
            << 1 << 1 << "FF010000000001AA00FF0100000000" << QStringList{"FF 01 00 00 00 00 01"}
            << 6;
        QTest::newRow("noise between frames on the serial link alone")
            << 1 << 0 << "FF010000000001AAFF010000000001" << QStringList{} << 0;
    }

    void serial_frames() {
        QFETCH(int, flag_com);
        QFETCH(int, flag_lan);
        QFETCH(QString, buffered);
        QFETCH(QStringList, relayed);
        QFETCH(int, left);
        Fixture f(flag_com, flag_lan);
        f.serial.Append(Bytes(buffered));

        f.incoming.SerialFramesArrived();

        QCOMPARE(f.log.events, relayed);
        QCOMPARE(int(f.serial.Count()), left);
        QCOMPARE(f.refreshes, 1);
    }

    void network_frames_are_consumed_whole_and_never_relayed() {
        Fixture f(1, 1);
        f.network.Append(Bytes("FF0100000000"));
        f.incoming.NetFramesArrived();
        QCOMPARE(f.network.Count(), std::size_t{6});
        QCOMPARE(f.refreshes, 1);

        f.network.Append(Bytes("01FF0100000000"));
        f.incoming.NetFramesArrived();
        QCOMPARE(f.network.Count(), std::size_t{6});
        QCOMPARE(f.refreshes, 2);
        QCOMPARE(f.log.events, QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestIncomingFrames)
#include "test_incoming_frames.moc"
