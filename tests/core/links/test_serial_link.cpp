// The serial link through a socat pseudo-terminal pair: writing, frame assembly, relaying, loss.
#include <atomic>
#include <cerrno>
#include <functional>
#include <memory>
#include <thread>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>

#include "links/serial_device_names.h"
#include "links/serial_link.h"
#include "pelco/motion_frames.h"
#include "reception/incoming_frames.h"
#include "reception/line_silence.h"
#include "station.h"
#include "support/frame_hex.h"
#include "support/loopback_station.h"
#include "support/loopback_udp.h"
#include "support/outgoing.h"
#include "support/pty_pair.h"
#include "support/recording_links.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kWaitMs = 10000;

// The pair and the far device on it. The device closes before socat stops.
struct Line {
    bool Start() {
        if (!pty.Start()) {
            return false;
        }
        peer.setPortName(pty.PeerEnd());
        return peer.open(QIODevice::ReadWrite);
    }
    bool Send(const QByteArray& bytes) {
        return peer.write(bytes) == bytes.size() && peer.waitForBytesWritten(kWaitMs);
    }
    const QByteArray& Received() {
        received += peer.readAll();
        return received;
    }

    PtyPair pty;
    QSerialPort peer;
    QByteArray received;
};

// A serial-only setup on the link end of the pair, at 9600 bit/s.
Settings SerialSettings(const Line& line) {
    Settings settings = DefaultSettings();
    settings.FlagCom = 1;
    settings.FlagLan = 0;
    settings.ComPort = 1;
    settings.BaudRate = 9600;
    settings.ComDevice = line.pty.LinkEnd();
    return settings;
}

// Serial and network both on, every endpoint on loopback, address 1 served at 127.0.0.1.
void ConfigureStation(Station& station, const Line& line, int flag_lan, quint16 port) {
    station.settings = SerialSettings(line);
    station.settings.FlagLan = flag_lan;
    RouteToLoopback(station, port);
}

// "handed over 1, held 7: FF ...": what the link has done with the bytes so far.
QString State(SerialLink& link, const HandOverLog& log) {
    return QStringLiteral("handed over %1, held %2")
        .arg(log.entries.size())
        .arg(DescribeBuffer(link.Buffer()));
}

// 42 whole frames for addresses 1..42, none holding FF past its sync byte, then the first 6 bytes
// of a 43rd: 300 bytes.
QByteArray Burst(QStringList& frames) {
    QByteArray burst;
    for (std::uint8_t address = 1; address <= 42; ++address) {
        const CommandFrame frame = BuildCommandFrame(address, 0x00, 0x07, 0x00, address);
        burst += FrameBytes(frame);
        frames << FrameToHex(frame);
    }
    return burst + QByteArray::fromHex("FF2B00070000");
}

// Operator messages logged in order. The first one shown holds the caller, as an open message
// box does, while the given action runs.
class BoxMessages final : public OperatorMessages {
public:
    explicit BoxMessages(EventLog& log) : m_log(log) {}
    void Show(Message message, const QString& argument, QObject* raised_by) override {
        m_log.events << DescribeMessage(message, argument, raised_by);
        if (const std::function<void()> action = std::exchange(while_first_box_open, {})) {
            action();
        }
    }

    std::function<void()> while_first_box_open;

private:
    EventLog& m_log;
};

// Writes stop frames into the device end of the pair as fast as the pair takes them, on a thread
// of its own, until stopped.
class LineFeeder {
public:
    explicit LineFeeder(const QString& device) {
        m_fd = ::open(QFile::encodeName(device).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY);
        if (m_fd >= 0) {
            m_thread = std::thread([this] { Feed(); });
        }
    }
    ~LineFeeder() {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    bool ok() const { return m_fd >= 0; }
    qint64 Written() const { return m_written; }
    // The last write found the pair's queue full: the line takes no more for now.
    bool Blocked() const { return m_blocked; }

private:
    void Feed() {
        QByteArray chunk;
        while (chunk.size() < 4096) {
            chunk += QByteArray::fromHex("FF010000000001");
        }
        while (!m_stop) {
            const ssize_t n = ::write(m_fd, chunk.constData(), size_t(chunk.size()));
            m_blocked = n < 0 && errno == EAGAIN;
            if (n > 0) {
                m_written += n;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_written{0};
    std::atomic<bool> m_blocked{false};
    std::thread m_thread;
};

}  // namespace

class TestSerialLink : public QObject {
    Q_OBJECT

    std::unique_ptr<Line> m_line;
    EventLog m_log;
    RecordingPause m_pause{m_log};

private slots:
    // Stable names come first, sorted, and only those whose adapter is there.
    void device_names_offer_stable_names_first() {
        QTemporaryDir by_id;
        QVERIFY(by_id.isValid());
        QVERIFY(QFile::link("/dev/null", by_id.filePath("usb-FTDI_FT232R_A1-if00-port0")));
        QVERIFY(QFile::link("/dev/zero", by_id.filePath("usb-Prolific_2303-if00-port0")));
        QVERIFY(QFile::link(by_id.filePath("gone"), by_id.filePath("usb-CH340_unplugged-port0")));
        QCOMPARE(SerialDeviceNames(by_id.path(), {"/dev/ttyS0", "/dev/ttyUSB1"}),
                 (QStringList{by_id.filePath("usb-FTDI_FT232R_A1-if00-port0"),
                              by_id.filePath("usb-Prolific_2303-if00-port0"), "/dev/ttyS0",
                              "/dev/ttyUSB1"}));
        QCOMPARE(SerialDeviceNames(by_id.filePath("absent"), {"/dev/ttyS0"}),
                 QStringList{"/dev/ttyS0"});
    }

    void init() {
        m_log.events.clear();
        m_line = std::make_unique<Line>();
        QVERIFY2(m_line->Start(), "socat pseudo-terminal pair did not come up");
    }

    void cleanup() { m_line.reset(); }

    void frames_arrive_byte_exact_at_the_peer() {
        const Settings settings = SerialSettings(*m_line);
        SerialLink link(settings, m_pause);
        QVERIFY(link.OpenSerialPort());
        link.StartSerialReader();

        // One at a time: queued together, the stop would take the motion's place.
        QByteArray expected;
        for (const CommandFrame& frame : {BuildMotionFrame(Motion::Left, 1, 100), BuildStopFrame(1),
                                          BuildCommandFrame(64, 0x00, 0x07, 0x00, 0xFF)}) {
            QVERIFY(link.Send(PelcoMessage(frame)).taken != Transport::Taken::Refused);
            expected += FrameBytes(frame);
            QTRY_COMPARE_WITH_TIMEOUT(m_line->Received(), expected, kWaitMs);
        }
        QCOMPARE(expected, Wire("FF 01 00 04 3F 00 44 FF 01 00 00 00 00 01 FF 40 00 07 00 FF 46"));
        // The writer keeps its settle pauses to its own thread: the window's never waits.
        QCOMPARE(m_log.events, QStringList{});
        QVERIFY(link.IsOpen());
    }

    void received_bytes_resynchronise_data() {
        QTest::addColumn<QByteArrayList>("writes");
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<QStringList>("hand_overs");
        QTest::newRow("a stray byte before a frame")
            << QByteArrayList{"00FF0100611234A8"}
            << QStringList{"handed over 1, held 7: FF 01 00 61 12 34 A8"}
            << QStringList{"serial 7: FF 01 00 61 12 34 A8"};
        // The line falls silent between the two writes (the test waits for the first to be held):
        // the FF's frame ended there, and what comes after the silence is read afresh.
        QTest::newRow("a trailing FF the line leaves silent ends with the silence")
            << QByteArrayList{"112233445566FF", "0100611234A8"}
            << QStringList{"handed over 0, held 1: FF", "handed over 0, held 0:"} << QStringList{};
        QTest::newRow("a stray FF, then after a silence a stop: the stop is read")
            << QByteArrayList{"FF", "FF010000000001"}
            << QStringList{"handed over 0, held 1: FF",
                           "handed over 1, held 7: FF 01 00 00 00 00 01"}
            << QStringList{"serial 7: FF 01 00 00 00 00 01"};
        // The first state holds before the bytes arrive as well; the FF written after them shows
        // that the seven were dropped, not kept.
        QTest::newRow("seven bytes without FF are dropped")
            << QByteArrayList{"11223344556677", "FF"}
            << QStringList{"handed over 0, held 0:", "handed over 0, held 1: FF"} << QStringList{};
        QTest::newRow("fewer than seven bytes without FF are dropped too")
            << QByteArrayList{"112233445566", "FF"}
            << QStringList{"handed over 0, held 0:", "handed over 0, held 1: FF"} << QStringList{};
    }

    void received_bytes_resynchronise() {
        QFETCH(QByteArrayList, writes);
        QFETCH(QStringList, states);
        QFETCH(QStringList, hand_overs);
        const Settings settings = SerialSettings(*m_line);
        SerialLink link(settings, m_pause);
        HandOverLog log(link.Buffer());
        link.SetHandOver(&log);
        QVERIFY(link.OpenSerialPort());
        link.StartSerialReader();

        for (qsizetype i = 0; i < writes.size(); ++i) {
            if (i > 0) {
                // The line stays silent longer than a frame may pause, whatever the machine's
                // speed: the next bytes come after a silence.
                QTest::qWait(static_cast<int>(2 * std::chrono::ceil<std::chrono::milliseconds>(
                                                      LineSilence(settings.BaudRate).Gap())
                                                      .count()));
            }
            QVERIFY(m_line->Send(QByteArray::fromHex(writes[i])));
            QTRY_COMPARE_WITH_TIMEOUT(State(link, log), states[i], kWaitMs);
        }
        QCOMPARE(log.entries, hand_overs);
    }

    void a_burst_is_taken_whole_while_the_window_drains() {
        const Settings settings = SerialSettings(*m_line);
        SerialLink link(settings, m_pause);
        // With the network active the window hands every frame it takes to the dispatcher, which
        // shows each one.
        Settings window_settings = settings;
        window_settings.FlagLan = 1;
        AssemblyBuffer network_buffer;
        EventLog taken;
        RecordingRelay dispatcher(taken);
        IncomingFrames window(window_settings, link.Buffer(), network_buffer, dispatcher, {});
        link.SetHandOver(&window);
        QVERIFY(link.OpenSerialPort());
        link.StartSerialReader();

        QStringList frames;
        const QByteArray burst = Burst(frames);
        QCOMPARE(burst.size(), 300);
        QVERIFY(m_line->Send(burst));
        QTRY_COMPARE_WITH_TIMEOUT(taken.events.size(), frames.size(), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(DescribeBuffer(link.Buffer()),
                                  QStringLiteral("6: FF 2B 00 07 00 00"), kWaitMs);
        QCOMPARE(taken.events, frames);
    }

    void without_a_window_the_buffer_stops_at_255() {
        const Settings settings = SerialSettings(*m_line);
        SerialLink link(settings, m_pause);
        QVERIFY(link.OpenSerialPort());
        link.StartSerialReader();

        QStringList frames;
        const QByteArray burst = Burst(frames);
        QVERIFY(m_line->Send(burst));
        QTRY_COMPARE_WITH_TIMEOUT(link.Buffer().Count(), AssemblyBuffer::kCapacity, kWaitMs);
        QCOMPARE(BufferBytes(link.Buffer()), burst.left(255));
    }

    // With both links on, a frame heard on the line goes on to the network as it came, a wrong
    // checksum (24 is right) included; with the serial link alone it is taken and kept.
    void station_relays_serial_frames_only_with_the_network_on_data() {
        QTest::addColumn<int>("flag_lan");
        QTest::addColumn<QByteArrayList>("relayed");
        QTest::addColumn<QStringList>("events");
        // Pan left at 0x1F, summed by hand after the Pelco D Protocol Manual (Pelco TF-0002).
        QTest::newRow("both links: relayed unchanged")
            << 1 << Wire({"FF 01 00 04 1F 00 24"})
            << QStringList{"error: Settings connect error (4)"};
        QTest::newRow("serial alone: kept") << 0 << QByteArrayList{} << QStringList{};
    }
    void station_relays_serial_frames_only_with_the_network_on() {
        QFETCH(int, flag_lan);
        QFETCH(QByteArrayList, relayed);
        QFETCH(QStringList, events);
        const quint16 port = FreeUdpPort();
        QVERIFY(port != 0);
        UdpListener listener;
        QVERIFY(listener.Bind(QStringLiteral("127.0.0.1"), port));
        RecordingMessages messages(m_log);
        Station station(messages, m_pause);
        ConfigureStation(station, *m_line, flag_lan, port);
        station.OpenLinks();
        int refreshes = 0;
        station.AttachWindow([&] { ++refreshes; });
        QVERIFY(station.SerialIsOpen());

        QVERIFY(m_line->Send(Wire("FF 01 00 04 1F 00 24")));
        QTRY_COMPARE_WITH_TIMEOUT(refreshes, 1, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(listener.Received(), relayed, kWaitMs);
        QCOMPARE(DescribeBuffer(station.SerialBuffer()), QStringLiteral("0:"));
        QCOMPARE(m_log.events, events);

        // Nothing was echoed back to the device: a frame sent now is the first thing it hears.
        if (flag_lan == 0) {
            SendFrame(station, BuildStopFrame(1));
            QTRY_COMPARE_WITH_TIMEOUT(m_line->Received(), Wire("FF 01 00 00 00 00 01"), kWaitMs);
        }
    }

    // Both links on, and every relayed frame fails to go out (IP port 0), so the first one opens
    // "Server not respond." inside the reader's hand-over. A frame that arrives while that box
    // is open is relayed as soon as it closes, with no further byte needed to wake the reader.
    void a_frame_heard_during_a_message_box_is_relayed_when_it_closes() {
        BoxMessages messages(m_log);
        Station station(messages, m_pause);
        ConfigureStation(station, *m_line, 1, 0);
        station.OpenLinks();
        station.AttachWindow({});
        QVERIFY(station.SerialIsOpen());
        m_log.events.clear();

        messages.while_first_box_open = [this] {
            QVERIFY(m_line->Send(QByteArray::fromHex("FF020000000002")));
            QTest::qWait(300);
        };
        QVERIFY(m_line->Send(QByteArray::fromHex("FF010000000001")));
        QTRY_COMPARE_WITH_TIMEOUT(m_log.events.count("notice: Server not respond."), 2, kWaitMs);
        QCOMPARE(DescribeBuffer(station.SerialBuffer()), QStringLiteral("0:"));
    }

    // A hand-over that holds the reader (as an open message box does) while the line sends at
    // full speed: the port keeps no more than its bound, and the rest waits in the driver's
    // queue until the line takes no more, instead of piling up in memory.
    void memory_stays_bounded_while_a_hand_over_holds_the_reader() {
        RecordingMessages messages(m_log);
        Station station(messages, m_pause);
        ConfigureStation(station, *m_line, 0, 0);
        station.OpenLinks();
        bool held = false;
        qint64 fed = 0;
        qint64 waiting = -1;
        station.AttachWindow([&] {
            if (held) {
                return;
            }
            held = true;
            LineFeeder feeder(m_line->pty.PeerEnd());
            QVERIFY(feeder.ok());
            // Events run meanwhile, so the port reads whatever its bound lets it.
            QTRY_VERIFY_WITH_TIMEOUT(feeder.Blocked(), kWaitMs);
            waiting = station.SerialState().BytesWaiting();
            fed = feeder.Written();
        });
        QVERIFY(station.SerialIsOpen());
        QVERIFY(m_line->Send(QByteArray::fromHex("FF010000000001")));
        QTRY_VERIFY_WITH_TIMEOUT(waiting >= 0, kWaitMs);
        qInfo("the line took %lld bytes; the port holds %lld of them", fed, waiting);
        QVERIFY2(fed > SerialLink::kReadBufferBytes, qPrintable(QString::number(fed)));
        QVERIFY2(waiting <= SerialLink::kReadBufferBytes, qPrintable(QString::number(waiting)));
    }

    void a_vanishing_peer_closes_the_link() {
        const Settings settings = SerialSettings(*m_line);
        SerialLink link(settings, m_pause);
        HandOverLog log(link.Buffer());
        link.SetHandOver(&log);
        QVERIFY(link.OpenSerialPort());
        link.StartSerialReader();

        m_line->pty.Stop();
        QTRY_VERIFY_WITH_TIMEOUT(!link.IsOpen(), kWaitMs);

        QElapsedTimer timer;
        timer.start();
        link.Send(PelcoMessage(BuildStopFrame(1)));
        // Well under the 3 s a stuck write is given.
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
        // Failed at once: no settle pause, and nothing was handed over.
        QVERIFY(m_log.events.isEmpty());
        QVERIFY(log.entries.isEmpty());
    }

    void opening_a_missing_device_fails() {
        Settings settings = SerialSettings(*m_line);
        settings.ComDevice = m_line->pty.Missing();
        SerialLink link(settings, m_pause);
        QVERIFY(!link.OpenSerialPort());
        QVERIFY(!link.IsOpen());
    }
};

QTEST_GUILESS_MAIN(TestSerialLink)
#include "test_serial_link.moc"
