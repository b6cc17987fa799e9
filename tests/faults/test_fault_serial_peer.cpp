// The serial link while its socat peer is killed in the middle of a run of writes.
#include <atomic>
#include <csignal>
#include <thread>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>

#include "pelco/command_frame.h"
#include "station.h"
#include "support/pty_pair.h"
#include "support/recorded_station.h"

namespace {

constexpr int kWaitMs = 10000;
// A write that waits out the link's 3 s give-up time was stuck, not prompt.
constexpr qint64 kPromptWriteMs = 2000;
constexpr int kWritesAfterKill = 50;

// Frames with a running count in the data byte, so that the peer's bytes show their order.
CommandFrame NumberedFrame(int n) {
    return BuildCommandFrame(1, 0x00, 0x07, 0x00, std::uint8_t(n));
}

// What writing through the peer's kill gave: the frames written and how long they took.
struct KillRun {
    int n;               // the next frame's number
    QByteArray written;  // every frame's bytes, in order
    int writes = 0;
    int writes_after_kill = 0;
    qint64 slowest_after_kill_ms = 0;
};

// Writes numbered frames back to back while the peer is killed after the fifth, from this thread
// between two writes or from another thread wherever the writes then are, until
// kWritesAfterKill writes came after the kill. The peer is gone at the end.
void WriteThroughKill(Station& station, PtyPair& pty, bool from_another_thread, KillRun& run) {
    std::atomic<int> writes{0};
    std::atomic<bool> killed{false};
    std::thread killer;
    if (from_another_thread) {
        killer = std::thread([&] {
            while (writes.load() < 5) {
                std::this_thread::yield();
            }
            pty.KillFromAnyThread();
            killed = true;
        });
    }

    const QDeadlineTimer deadline(kWaitMs);
    while (run.writes_after_kill < kWritesAfterKill && !deadline.hasExpired()) {
        const bool peer_was_killed = killed.load();
        QElapsedTimer timer;
        timer.start();
        SendFrame(station, NumberedFrame(run.n));
        const qint64 elapsed = timer.elapsed();
        run.written += FrameBytes(NumberedFrame(run.n));
        ++run.n;
        ++writes;
        if (peer_was_killed) {
            ++run.writes_after_kill;
            run.slowest_after_kill_ms = std::max(run.slowest_after_kill_ms, elapsed);
        }
        if (!from_another_thread) {
            if (writes == 5) {
                pty.KillFromAnyThread();
                QVERIFY(pty.WaitUntilGone());
                killed = true;
            }
            QCoreApplication::processEvents();
        }
    }
    if (killer.joinable()) {
        killer.join();
    }
    run.writes = writes.load();
    QVERIFY(pty.WaitUntilGone());
}

}  // namespace

class TestFaultSerialPeer : public QObject {
    Q_OBJECT

private slots:
    void a_peer_killed_while_writing_data() {
        QTest::addColumn<bool>("from_another_thread");
        // As the keypad runs: events are handled between two frames.
        QTest::newRow("killed between writes, events handled between them") << false;
        // Lands wherever the write loop then is, inside a write included.
        QTest::newRow("killed from another thread while writes run back to back") << true;
    }

    void a_peer_killed_while_writing() {
        QFETCH(bool, from_another_thread);
        PtyPair pty;
        QVERIFY2(pty.Start(), "socat pseudo-terminal pair did not come up");
        QSerialPort peer;
        peer.setPortName(pty.PeerEnd());
        QVERIFY(peer.open(QIODevice::ReadWrite));

        RecordedStation recorded;
        Station& station = recorded.station;
        EventLog& messages_log = recorded.messages_log;
        EventLog& pause_log = recorded.pause_log;
        UseSerialAlone(station, pty.LinkEnd());
        station.settings.BaudRate = 9600;
        station.keypad.current_address = 1;
        station.OpenLinks();
        QVERIFY(station.SerialIsOpen());

        // Frames flow before the kill.
        QByteArray written;
        int n = 0;
        for (; n < 10; ++n) {
            SendFrame(station, NumberedFrame(n));
            written += FrameBytes(NumberedFrame(n));
        }
        QByteArray received;
        const auto peer_bytes = [&] { return received += peer.readAll(); };
        QTRY_COMPARE_WITH_TIMEOUT(peer_bytes(), written, kWaitMs);

        QVERIFY(pty.Pid() > 0);
        KillRun run{n, written};
        WriteThroughKill(station, pty, from_another_thread, run);
        if (QTest::currentTestFailed()) {
            return;
        }
        n = run.n;
        written = run.written;
        QCOMPARE(run.writes_after_kill, kWritesAfterKill);
        qInfo("%d writes, the slowest after the kill took %lld ms", run.writes,
              static_cast<long long>(run.slowest_after_kill_ms));
        QVERIFY2(run.slowest_after_kill_ms < kPromptWriteMs,
                 qPrintable(QString::number(run.slowest_after_kill_ms)));

        QTRY_VERIFY_WITH_TIMEOUT(!station.SerialIsOpen(), kWaitMs);
        // The operator is told once that the device went away, and once that frames cannot go
        // out, however many were tried.
        const QStringList told{QStringLiteral("window error: Serial device lost: ") + pty.LinkEnd(),
                               QStringLiteral("window error: It is impossible to initialize port")};
        // (The second comes with the first write after the loss was noticed, which may be the
        // one below.)
        QVERIFY(!messages_log.events.isEmpty());
        QCOMPARE(messages_log.events.first(), told.first());
        // Whatever reached the peer came whole and in order.
        QVERIFY(written.startsWith(peer_bytes()));

        // Later writes fail at once and quietly, without a settle pause.
        pause_log.events.clear();
        SendFrame(station, NumberedFrame(n));
        QCOMPARE(pause_log.events, QStringList{});
        QTRY_COMPARE_WITH_TIMEOUT(messages_log.events, told, kWaitMs);
    }
};

QTEST_GUILESS_MAIN(TestFaultSerialPeer)
#include "test_fault_serial_peer.moc"
