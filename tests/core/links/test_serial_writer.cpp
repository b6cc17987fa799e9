// The serial writer's queue on a real pseudo-terminal whose far side is not read (a peer that
// stopped reading): stops go first and take what would move their camera out of the queue, a
// newer motion replaces a queued one, the queue is bounded, and the frames that never left come
// back in order; and a station on such a line answers at once and tells the operator once.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>

#include "links/serial_writer.h"
#include "pelco/motion_frames.h"
#include "station.h"
#include "support/frame_hex.h"
#include "support/outgoing.h"
#include "support/recorded_station.h"
#include "wire/frame_description.h"

using namespace std::chrono_literals;

namespace {

// A pseudo-terminal pair made here: the writer gets the terminal side, the test holds the other
// and reads it only when it wants to. The terminal side is filled until it takes no more.
class StalledLine {
public:
    StalledLine() {
        m_controller = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_controller < 0 || ::grantpt(m_controller) != 0 || ::unlockpt(m_controller) != 0) {
            return;
        }
        m_path = QString::fromLocal8Bit(::ptsname(m_controller));
        m_terminal = ::open(::ptsname(m_controller), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_terminal < 0) {
            return;
        }
        // Raw, so that the bytes reach the other side as they are.
        termios raw{};
        ::tcgetattr(m_terminal, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(m_terminal, TCSANOW, &raw);
        // The kernel moves bytes on to the other side's buffers a moment after each write, so
        // the line is full only once a pause frees no more room.
        const char filler[256] = {};
        for (int quiet_rounds = 0; quiet_rounds < 3;) {
            bool took = false;
            while (::write(m_terminal, filler, sizeof filler) > 0) {
                m_filled += sizeof filler;
                took = true;
            }
            quiet_rounds = took ? 0 : quiet_rounds + 1;
            QTest::qSleep(20);
        }
    }
    ~StalledLine() {
        if (m_terminal >= 0) {
            ::close(m_terminal);
        }
        if (m_controller >= 0) {
            ::close(m_controller);
        }
    }
    bool ok() const { return m_terminal >= 0 && m_filled > 0; }
    int Terminal() const { return m_terminal; }
    const QString& Path() const { return m_path; }
    // Everything the far side has now, filler and all.
    QByteArray Drain() {
        QByteArray all;
        char chunk[4096];
        for (;;) {
            const ssize_t got = ::read(m_controller, chunk, sizeof chunk);
            if (got <= 0) {
                return all;
            }
            all.append(chunk, got);
        }
    }

private:
    int m_controller = -1;
    int m_terminal = -1;
    QString m_path;
    std::size_t m_filled = 0;
};

bool Queue(SerialWriter& writer, const CommandFrame& frame) {
    return writer.Enqueue(PelcoMessage(frame));
}

QByteArray Bytes(std::initializer_list<CommandFrame> frames) {
    QByteArray bytes;
    for (const CommandFrame& frame : frames) {
        bytes.append(reinterpret_cast<const char*>(frame.data()), qsizetype(frame.size()));
    }
    return bytes;
}

}  // namespace

class TestSerialWriter : public QObject {
    Q_OBJECT

private slots:
    void queue_order_on_a_line_that_stopped_reading() {
        StalledLine line;
        QVERIFY(line.ok());
        SerialWriter writer;
        writer.Attach(line.Terminal(), 0ms);
        const CommandFrame first = BuildMotionFrame(Motion::Up, 9, 49);
        const CommandFrame left = BuildMotionFrame(Motion::Left, 2, 49);
        const CommandFrame right = BuildMotionFrame(Motion::Right, 2, 49);
        const CommandFrame preset = BuildCommandFrame(3, 0x00, 0x07, 0x00, 0x05);
        const CommandFrame zoom = BuildMotionFrame(Motion::ZoomTele, 4, 49);
        QVERIFY(Queue(writer, first));
        // The first is being written (and cannot finish); the rest wait.
        QTRY_COMPARE(writer.QueuedFrames(), std::size_t{0});
        QVERIFY(Queue(writer, left));
        QVERIFY(Queue(writer, preset));
        QVERIFY(Queue(writer, zoom));
        QVERIFY(Queue(writer, right));              // replaces camera 2's left in its place
        QVERIFY(Queue(writer, BuildStopFrame(4)));  // first, and camera 4's zoom never goes
        QVERIFY(Queue(writer, BuildStopFrame(7)));  // behind the other stop, ahead of the rest
        QCOMPARE(writer.QueuedFrames(), std::size_t{4});

        // Bounded: past the limit a frame is refused, not kept.
        std::size_t taken = writer.QueuedFrames();
        for (int i = 0; i < 100; ++i) {
            taken += Queue(writer, BuildCommandFrame(5, 0x00, 0x07, 0x00, 0x01)) ? 1u : 0u;
        }
        QCOMPARE(taken, SerialWriter::kQueueLimit);

        // Let go: nothing more is written, and what did not leave comes back in queue order.
        const std::vector<OutgoingMessage> unsent = writer.Detach();
        QCOMPARE(unsent.size(), SerialWriter::kQueueLimit + 1);
        QByteArray order;
        for (std::size_t i = 0; i < 6; ++i) {
            const WireFrame& frame = *unsent[i].Frame();
            order +=
                QByteArray(reinterpret_cast<const char*>(frame.data()), qsizetype(frame.size()));
        }
        // The first was given up in the middle of its write.
        const CommandFrame filler = BuildCommandFrame(5, 0x00, 0x07, 0x00, 0x01);
        QCOMPARE(
            order.toHex(' '),
            Bytes({first, BuildStopFrame(4), BuildStopFrame(7), right, preset, filler}).toHex(' '));
        // Part of the first frame may have gone out before the line filled; nothing after it.
        line.Drain();
        QVERIFY(line.Drain().isEmpty());
    }

    // A VISCA stop overtakes as a Pelco-D one does: the queue goes by what each message is, as
    // its owner made it, never by reading its bytes as Pelco-D. Sony's command list: pan-tilt
    // drive 81 01 06 01 VV WW 01 03 FF, its stop 81 01 06 01 VV WW 03 03 FF.
    void a_visca_stop_overtakes_too() {
        StalledLine line;
        QVERIFY(line.ok());
        SerialWriter writer;
        writer.Attach(line.Terminal(), 0ms);
        const auto visca = [](const char* hex) {
            const QByteArray bytes = QByteArray::fromHex(hex);
            return *WireFrame::FromBytes(
                Protocol::Visca, std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                           static_cast<std::size_t>(bytes.size())));
        };
        QVERIFY(Queue(writer, BuildMotionFrame(Motion::Up, 9, 49)));
        QTRY_COMPARE(writer.QueuedFrames(), std::size_t{0});  // being written, and stuck
        QVERIFY(writer.Enqueue(MessageOf(visca("8101060108080103ff"), 1, MessageKind::Motion)));
        QVERIFY(Queue(writer, BuildCommandFrame(5, 0x00, 0x07, 0x00, 0x01)));
        QVERIFY(writer.Enqueue(MessageOf(visca("8101060108080303ff"), 1, MessageKind::Stop)));
        const std::vector<OutgoingMessage> unsent = writer.Detach();
        QStringList order;
        for (const OutgoingMessage& message : unsent) {
            order << FrameToHex(*message.Frame());
        }
        QCOMPARE(order, (QStringList{"FF 09 00 08 00 1F 30", "81 01 06 01 08 08 03 03 FF",
                                     "FF 05 00 07 00 01 0D"}));
    }

    // A stop the line took and never wrote (the port closed on it while the line was stalled) is
    // owed to its own camera, at its own address, as the message said: not read back from its
    // bytes, and never sent to address 0.
    void a_stop_taken_and_not_written_is_owed_to_its_camera() {
        StalledLine line;
        QVERIFY(line.ok());
        RecordedStation recorded;
        Station& station = recorded.station;
        UseSerialAlone(station, line.Path());
        station.OpenLinks(LinkUse::SendOnly);
        QStringList wire;
        station.WatchWire([&wire](const WireEvent& event) {
            wire << (event.direction == WireDirection::Note ? event.note : FrameToHex(event.frame));
        });
        station.SelectDevice(3);
        station.Move(Motion::Left);
        station.Stop();
        station.BeginConfiguring();
        QTRY_VERIFY(station.Ledger().AnyOwed());
        station.EndConfiguring();
        QTRY_VERIFY(wire.contains(QStringLiteral("owed stop sent to camera 3")));
        // Pelco D Protocol Manual (Pelco TF-0002): the stop for address 3, summed by hand.
        const qsizetype note = wire.indexOf(QStringLiteral("owed stop sent to camera 3"));
        QCOMPARE(wire.at(note - 1), QStringLiteral("FF 03 00 00 00 00 03"));
        QVERIFY(!wire.contains(QStringLiteral("FF 00 00 00 00 00 00")));
    }

    // A station whose serial line stopped reading: every click still returns at once, the queue
    // stays bounded, and the operator is told once.
    void a_station_on_a_stalled_line_never_waits() {
        StalledLine line;
        QVERIFY(line.ok());
        RecordedStation recorded;
        Station& station = recorded.station;
        const EventLog& log = recorded.messages_log;
        UseSerialAlone(station, line.Path());
        station.OpenLinks(LinkUse::SendOnly);
        QVERIFY(station.SerialIsOpen());

        // Clicks from the start (the first frame cannot leave) until the operator has been told
        // and a good while after; ten times the stall's bound at most.
        const auto told = [&log] { return !log.events.filter("not taking frames").isEmpty(); };
        const QDeadlineTimer deadline(10 * SerialLink::kStalledWrite);
        qint64 slowest_ms = 0;
        int clicks_after_told = 0;
        for (int click = 0; clicks_after_told < 25 && !deadline.hasExpired(); ++click) {
            QElapsedTimer one;
            one.start();
            station.Move(click % 2 == 0 ? Motion::Left : Motion::Right);
            station.Stop();
            slowest_ms = std::max(slowest_ms, one.elapsed());
            QTest::qWait(20);
            clicks_after_told += told() ? 1 : 0;
        }
        qInfo("slowest click on the stalled line: %lld ms", static_cast<long long>(slowest_ms));
        // A write that waited for the line took 3 s per frame; one that queues takes nothing.
        QVERIFY(slowest_ms < 1000);
        QCOMPARE(log.events.filter("not taking frames").size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSerialWriter)
#include "test_serial_writer.moc"
