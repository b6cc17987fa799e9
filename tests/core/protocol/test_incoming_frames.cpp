// Frame assembly and the window's handling of received bytes, in both protocols: consumed,
// relayed or left waiting.
#include <QTest>

#include "reception/incoming_frames.h"
#include "support/recording_sinks.h"

namespace {

std::vector<std::uint8_t> Bytes(const QString& hex) {
    const QByteArray raw = QByteArray::fromHex(hex.toLatin1());
    return {raw.begin(), raw.end()};
}

struct Fixture {
    Fixture(int flag_com, int flag_lan, int protocol = 0) {
        settings.FlagCom = flag_com;
        settings.FlagLan = flag_lan;
        settings.Protocol = protocol;
    }
    Settings settings;
    AssemblyBuffer serial;
    AssemblyBuffer network;
    EventLog log;
    RecordingRelay dispatcher{log};
    int refreshes = 0;
    IncomingFrames incoming{settings, serial, network, dispatcher, [this] { ++refreshes; }};
};

}  // namespace

class TestIncomingFrames : public QObject {
    Q_OBJECT

private slots:
    void assembly_buffer() {
        AssemblyBuffer buffer;
        QCOMPARE(buffer.Append(Bytes("00FF0100611234A8")), std::size_t{8});
        buffer.Drop(1);
        QCOMPARE(FrameToHex(*TakeSynchronisedFrame(buffer, Protocols::Only(Protocol::PelcoD))),
                 QStringLiteral("FF 01 00 61 12 34 A8"));
        QCOMPARE(buffer.Count(), std::size_t{0});
        buffer.Drop(5);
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
        // Only the start byte of a frame that does not check goes; the FF at its end may start
        // the next frame, so it waits.
        QTest::newRow("a wrong checksum is no frame and is not relayed")
            << 1 << 1 << "FF0100611234FF" << QStringList{} << 1;
        QTest::newRow("ten bytes: one frame, three stay")
            << 1 << 1 << "FF010000000001FF0100" << QStringList{"FF 01 00 00 00 00 01"} << 3;
        QTest::newRow("two frames in one call, a noise byte after them goes")
            << 0 << 1 << "FF010000000001FF4000000000400A"
            << QStringList{"FF 01 00 00 00 00 01", "FF 40 00 00 00 00 40"} << 0;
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

    // With Pelco-P the start byte is 0xA0 and a frame 8 bytes; a Pelco-D sync byte is noise.
    void pelco_p_serial_frames_data() {
        QTest::addColumn<int>("flag_lan");
        QTest::addColumn<QString>("buffered");
        QTest::addColumn<QStringList>("relayed");
        QTest::addColumn<int>("left");
        QTest::newRow("relayed as one frame of eight bytes")
            << 1 << "A00000041F00AF14" << QStringList{"A0 00 00 04 1F 00 AF 14"} << 0;
        QTest::newRow("noise and a Pelco-D frame before it are dropped")
            << 1 << "55FF010000000001A00000000000AF0F" << QStringList{"A0 00 00 00 00 00 AF 0F"}
            << 0;
        QTest::newRow("a partial frame waits")
            << 1 << "A00000000000AF0FA00000" << QStringList{"A0 00 00 00 00 00 AF 0F"} << 3;
        QTest::newRow("serial active: consumed") << 0 << "A00000041F00AF14" << QStringList{} << 0;
    }

    void pelco_p_serial_frames() {
        QFETCH(int, flag_lan);
        QFETCH(QString, buffered);
        QFETCH(QStringList, relayed);
        QFETCH(int, left);
        Fixture f(1, flag_lan, 1);
        AssembleSerialBytes(f.serial, Bytes(buffered), &f.incoming,
                            Protocols::Only(Protocol::PelcoP));
        QCOMPARE(f.log.events, relayed);
        QCOMPARE(int(f.serial.Count()), left);
    }

    // A datagram carries one frame of the protocol: eight bytes are taken, a ninth is not; a
    // datagram without a whole frame adds nothing, and the window is told all the same.
    void pelco_p_datagrams() {
        Fixture f(0, 1, 1);
        AssembleDatagram(f.network, Bytes("A00000041F00AF1455"), &f.incoming, Protocol::PelcoP);
        QCOMPARE(f.network.Count(), std::size_t{0});
        QCOMPARE(f.refreshes, 1);
        AssembleDatagram(f.network, Bytes("A000"), &f.incoming, Protocol::PelcoP);
        QCOMPARE(f.network.Count(), std::size_t{0});
        QCOMPARE(f.refreshes, 2);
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
