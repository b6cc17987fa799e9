// The TSL readers: v3.1 and v5.0 packets worked by hand from the protocol's published layout
// (TSL Products' "TSL UMD Protocol" document: v3.1's 18-byte display message, v5.0's PBC / VER /
// FLAGS / SCREEN / DMSG packet and its DLE/STX wrapper on streams), and malformed ones refused
// whole.
#include <QTest>

#include "support/frame_hex.h"
#include "tally/tsl31_packet.h"
#include "tally/tsl5_packet.h"
#include "tally/tsl5_stream.h"

Q_DECLARE_METATYPE(std::vector<DisplayTally>)

namespace {

DisplayTally Display(int index, Tally tally, const char* text = "") {
    return {index, index == 0xFFFF, tally, QString::fromUtf8(text)};
}

// 16 characters of text as v3.1 sends them: "CAM 5" and eleven spaces.
const char* const kCam5Text = "43 41 4D 20 35 20 20 20 20 20 20 20 20 20 20 20";

}  // namespace

class TestTslReaders : public QObject {
    Q_OBJECT

private slots:
    // Byte 0 is the address + 0x80, byte 1 the tally bits 0-3 with the brightness in bits 4-5.
    void tsl31_packets_data() {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<std::vector<DisplayTally>>("displays");
        QTest::newRow("address 5, tally 1: program")
            << Wire(QByteArray("85 31 ").append(kCam5Text).constData())
            << std::vector{Display(5, Tally::Program, "CAM 5")};
        QTest::newRow("address 0, tally 2: preview")
            << Wire(QByteArray("80 32 ").append(kCam5Text).constData())
            << std::vector{Display(0, Tally::Preview, "CAM 5")};
        QTest::newRow("tallies 1 and 2: program outranks preview")
            << Wire(QByteArray("FE 33 ").append(kCam5Text).constData())
            << std::vector{Display(126, Tally::Program, "CAM 5")};
        QTest::newRow("tallies 3 and 4 only: neither")
            << Wire(QByteArray("81 0C ").append(kCam5Text).constData())
            << std::vector{Display(1, Tally::None, "CAM 5")};
        QTest::newRow("two messages, text padded with zeros")
            << Wire(
                   "82 01 43 41 4D 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                   "83 02 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20")
            << std::vector{Display(2, Tally::Program, "CAM"), Display(3, Tally::Preview)};
    }
    void tsl31_packets() {
        QFETCH(QByteArray, datagram);
        QFETCH(std::vector<DisplayTally>, displays);
        const TslRead read = tsl31::ReadPacket(PacketBytes(datagram));
        QVERIFY2(read.Ok(), qPrintable(read.error));
        QCOMPARE(read.displays, displays);
    }

    void tsl31_malformed_data() {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << QByteArray() << "TSL 3.1 datagram of 0 bytes";
        QTest::newRow("one byte short")
            << Wire(QByteArray("85 31 ").append(kCam5Text).constData()).chopped(1)
            << "TSL 3.1 datagram of 17 bytes";
        QTest::newRow("header without its high bit")
            << Wire(QByteArray("05 31 ").append(kCam5Text).constData()) << "header 0x05";
        QTest::newRow("header 0xFF")
            << Wire(QByteArray("FF 31 ").append(kCam5Text).constData()) << "header 0xff";
        // The good message before a bad one is not used either: the datagram is garbled.
        QTest::newRow("second control with bit 7") << Wire(QByteArray("85 31 ")
                                                               .append(kCam5Text)
                                                               .append(" 86 B1 ")
                                                               .append(kCam5Text)
                                                               .constData())
                                                   << "control 0xb1 has bit 7 set";
    }
    void tsl31_malformed() {
        QFETCH(QByteArray, datagram);
        QFETCH(QString, error);
        const TslRead read = tsl31::ReadPacket(PacketBytes(datagram));
        QVERIFY(read.displays.empty());
        QVERIFY2(read.error.contains(error), qPrintable(read.error));
    }

    // CONTROL: bits 0-1 the right-hand lamp, 2-3 the text lamp, 4-5 the left-hand lamp (1 red,
    // 2 green, 3 amber), 6-7 the brightness; 16-bit fields little-endian.
    void tsl5_packets_data() {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<std::vector<DisplayTally>>("displays");
        QTest::newRow("index 1, right lamp red: program")
            << Wire("0F 00 00 00 00 00 01 00 C1 00 05 00 43 41 4D 20 31")
            << std::vector{Display(1, Tally::Program, "CAM 1")};
        QTest::newRow("text lamp green, then left lamp amber")
            << Wire("10 00 00 00 00 00 02 00 C8 00 00 00 03 00 F0 00 00 00")
            << std::vector{Display(2, Tally::Preview), Display(3, Tally::Program)};
        QTest::newRow("every display, lamps off") << Wire("0A 00 00 00 00 00 FF FF C0 00 00 00")
                                                  << std::vector{Display(0xFFFF, Tally::None)};
        QTest::newRow("text in UTF-16LE") << Wire("0E 00 00 01 00 00 07 00 02 00 04 00 C4 00 31 00")
                                          << std::vector{Display(7, Tally::Preview, "\u00C41")};
        QTest::newRow("control data instead of text says nothing")
            << Wire("15 00 00 00 00 00 04 00 01 80 02 00 AA BB 05 00 01 00 03 00 43 41 4D")
            << std::vector{Display(5, Tally::Program, "CAM")};
        QTest::newRow("screen control addresses no display")
            << Wire("08 00 00 02 00 00 01 02 03 04") << std::vector<DisplayTally>{};
    }
    void tsl5_packets() {
        QFETCH(QByteArray, packet);
        QFETCH(std::vector<DisplayTally>, displays);
        const TslRead read = tsl5::ReadPacket(PacketBytes(packet));
        QVERIFY2(read.Ok(), qPrintable(read.error));
        QCOMPARE(read.displays, displays);
    }

    void tsl5_malformed_data() {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<QString>("error");
        QTest::newRow("header cut") << Wire("0F 00 00 00") << "shorter than its header";
        QTest::newRow("count says more")
            << Wire("10 00 00 00 00 00 01 00 C1 00 05 00 43 41 4D 20 31") << "says it has 18";
        QTest::newRow("count says less")
            << Wire("0E 00 00 00 00 00 01 00 C1 00 05 00 43 41 4D 20 31") << "says it has 16";
        QTest::newRow("display message cut")
            << Wire("08 00 00 00 00 00 01 00 C1 00") << "cut short at byte 6";
        QTest::newRow("text longer than the packet")
            << Wire("0F 00 00 00 00 00 01 00 C1 00 09 00 43 41 4D 20 31") << "9 bytes of text, 5";
        QTest::newRow("longer than allowed") << QByteArray(2049, '\0') << "longer than the 2048";
    }
    void tsl5_malformed() {
        QFETCH(QByteArray, packet);
        QFETCH(QString, error);
        const TslRead read = tsl5::ReadPacket(PacketBytes(packet));
        QVERIFY(read.displays.empty());
        QVERIFY2(read.error.contains(error), qPrintable(read.error));
    }

    // On a stream each packet follows DLE/STX (FE 02), and a DLE inside it is sent twice: index
    // 0x00FE goes as FE FE 00. The byte count counts the packet's own bytes.
    void tsl5_stream_unwraps_and_unstuffs() {
        const QByteArray stuffed = Wire("FE 02 0A 00 00 00 00 00 FE FE 00 C1 00 00 00");
        const QByteArray plain = Wire("FE 02 0F 00 00 00 00 00 01 00 C1 00 05 00 43 41 4D 20 31");
        const std::vector expected{Display(0xFE, Tally::Program),
                                   Display(1, Tally::Program, "CAM 1")};
        // Whole, and one byte at a time: a packet is read however the stream cuts it.
        for (const int chunk : {1000, 1}) {
            Tsl5Stream stream;
            std::vector<DisplayTally> seen;
            const QByteArray both = stuffed + plain;
            for (qsizetype at = 0; at < both.size(); at += chunk) {
                for (const TslRead& read : stream.Take(PacketBytes(both.mid(at, chunk)))) {
                    QVERIFY2(read.Ok(), qPrintable(read.error));
                    seen.insert(seen.end(), read.displays.begin(), read.displays.end());
                }
            }
            QCOMPARE(seen, expected);
        }
    }

    void tsl5_stream_refuses_and_picks_up_again_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        const QByteArray good = Wire("FE 02 0A 00 00 00 00 00 09 00 C8 00 00 00");
        QTest::newRow("bytes before the first packet")
            << Wire("01 02 FE 03") + good << "4 bytes outside any TSL 5.0 packet";
        QTest::newRow("a lone DLE inside")
            << Wire("FE 02 0A 00 00 FE 05 00") + good << "lone DLE before 0x05";
        QTest::newRow("cut short by the next packet")
            << Wire("FE 02 0A 00 00 00") + good << "cut short after 4 bytes";
        QTest::newRow("a count past the longest packet")
            << Wire("FE 02 FF 7F") + good << "longer than the 2048 allowed";
    }
    void tsl5_stream_refuses_and_picks_up_again() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        Tsl5Stream stream;
        const std::vector<TslRead> reads = stream.Take(PacketBytes(bytes));
        QCOMPARE(reads.size(), 2u);
        QVERIFY(reads[0].displays.empty());
        QVERIFY2(reads[0].error.contains(error), qPrintable(reads[0].error));
        QVERIFY2(reads[1].Ok(), qPrintable(reads[1].error));
        QCOMPARE(reads[1].displays, std::vector{Display(9, Tally::Preview)});
    }
};

QTEST_GUILESS_MAIN(TestTslReaders)
#include "test_tsl_readers.moc"
