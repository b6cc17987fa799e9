// The one framing rule, over the table of framing cases: the search itself, the serial assembly
// buffer and the relay behind it, a datagram framed on its own, and the decoder's scan.
#include <QTest>

#include "protocol/frame_format.h"
#include "reception/frame_assembly.h"
#include "reception/frame_search.h"
#include "reception/incoming_frames.h"
#include "reception/line_silence.h"
#include "support/framing_cases.h"
#include "support/recording_sinks.h"
#include "wire/frame_description.h"

namespace {

std::span<const std::uint8_t> Span(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())};
}

QString Described(const FrameSearch& search) {
    switch (search.found) {
        case FrameSearch::Found::Frame:
            return QStringLiteral("frame %1").arg(search.offset);
        case FrameSearch::Found::BadCandidate:
            return QStringLiteral("bad %1").arg(search.offset);
        case FrameSearch::Found::Partial:
            return QStringLiteral("partial %1").arg(search.offset);
        case FrameSearch::Found::Nothing:
            break;
    }
    return QStringLiteral("nothing");
}

// Drains the buffer whenever the assembly says a frame is at its front, as the window does.
class DrainingHandOver final : public FrameHandOver {
public:
    DrainingHandOver(AssemblyBuffer& buffer, Protocols protocols)
        : m_buffer(buffer), m_protocols(protocols) {}
    void SerialFramesArrived() override {
        while (const std::optional<WireFrame> frame =
                   TakeSynchronisedFrame(m_buffer, m_protocols)) {
            taken << FrameToHex(*frame);
        }
    }
    void NetFramesArrived() override {}
    QStringList taken;

private:
    AssemblyBuffer& m_buffer;
    Protocols m_protocols;
};

// The serial assembly fed the bytes in pieces of the size given: the frames handed over, and the
// bytes left waiting.
std::pair<QStringList, std::size_t> AssembledInPieces(const QByteArray& bytes, Protocols protocols,
                                                      qsizetype piece) {
    AssemblyBuffer buffer;
    DrainingHandOver hand_over(buffer, protocols);
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        AssembleSerialBytes(buffer, Span(bytes.mid(at, piece)), &hand_over, protocols);
    }
    return {hand_over.taken, buffer.Count()};
}

}  // namespace

class TestFrameSearch : public QObject {
    Q_OBJECT

private slots:
    void every_reader_frames_alike_data() { AddFramingRows(); }

    void every_reader_frames_alike() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, protocols);
        QFETCH(QStringList, frames);
        QFETCH(int, bad);
        QFETCH(int, trailing);
        QFETCH(QString, first);
        const Protocols accepted = FramingProtocols(protocols);

        QCOMPARE(Described(SearchFrame(Span(bytes), accepted)), first);

        const FrameScan scan = ScanFrames(Span(bytes), accepted);
        QStringList scanned;
        int scanned_bad = 0;
        for (const ScannedFrame& found : scan.found) {
            if (found.holds) {
                scanned << FrameToHex(found.frame);
            } else {
                ++scanned_bad;
            }
        }
        QCOMPARE(scanned, frames);
        QCOMPARE(scanned_bad, bad);
        QCOMPARE(int(scan.trailing_bytes), trailing);

        for (const qsizetype piece : {qsizetype{1}, qsizetype{3}, bytes.size()}) {
            const auto [taken, left] = AssembledInPieces(bytes, accepted, piece);
            QCOMPARE(taken, frames);
            QCOMPARE(int(left), trailing);
        }

        if (protocols == QLatin1String("both")) {
            return;
        }
        // A link speaks one protocol: the relay takes the same frames off the serial buffer, and a
        // datagram of these bytes gives the window its first frame and nothing more.
        Settings settings;
        settings.FlagCom = 1;
        settings.FlagLan = 1;
        settings.Protocol = protocols == QLatin1String("p") ? 1 : 0;
        AssemblyBuffer serial;
        AssemblyBuffer network;
        EventLog log;
        RecordingRelay relay{log};
        QStringList consumed;
        IncomingFrames incoming(settings, serial, network, relay, {},
                                [&consumed](const WireFrame& frame, ReceivedOn link) {
                                    if (link == ReceivedOn::Network) {
                                        consumed << FrameToHex(frame);
                                    }
                                });
        AssembleSerialBytes(serial, Span(bytes), &incoming, accepted);
        QCOMPARE(log.events, frames);

        const Protocol protocol = settings.Protocol == 1 ? Protocol::PelcoP : Protocol::PelcoD;
        AssembleDatagram(network, Span(bytes), &incoming, protocol);
        QCOMPARE(consumed, frames.mid(0, 1));
        QCOMPARE(network.Count(), std::size_t{0});
    }

    // A frame's worth that lacks its end byte or check byte is no frame, in either protocol;
    // Pelco-P takes either check-byte rule.
    void a_frame_holds_only_with_its_end_and_check_bytes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("protocols");
        QTest::addColumn<bool>("holds");
        QTest::newRow("Pelco-D") << Wire("FF 01 00 02 3F 00 42") << "d" << true;
        QTest::newRow("Pelco-D checksum one off") << Wire("FF 01 00 02 3F 00 41") << "d" << false;
        QTest::newRow("Pelco-P") << Wire("A0 00 00 02 3F 00 AF 32") << "p" << true;
        QTest::newRow("Pelco-P older rule") << Wire("A0 00 00 02 3F 00 AF 3D") << "p" << true;
        QTest::newRow("Pelco-P by neither rule") << Wire("A0 00 00 02 3F 00 AF 33") << "p" << false;
        // The XOR without the end byte AF: A0 ^ 02 ^ 3F ^ AE = 33, so only the end byte is wrong.
        QTest::newRow("Pelco-P without its end byte")
            << Wire("A0 00 00 02 3F 00 AE 33") << "p" << false;
    }
    void a_frame_holds_only_with_its_end_and_check_bytes() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, protocols);
        QFETCH(bool, holds);
        const Protocol protocol =
            protocols == QLatin1String("p") ? Protocol::PelcoP : Protocol::PelcoD;
        QCOMPARE(FrameHolds(WireFrame::FromBytes(protocol, Span(bytes)).value()), holds);
    }

    // A frame is exactly its protocol's size: 7 bytes of Pelco-D, 8 of Pelco-P, nothing else.
    void a_frame_has_its_protocols_size() {
        const QByteArray eight = Wire("A0 00 00 02 3F 00 AF 32");
        QVERIFY(!WireFrame::FromBytes(Protocol::PelcoD, Span(eight)));
        QVERIFY(!WireFrame::FromBytes(Protocol::PelcoP, Span(eight.left(7))));
        QCOMPARE(WireFrame::FromBytes(Protocol::PelcoP, Span(eight))->size(), std::size_t{8});
        QCOMPARE(WireFrame::FromBytes(Protocol::PelcoD, Span(eight.left(7)))->size(),
                 std::size_t{7});
        // A frame without bytes (a note's) checks as wrong, without reading past its bytes.
        QCOMPARE(CheckFrame(WireFrame()).verdict, FrameCheck::Verdict::Wrong);
    }

    // A datagram is framed on its own: a frame split over two datagrams is never joined, and a
    // buffer without room for a whole frame takes none of it.
    // A partial frame ends with the line's silence, as a receiver resynchronising on the gap
    // between frames ends it: a stray FF then, a quarter of a second later, a stop (Pelco D
    // Protocol Manual: FF 01 00 00 00 00 01) reads as the stop, where without the rule the FF and
    // the stop's first six bytes make a frame for address FF whose check holds. Bytes that come
    // within the gap, however they are cut, join as they always did.
    void a_silent_line_ends_a_partial_frame_data() {
        QTest::addColumn<int>("gap_ms");
        QTest::addColumn<QString>("taken");
        QTest::newRow("a quarter second between") << 250 << "FF 01 00 00 00 00 01";
        QTest::newRow("a millisecond between") << 1 << "FF FF 01 00 00 00 00";
    }
    void a_silent_line_ends_a_partial_frame() {
        QFETCH(int, gap_ms);
        QFETCH(QString, taken);
        LineSilence silence(9600);
        QVERIFY(silence.Gap() > std::chrono::milliseconds(1));
        QVERIFY(silence.Gap() < std::chrono::milliseconds(250));
        AssemblyBuffer buffer;
        const std::chrono::steady_clock::time_point start{};
        const std::uint8_t stray[] = {0xFF};
        const std::uint8_t stop[] = {0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01};
        QVERIFY(!silence.EndedFrame(start));
        AssembleSerialBytes(buffer, stray, nullptr, Protocols::Both());
        if (silence.EndedFrame(start + std::chrono::milliseconds(gap_ms))) {
            DropPartialFrame(buffer, Protocols::Both());
        }
        AssembleSerialBytes(buffer, stop, nullptr, Protocols::Both());
        const std::optional<WireFrame> frame = TakeSynchronisedFrame(buffer, Protocols::Both());
        QVERIFY(frame);
        QCOMPARE(FrameToHex(*frame), taken);
    }

    void a_datagram_never_joins_another() {
        AssemblyBuffer buffer;
        AssembleDatagram(buffer, Span(Wire("FF 01 00 02")), nullptr, Protocol::PelcoD);
        AssembleDatagram(buffer, Span(Wire("3F 00 42")), nullptr, Protocol::PelcoD);
        QCOMPARE(buffer.Count(), std::size_t{0});

        const QByteArray frame = Wire("FF 01 00 02 3F 00 42");
        while (buffer.Room() >= std::size_t(frame.size())) {
            AssembleDatagram(buffer, Span(frame), nullptr, Protocol::PelcoD);
        }
        const std::size_t full = buffer.Count();
        AssembleDatagram(buffer, Span(frame), nullptr, Protocol::PelcoD);
        QCOMPARE(buffer.Count(), full);
        QCOMPARE(full % 7, std::size_t{0});
    }
};

QTEST_GUILESS_MAIN(TestFrameSearch)
#include "test_frame_search.moc"
