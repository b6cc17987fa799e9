// The serial link when its adapter goes away and comes back: a socat pair killed and started
// again on the same link path stands for an adapter unplugged and plugged in again.
#include <QElapsedTimer>
#include <QSerialPort>
#include <QTest>

#include "pelco/motion_frames.h"
#include "support/pty_pair.h"
#include "support/recorded_station.h"
#include "wire/frame_description.h"

namespace {

constexpr int kWaitMs = 10000;
// Short, so that the link looks for the device many times while the test waits on what it does.
constexpr std::chrono::milliseconds kReopenInterval{50};

// Whether attempts to reopen within waited_ms are at most one an interval. Qt's coarse timers
// may fire up to 5% early; a link that spun would try thousands of times.
bool NoMoreThanOneAnInterval(int attempts, qint64 waited_ms) {
    return attempts <= waited_ms * 100 / (kReopenInterval.count() * 95) + 1;
}

}  // namespace

class TestSerialReconnect : public QObject {
    Q_OBJECT

private slots:
    void the_link_reopens_a_device_that_comes_back() {
        PtyPair pty;
        QVERIFY(pty.Start());
        RecordedStation recorded;
        Station& station = recorded.station;
        const EventLog& messages_log = recorded.messages_log;
        UseSerialAlone(station, pty.LinkEnd());
        station.SetSerialReopenInterval(kReopenInterval);
        std::vector<WireEvent> wire;
        station.WatchWire([&](const WireEvent& event) { wire.push_back(event); });
        QList<QByteArray> heard;
        station.WatchReceivedFrames([&](const WireFrame& frame) {
            heard << QByteArray(reinterpret_cast<const char*>(frame.data()),
                                qsizetype(frame.size()));
        });
        station.AttachWindow({});
        station.OpenLinks();
        QVERIFY(station.SerialIsOpen());

        // Started before the loss, so that it holds at least the time the link has looked.
        QElapsedTimer away;
        away.start();
        pty.KillFromAnyThread();
        QVERIFY(pty.WaitUntilGone());
        QTRY_VERIFY_WITH_TIMEOUT(station.SerialState().IsAway(), kWaitMs);
        const QString lost = QStringLiteral("Serial device lost: ") + pty.LinkEnd();
        QCOMPARE(messages_log.events, QStringList{"window error: " + lost});

        // Frames while it is away are refused, shown as not sent, and told once.
        SendFrame(station, BuildStopFrame(1));
        SendFrame(station, BuildStopFrame(2));
        const QStringList told{"window error: " + lost,
                               "window error: It is impossible to initialize port"};
        QCOMPARE(messages_log.events, QStringList{told.first()});
        QTRY_COMPARE_WITH_TIMEOUT(messages_log.events, told, kWaitMs);
        QCOMPARE(wire.back().direction, WireDirection::Sent);
        QVERIFY(!wire.back().delivered);

        // Waiting costs one look an interval, not a spin.
        QTRY_VERIFY_WITH_TIMEOUT(station.SerialState().ReopenAttempts() >= 5, kWaitMs);
        const int attempts = station.SerialState().ReopenAttempts();
        QVERIFY2(NoMoreThanOneAnInterval(attempts, away.elapsed()),
                 qPrintable(QString::number(attempts)));

        QVERIFY(pty.Start());
        QTRY_VERIFY_WITH_TIMEOUT(station.SerialIsOpen(), kWaitMs);
        QVERIFY(NoMoreThanOneAnInterval(station.SerialState().ReopenAttempts(), away.elapsed()));
        QCOMPARE(messages_log.events, told);

        // One note each way on the wire, naming the device.
        QStringList notes;
        for (const WireEvent& event : wire) {
            if (event.direction == WireDirection::Note) {
                QCOMPARE(event.link, QStringLiteral("serial ") + pty.LinkEnd());
                notes << event.note;
            }
        }
        QCOMPARE(notes, (QStringList{lost, "Serial device reopened: " + pty.LinkEnd()}));

        // Both ways work again: the next frame arrives, and reading goes on.
        QSerialPort peer;
        peer.setPortName(pty.PeerEnd());
        QVERIFY(peer.open(QIODevice::ReadWrite));
        SendFrame(station, BuildStopFrame(3));
        QByteArray received;
        QTRY_COMPARE_WITH_TIMEOUT(received += peer.readAll(), FrameBytes(BuildStopFrame(3)),
                                  kWaitMs);
        QVERIFY(wire.back().delivered);
        peer.write(FrameBytes(BuildStopFrame(4)));
        QTRY_COMPARE_WITH_TIMEOUT(heard, QList<QByteArray>{FrameBytes(BuildStopFrame(4))}, kWaitMs);

        // A loss after the return is told again.
        pty.KillFromAnyThread();
        QVERIFY(pty.WaitUntilGone());
        QTRY_COMPARE_WITH_TIMEOUT(messages_log.events.size(), 3, kWaitMs);
        QCOMPARE(messages_log.events.last(), "window error: " + lost);
    }

    // A VISCA chain on the line is numbered and its buffers emptied again when the adapter comes
    // back: the cameras may have lost their addresses with it.
    void a_visca_chain_is_set_up_again_when_its_line_comes_back() {
        PtyPair pty;
        QVERIFY(pty.Start());
        RecordedStation recorded;
        Station& station = recorded.station;
        station.settings = DefaultSettings();
        station.settings.FlagCom = 1;
        station.settings.FlagLan = 0;
        station.settings.ComDevice = pty.LinkEnd();
        station.settings.CameraRows[3] = {Protocol::Visca, TransportKind::Serial};
        station.ApplySavedSettings();
        station.SetSerialReopenInterval(kReopenInterval);
        QStringList sent;
        station.WatchWire([&](const WireEvent& event) {
            if (event.direction == WireDirection::Sent && event.delivered) {
                sent << FrameToHex(event.frame);
            }
        });
        station.AttachWindow({});
        station.OpenLinks();
        // Sony's VISCA command list: AddressSet 88 30 01 FF, IF_Clear 88 01 00 01 FF.
        const QStringList set_up{"88 30 01 FF", "88 01 00 01 FF"};
        QCOMPARE(sent, set_up);

        pty.KillFromAnyThread();
        QVERIFY(pty.WaitUntilGone());
        QTRY_VERIFY_WITH_TIMEOUT(station.SerialState().IsAway(), kWaitMs);
        QVERIFY(pty.Start());
        QTRY_VERIFY_WITH_TIMEOUT(station.SerialIsOpen(), kWaitMs);
        QCOMPARE(sent, set_up + set_up);
    }

    // Configuring closes the port on purpose: the link stops looking for a lost device.
    void closing_the_port_stops_the_search() {
        PtyPair pty;
        QVERIFY(pty.Start());
        RecordedStation recorded;
        Station& station = recorded.station;
        UseSerialAlone(station, pty.LinkEnd());
        station.SetSerialReopenInterval(kReopenInterval);
        station.OpenLinks();
        pty.KillFromAnyThread();
        QVERIFY(pty.WaitUntilGone());
        QTRY_VERIFY_WITH_TIMEOUT(station.SerialState().IsAway(), kWaitMs);
        station.BeginConfiguring();
        QVERIFY(!station.SerialState().IsAway());
        const int attempts = station.SerialState().ReopenAttempts();
        QVERIFY(pty.Start());
        // Long enough for several looks, had the search gone on.
        QTest::qWait(int(6 * kReopenInterval.count()));
        QVERIFY(!station.SerialIsOpen());
        QCOMPARE(station.SerialState().ReopenAttempts(), attempts);
    }
};

QTEST_GUILESS_MAIN(TestSerialReconnect)
#include "test_serial_reconnect.moc"
