// RTS order and settle pauses around a serial frame write, seen through a recording line.
#include <QTest>

#include "links/serial_write.h"
#include "support/recording_sinks.h"

namespace {

// Stands in for the port: each call adds one entry to the log and returns a result the test has
// set, so a whole write can be compared as a list of strings.
class RecordingLine final : public SerialLine {
public:
    explicit RecordingLine(EventLog& log) : m_log(log) {}
    void SetRts(bool high) override { m_log.events << (high ? "rts set" : "rts clear"); }
    WriteStart StartWrite(const WireFrame& frame) override {
        m_log.events << "write " + FrameToHex(frame);
        return start;
    }
    bool WaitUntilWritten() override {
        m_log.events << "drain";
        return wait_ok;
    }
    WriteStart start = WriteStart::Pending;
    bool wait_ok = true;

private:
    // Not owned, so the log must outlive the line. The recording pause gets the same log, which
    // puts pauses and line calls in one order.
    EventLog& m_log;
};

}  // namespace

// Needed for the enum to be a column of the test table; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(SerialLine::WriteStart)

class TestSerialWrite : public QObject {
    Q_OBJECT

private slots:
    void write_sequence_data() {
        QTest::addColumn<SerialLine::WriteStart>("start");
        QTest::addColumn<bool>("wait_ok");
        QTest::addColumn<int>("baud_rate");
        QTest::addColumn<QStringList>("expected");
        const QString write = "write FF 01 00 00 00 00 01";
        QTest::newRow("pending at 9600 settles 10 ms")
            << SerialLine::WriteStart::Pending << true << 9600
            << QStringList{"rts clear", write, "drain", "pause 10", "rts set"};
        QTest::newRow("pending at 2400 settles 30 ms")
            << SerialLine::WriteStart::Pending << true << 2400
            << QStringList{"rts clear", write, "drain", "pause 30", "rts set"};
        // The pause does not simply shrink as the rate grows: 2400, 9600 and 57600 give 30, 10 and
        // 30 ms.
        QTest::newRow("pending at 57600 settles 30 ms")
            << SerialLine::WriteStart::Pending << true << 57600
            << QStringList{"rts clear", write, "drain", "pause 30", "rts set"};
        // Nothing is left to wait for, so the drain is skipped as well.
        QTest::newRow("completed at once: no pause")
            << SerialLine::WriteStart::CompletedAtOnce << true << 9600
            << QStringList{"rts clear", write, "rts set"};
        // RTS is still set again after the failed drain.
        QTest::newRow("failed wait skips the pause")
            << SerialLine::WriteStart::Pending << false << 9600
            << QStringList{"rts clear", write, "drain", "rts set"};
        // The sequence ends at the write, so wait_ok plays no part here.
        QTest::newRow("failed write leaves RTS cleared")
            << SerialLine::WriteStart::Failed << true << 9600 << QStringList{"rts clear", write};
    }

    void write_sequence() {
        QFETCH(SerialLine::WriteStart, start);
        QFETCH(bool, wait_ok);
        QFETCH(int, baud_rate);
        QFETCH(QStringList, expected);
        EventLog log;
        RecordingLine line(log);
        line.start = start;
        line.wait_ok = wait_ok;
        RecordingPause pause(log);

        // The baud rate matters only through the pause worked out from it here.
        WriteFrameWithRts(line, BuildCommandFrame(1, 0, 0, 0, 0), SettlePauseFor(baud_rate), pause);

        QCOMPARE(log.events, expected);
    }
};

QTEST_GUILESS_MAIN(TestSerialWrite)
#include "test_serial_write.moc"
