// Which links OpenLinks opens, in what order, and what it reports; the port it names.
#include <QTest>

#include <limits>

#include "links/open_links.h"
#include "links/serial_link.h"
#include "support/recording_links.h"

// Runs OpenLinks against a single recorder that plays the serial port, the network and the
// operator's messages, so one EventLog holds their calls in the order they were made. The
// recording pause writes to the same log, which shows where the wait falls between closing and
// opening the port. Each table row supplies the settings, the result of the open and the exact
// list of events expected. The port names are checked separately, straight from the settings, with
// no link involved. LinkUse is declared as a metatype so that it can be a column of test data.
Q_DECLARE_METATYPE(LinkUse)

namespace {

struct RecordingLinks final : SerialPortControl, NetworkControl, OperatorMessages {
    explicit RecordingLinks(EventLog& log) : log(log) {}
    // Adds nothing to the log, so asking whether the port is open never shows up in an expected
    // list.
    bool IsOpen() const override { return was_open; }
    void CloseSerialPort() override { log.events << "close serial"; }
    bool OpenSerialPort() override {
        // Logged before the result is given, so a failed open still shows "open serial" ahead of
        // its error.
        log.events << "open serial";
        return open_succeeds;
    }
    void StartSerialReader() override { log.events << "start reader"; }
    void RestartNetwork() override { log.events << "restart network"; }
    void RestartSendSocket() override { log.events << "restart send socket"; }
    void Show(Message message, const QString& argument, QObject* raised_by) override {
        log.events << DescribeMessage(message, argument, raised_by);
    }
    EventLog& log;
    bool open_succeeds = true;
    // Closing does not change this value: it is the state before OpenLinks ran. Left true, it
    // makes the rows that open the port expect "pause 100".
    bool was_open = true;
};

}  // namespace

class TestOpenLinks : public QObject {
    Q_OBJECT

private slots:
    void open_links_data() {
        QTest::addColumn<int>("flag_com");
        QTest::addColumn<int>("flag_lan");
        QTest::addColumn<int>("com_port");
        QTest::addColumn<int>("baud_rate");
        QTest::addColumn<bool>("open_succeeds");
        QTest::addColumn<LinkUse>("use");
        QTest::addColumn<QStringList>("expected");
        // The full serial sequence, shared by the rows where the port opens and is also read.
        const QStringList serial{"close serial", "pause 100", "open serial", "start reader"};
        QTest::newRow("both") << 1 << 1 << 1 << 2400 << true << LinkUse::SendAndReceive
                              << serial + QStringList{"restart network"};
        QTest::newRow("serial only")
            << 1 << 0 << 1 << 2400 << true << LinkUse::SendAndReceive << serial;
        QTest::newRow("network only") << 0 << 1 << 1 << 2400 << true << LinkUse::SendAndReceive
                                      << QStringList{"restart network"};
        QTest::newRow("neither") << 0 << 0 << 1 << 2400 << true << LinkUse::SendAndReceive
                                 << QStringList{};
        // The port number is checked before anything is touched: even "close serial" is missing,
        // and FlagLan = 1 restarts nothing.
        QTest::newRow("port 0 leaves the network alone")
            << 1 << 1 << 0 << 2400 << true << LinkUse::SendAndReceive
            << QStringList{"window error: Uncorrect settings COM port"};
        QTest::newRow("rate 0 leaves the network alone")
            << 1 << 1 << 1 << 0 << true << LinkUse::SendAndReceive
            << QStringList{"window error: Uncorrect settings COM port"};
        // The failure comes after the old port was closed, so the first three steps remain, but no
        // reader starts.
        QTest::newRow("failed open leaves the network alone")
            << 1 << 1 << 1 << 2400 << false << LinkUse::SendAndReceive
            << QStringList{"close serial", "pause 100", "open serial",
                           "window error: It is impossible to initialize port"};
        // A tool that only sends opens the port without reading it, and only the send socket.
        QTest::newRow("both, sending only")
            << 1 << 1 << 1 << 2400 << true << LinkUse::SendOnly
            << QStringList{"close serial", "pause 100", "open serial", "restart send socket"};
        // Port 0 and rate 0 would each be an error with FlagCom = 1; with FlagCom = 0 neither is
        // reported.
        QTest::newRow("port 0 is not looked at without the serial link")
            << 0 << 1 << 0 << 0 << true << LinkUse::SendAndReceive
            << QStringList{"restart network"};
    }

    void open_links() {
        QFETCH(int, flag_com);
        QFETCH(int, flag_lan);
        QFETCH(int, com_port);
        QFETCH(int, baud_rate);
        QFETCH(bool, open_succeeds);
        QFETCH(LinkUse, use);
        QFETCH(QStringList, expected);
        Settings settings = DefaultSettings();
        settings.FlagCom = flag_com;
        settings.FlagLan = flag_lan;
        settings.ComPort = com_port;
        settings.BaudRate = baud_rate;
        EventLog log;
        RecordingLinks links(log);
        links.open_succeeds = open_succeeds;
        RecordingPause pause(log);

        // The same object is passed as port, network and messages. The log is compared straight
        // after the call, with no event loop run in between.
        OpenLinks(settings, links, links, pause, links, use);

        QCOMPARE(log.events, expected);
    }

    // A port that is not open now (at start, or closed by the configuration dialog long ago)
    // needs no time to settle: the keypad does not wait to open it.
    void a_port_closed_before_opens_without_a_pause() {
        Settings settings = DefaultSettings();
        settings.FlagCom = 1;
        settings.FlagLan = 0;
        EventLog log;
        RecordingLinks links(log);
        links.was_open = false;
        RecordingPause pause(log);
        // The use is left to its default, and the "start reader" expected below shows that the
        // default also receives.
        OpenLinks(settings, links, links, pause, links);
        QCOMPARE(log.events, QStringList({"close serial", "open serial", "start reader"}));
    }

    // Any number the store can hold names a port (one that will not open, for the odd ones).
    void port_name_for_the_settings_data() {
        QTest::addColumn<int>("com_port");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("name");
#ifdef Q_OS_WIN
        QTest::newRow("COM1") << 1 << ""
                              << "COM1";
        QTest::newRow("lowest") << std::numeric_limits<int>::min() << ""
                                << "COM-2147483648";
#else
        // Device numbers count from 0, so the name carries the port number less one: 1 gives ttyS0
        // and 4 gives ttyS3.
        QTest::newRow("COM1 is the first port") << 1 << ""
                                                << "/dev/ttyS0";
        QTest::newRow("COM4") << 4 << ""
                              << "/dev/ttyS3";
        // One less than the lowest 32-bit int does not fit in an int, so the subtraction has to be
        // done in a wider type to give this name.
        QTest::newRow("lowest number") << std::numeric_limits<int>::min() << ""
                                       << "/dev/ttyS-2147483649";
        QTest::newRow("highest number") << std::numeric_limits<int>::max() << ""
                                        << "/dev/ttyS2147483646";
#endif
        // Port 3 alone would give another name; a device that is not empty replaces it. This row
        // runs on every platform.
        QTest::newRow("a device path wins") << 3 << "/dev/ttyUSB0"
                                            << "/dev/ttyUSB0";
    }
    void port_name_for_the_settings() {
        QFETCH(int, com_port);
        QFETCH(QString, device);
        QFETCH(QString, name);
        Settings settings = DefaultSettings();
        settings.ComPort = com_port;
        settings.ComDevice = device;
        QCOMPARE(SerialLink::PortNameFor(settings), name);
    }
};

QTEST_GUILESS_MAIN(TestOpenLinks)
#include "test_open_links.moc"
