// talvero-cli: frame, routes and decode, sending and monitoring on real links, bad arguments.
// Frames are compared with the Pelco D Protocol Manual's layout and command table (Pelco
// TF-0002 v2 r1, 2003), checksums summed by hand.
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include "support/cli_run.h"
#include "support/frame_hex.h"
#include "support/loopback_udp.h"
#include "support/pty_pair.h"

namespace {

// Runs `monitor --udp-listen` on a free loopback port with the options given while a socket of
// its own sends the datagrams there; sender_port, when given, is set to that socket's port.
// listen_address, when given, goes before the port ("127.0.0.1:PORT").
CliRun MonitorDatagrams(const QList<QByteArray>& datagrams, const QStringList& options,
                        quint16* sender_port = nullptr, const QString& listen_address = {}) {
    // The port has to be known before the run starts, as it goes both into the monitor's arguments
    // and into the datagrams' destination.
    const quint16 port = FreeUdpPort();
    QUdpSocket sender;
    // Binding to port 0 lets the system pick the sender's port now. Without an explicit bind there
    // would be no port to report until the first datagram went out, and the wire line that
    // --verbose prints names that port.
    sender.bind(QHostAddress::LocalHost, 0);
    if (sender_port != nullptr) {
        *sender_port = sender.localPort();
    }
    // Runs once the monitor's event loop is going, after its socket is bound.
    QTimer::singleShot(0, &sender, [&] {
        // One write for each list element keeps the datagram boundaries, which the framing tests
        // depend on: two halves of a frame must arrive as two datagrams.
        for (const QByteArray& datagram : datagrams) {
            sender.writeDatagram(datagram, QHostAddress::LocalHost, port);
        }
    });
    // An empty listen_address gives the bare PORT form, which listens on every IPv4 address;
    // otherwise ADDR:PORT is passed.
    const QString listen = listen_address.isEmpty() ? QString::number(port)
                                                    : listen_address + ':' + QString::number(port);
    // Run comes back when the monitor has ended, so the socket and the list captured by reference
    // outlive the timer's work. Callers pass --timeout, which ends the run even when too few
    // frames arrive for --count.
    return Run(QStringList{"monitor", "--udp-listen", listen} + options);
}

// The bad arguments of the commands that open a link, send and monitor, for bad_arguments.
void AddLinkArgumentRows() {
    // The second column is matched as the start of the message after "talvero-cli: ", so a row may
    // leave out the end of a long reason.
    QTest::newRow("send without a link")
        << QStringList{"send", "left"} << "send needs --udp HOST:PORT or --serial DEVICE";
    QTest::newRow("udp without a port")
        << QStringList{"send", "--udp", "127.0.0.1", "left"} << "--udp takes HOST:PORT";
    // Both links are well formed, so it is the pair that is refused. The exit code expected is 2,
    // not the 1 of a link that fails to open.
    QTest::newRow("two links") << QStringList{"send",     "--udp",     "127.0.0.1:6000",
                                              "--serial", "/dev/null", "left"}
                               << "give one link only";
    // The clash between --baud and a UDP link must be found whichever comes first. This row has
    // the link before the rate; the next two have the rate before the link, for monitor and for
    // send.
    QTest::newRow("rate with udp")
        << QStringList{"monitor", "--udp-listen", "6000", "--baud", "9600"}
        << "--baud goes with --serial";
    QTest::newRow("rate before udp")
        << QStringList{"monitor", "--baud", "9600", "--udp-listen", "6000"}
        << "--baud goes with --serial";
    QTest::newRow("rate before udp, send")
        << QStringList{"send", "--baud", "9600", "--udp", "127.0.0.1:6000", "left"}
        << "--baud goes with --serial";
    // With no link at all, the missing link is what gets reported, rather than the rate that has
    // nothing to go with.
    QTest::newRow("rate without a link") << QStringList{"send", "--baud", "9600", "left"}
                                         << "send needs --udp HOST:PORT or --serial DEVICE";
    QTest::newRow("send unknown command")
        << QStringList{"send", "--udp", "127.0.0.1:6000", "spin"} << "unknown command \"spin\"";
    QTest::newRow("protocol x") << QStringList{"frame", "--protocol", "x", "left"}
                                << "--protocol takes d, p, visca or visca-ip, not \"x\"";
    QTest::newRow("reconnect with udp")
        << QStringList{"monitor", "--udp-listen", "6000", "--reconnect"}
        << "--reconnect goes with --serial";
    // A flag written with "=" must be refused, not taken as the flag with its value dropped.
    QTest::newRow("verbose with a value")
        << QStringList{"send", "--verbose=1", "--udp", "127.0.0.1:6000", "left"}
        << "--verbose takes no value";
    QTest::newRow("monitor count 0")
        << QStringList{"monitor", "--udp-listen", "6000", "--count", "0"}
        << "--count takes a whole number from 1";
    // 256 is one past the largest octet. The message quotes the address alone, without the port,
    // so the two halves are checked apart.
    QTest::newRow("monitor on a bad address")
        << QStringList{"monitor", "--udp-listen", "127.0.0.256:6000"}
        << "--udp-listen takes an IPv4 address A.B.C.D, not \"127.0.0.256\"";
    // To a socket, port 0 means "pick any free port", which would leave the user not knowing where
    // to send; the range therefore starts at 1.
    QTest::newRow("monitor on port 0")
        << QStringList{"monitor", "--udp-listen", "127.0.0.1:0"}
        << "--udp-listen takes a whole number from 1 to 65535, not \"0\"";
}

}  // namespace

// Tests with a partner ending in _data run once for each row of it. The exit codes they hold the
// tool to are 0 for success, 1 for a link that fails or a wait that runs out, and 2 for bad
// arguments. Results are expected on stdout, complaints and wire lines on stderr, so the two
// streams are compared apart.
class TestCli : public QObject {
    Q_OBJECT

private slots:
    void frame_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        // With no options the frame is Pelco-D for address 1 at pan speed 1F. The last byte is the
        // sum of the five bytes after FF: 01 + 00 + 04 + 1F + 00 = 24.
        QTest::newRow("defaults") << QStringList{"frame", "left"} << "FF 01 00 04 1F 00 24\n";
        // The checksum keeps the low byte of the sum: 40 + 00 + 07 + 00 + FF = 146, so 46 is sent.
        QTest::newRow("options after the command")
            << QStringList{"frame", "go-to-preset", "--address", "64", "--preset", "255"}
            << "FF 40 00 07 00 FF 46\n";
        // The same request as the row before with the options moved and joined by "=", so the
        // frame must be identical.
        QTest::newRow("options before, with =")
            << QStringList{"frame", "--address=64", "--preset=255", "go-to-preset"}
            << "FF 40 00 07 00 FF 46\n";
        // The aux command itself is followed by a call of preset 5A (90): 01 + 09 + 01 = 0B, then
        // 01 + 07 + 5A = 62. The order of the two frames is part of what is compared.
        QTest::newRow("aux on sends two frames")
            << QStringList{"frame", "aux-on"} << "FF 01 00 09 00 01 0B\nFF 01 00 07 00 5A 62\n";
        // Switching off uses command 0B and then preset 5B, one above the preset for switching on.
        // The aux number goes into the first frame alone.
        QTest::newRow("aux number") << QStringList{"frame", "--aux", "7", "aux-off"}
                                    << "FF 01 00 0B 00 07 13\nFF 01 00 07 00 5B 63\n";
        // Speed 100 on the tool's scale becomes 3F on both axes. The command byte joins left (04)
        // and down (10) into 14, and 01 + 14 + 3F + 3F = 93.
        QTest::newRow("speed") << QStringList{"frame", "--speed", "100", "left-down"}
                               << "FF 01 00 14 3F 3F 93\n";
        QTest::newRow("address 0")
            << QStringList{"frame", "--address", "0", "stop"} << "FF 00 00 00 00 00 00\n";
        // Auto pan is made of two preset calls, 4D and then 63, each a full frame with its own
        // checksum.
        QTest::newRow("auto pan") << QStringList{"frame", "auto-pan-3"}
                                  << "FF 01 00 07 00 4D 55\nFF 01 00 07 00 63 6B\n";
        QTest::newRow("reset") << QStringList{"frame", "reset"} << "FF 01 00 07 00 5C 64\n";
        // Pelco-P: A0, address, data 1-4, AF, the XOR of the seven bytes before (by hand).
        QTest::newRow("Pelco-P left")
            << QStringList{"frame", "--protocol", "p", "left"} << "A0 00 00 04 1F 00 AF 14\n";
        // The wire address is camera - 1 + base, here 1 - 1 + 1 = 1, and A0 ^ 01 ^ AF = 0E. In the
        // row above the base is left out and camera 1 goes out as address 0.
        QTest::newRow("Pelco-P with base 1")
            << QStringList{"frame", "--protocol=p", "--pelco-p-base", "1", "stop"}
            << "A0 01 00 00 00 00 AF 0E\n";
        // Camera 0 with base 1: 0 - 1 + 1 = wire address 0; A0 ^ AF = 0F.
        QTest::newRow("Pelco-P camera 0 with base 1")
            << QStringList{"frame", "--protocol=p", "--pelco-p-base", "1", "--address", "0", "stop"}
            << "A0 00 00 00 00 00 AF 0F\n";
        // Camera 1 with base 255: wire address 255; A0 ^ FF ^ AF = F0.
        QTest::newRow("Pelco-P camera 1 with base 255")
            << QStringList{"frame", "--protocol=p", "--pelco-p-base", "255", "stop"}
            << "A0 FF 00 00 00 00 AF F0\n";
        // 64 - 1 + 0 = 63, which is 3F on the wire. The XOR runs A0 ^ 3F = 9F, ^ 07 = 98, ^ 05 =
        // 9D, ^ AF = 32.
        QTest::newRow("Pelco-P go to preset 5 at camera 64")
            << QStringList{"frame", "--protocol", "p", "--address",
                           "64",    "--preset",   "5", "go-to-preset"}
            << "A0 3F 00 07 00 05 AF 32\n";
    }

    void frame() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        const CliRun run = Run(arguments);
        // A failed QCOMPARE leaves the function, so stderr is compared first: a row that breaks
        // then shows the tool's own complaint instead of a bare exit code.
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exit_code, 0);
        QCOMPARE(run.out, expected);
    }

    // Each row: the arguments, then lines of the output ("device endpoint") that must appear.
    // Addresses are read as the decimal they look like: the settings' octal and hex forms would
    // make 127.0.0.010 into 127.0.0.8, and 10.0.0.09 into 255.255.255.255.
    void routes_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("lines");
        // Device 0 is in no default list and so has no endpoint, while 1 and 64, the ends of the
        // default range, both have one.
        QTest::newRow("defaults") << QStringList{"routes"}
                                  << QStringList{"0 none", "1 192.168.0.93", "64 192.168.0.93"};
        // Device 5 is in both lists and goes to endpoint 3, while its neighbour 4 stays with
        // endpoint 1. Giving --list 1 replaces the default list, so 11 and 64 end up with no
        // endpoint.
        QTest::newRow("two lists, the later one wins")
            << QStringList{"routes", "--list", "1=1-10", "--ip",       "1=127.0.0.1",
                           "--list", "3=5",    "--ip",   "3=127.0.0.3"}
            << QStringList{"0 none",       "4 127.0.0.1", "5 127.0.0.3",
                           "10 127.0.0.1", "11 none",     "64 none"};
        // Device 2 is also in endpoint 1's default list; --list 2=2 moves it to endpoint 2, so one
        // run shows both addresses.
        QTest::newRow("addresses read as decimal")
            << QStringList{"routes", "--ip", "1=127.0.0.010", "--ip", "2=010.0.0.09",
                           "--list", "2=2"}
            << QStringList{"1 127.0.0.10", "2 10.0.0.9"};
    }
    void routes() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, lines);
        const CliRun run = Run(arguments);
        QCOMPARE(run.exit_code, 0);
        const QStringList printed = run.out.split('\n', Qt::SkipEmptyParts);
        // One line for each device from 0 to 64, those without an endpoint included.
        QCOMPARE(printed.size(), 65);
        for (const QString& line : lines) {
            QVERIFY2(printed.contains(line), qPrintable(line));
        }
    }

    // The arguments are read as one run of bytes, so a frame may be split over two of them:
    // FF01000420 and 0025 make the first line. Spaces and lower case are accepted too.
    void decode() {
        const CliRun run = Run({"decode", "00", "FF01000420", "0025", "FF 40 00 07 00 FF 46",
                                "ff010061123499", "FF 01 00 00 00 00 01 FF 01"});
        // Noise, a bad checksum and an unfinished frame are reported, but they do not make the
        // command fail.
        QCOMPARE(run.exit_code, 0);
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        // The bad frame is shown with the sum it should have carried, 01 + 00 + 61 + 12 + 34 = A8,
        // and reading picks up again at the good frame after it.
        QCOMPARE(lines, QStringList({
                            "FF 01 00 04 20 00 25  address 1: pan left, pan speed 32",
                            "FF 40 00 07 00 FF 46  address 64: go to preset 255",
                            "FF 01 00 61 12 34 99  address 1: unknown command 00 61 12 34  "
                            "[bad checksum, expected A8]",
                            "FF 01 00 00 00 00 01  address 1: stop",
                        }));
        // 00, and the bad frame's start byte with the six bytes after it.
        QVERIFY(run.err.contains("8 byte(s) outside any good frame skipped"));
        // The closing FF 01 could be the start of a frame whose rest never came, so it is counted
        // apart from the skipped bytes.
        QVERIFY(run.err.contains("2 trailing byte(s)"));
    }

    // Both kinds mixed; --protocol keeps one.
    void decode_finds_both_protocols() {
        // One good frame of each protocol, then A0 00 02, a Pelco-P start that breaks off after
        // three bytes.
        const QStringList bytes{"FF01000420 0025", "A0 00 00 04 1F 00 AF 14", "A0 00 02"};
        const CliRun both = Run(QStringList{"decode"} + bytes);
        QCOMPARE(both.exit_code, 0);
        QCOMPARE(both.out.split('\n', Qt::SkipEmptyParts),
                 QStringList({"FF 01 00 04 20 00 25  address 1: pan left, pan speed 32",
                              "A0 00 00 04 1F 00 AF 14  Pelco P camera 1 (address 0): pan left, "
                              "pan speed 31"}));
        QVERIFY(both.err.contains("3 trailing byte(s)"));
        // Decoding turns the address rule round: camera = address + 1 - base. Address 0 is camera
        // 1 with the default base, as above, and camera 0 with base 1. The Pelco-D frame in the
        // same bytes must not be printed.
        const CliRun only_p =
            Run(QStringList{"decode", "--protocol", "p", "--pelco-p-base", "1"} + bytes);
        QCOMPARE(only_p.out, QStringLiteral("A0 00 00 04 1F 00 AF 14  Pelco P camera 0 (address "
                                            "0): pan left, pan speed 31\n"));
    }

    void decode_describes_the_catalogue() {
        // The first two frames carry wrong checksums and are still described: 01 + 09 + 4A = 54
        // and 01 + 12 + 40 + 40 = 93. The last one has a good checksum, 01 + 08 = 09, but a
        // command that is not known.
        const CliRun run =
            Run({"decode", "FF0100094A000B", "FF01001240404F", "FF 01 01 00 00 00 02",
                 "FF01000B000713", "FF010003005C60", "FF01080000 0009"});
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        // A wrong count ends the test here, before the indexing below could run past the list.
        QCOMPARE(lines.size(), 6);
        // Command 09 is aux on in the frame rows, yet with the data 4A 00 it is not taken for
        // that: the data bytes count in recognising a command.
        QVERIFY2(lines[0].endsWith("unknown command 00 09 4A 00  [bad checksum, expected 54]"),
                 qPrintable(lines[0]));
        // Speed 40 (64) lies above the 3F that the tool itself sends at full speed; decoding
        // prints the byte as it came and does not limit it.
        QVERIFY2(
            lines[1].endsWith("pan right + tilt down, pan speed 64, tilt speed 64  [bad checksum, "
                              "expected 93]"),
            qPrintable(lines[1]));
        QVERIFY2(lines[2].endsWith("address 1: focus near"), qPrintable(lines[2]));
        QVERIFY2(lines[3].endsWith("address 1: clear aux 7"), qPrintable(lines[3]));
        QVERIFY2(lines[4].endsWith("address 1: set preset 92"), qPrintable(lines[4]));
        QVERIFY2(lines[5].endsWith("address 1: unknown command 08 00 00 00"), qPrintable(lines[5]));
    }

    void bad_arguments_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no command") << QStringList{} << "missing command";
        // The same wording serves an unknown tool command and, in the next row, an unknown camera
        // command after frame.
        QTest::newRow("unknown tool command") << QStringList{"fly"} << "unknown command \"fly\"";
        QTest::newRow("unknown frame command")
            << QStringList{"frame", "spin"} << "unknown command \"spin\"";
        QTest::newRow("missing frame command") << QStringList{"frame"} << "missing COMMAND";
        QTest::newRow("unknown option")
            << QStringList{"frame", "--fast", "left"} << "unknown option --fast";
        // The option stands last, so there is no word left to take as its value.
        QTest::newRow("missing value")
            << QStringList{"frame", "left", "--speed"} << "--speed needs a value";
        QTest::newRow("speed 0") << QStringList{"frame", "--speed", "0", "left"}
                                 << "--speed takes a whole number from 1 to 100";
        QTest::newRow("address 256") << QStringList{"frame", "--address", "256", "left"}
                                     << "--address takes a whole number from 0 to 255";
        QTest::newRow("preset 0") << QStringList{"frame", "--preset", "0", "set-preset"}
                                  << "--preset takes a whole number from 1 to 255";
        QTest::newRow("aux text") << QStringList{"frame", "--aux", "one", "aux-on"}
                                  << "--aux takes a whole number from 1 to 255";
        QTest::newRow("two commands")
            << QStringList{"frame", "left", "right"} << "unexpected argument \"right\"";
        QTest::newRow("endpoint 9") << QStringList{"routes", "--list", "9=1"}
                                    << "--list K takes a whole number from 1 to 8";
        QTest::newRow("list without =")
            << QStringList{"routes", "--list", "1-5"} << "--list takes K=VALUE";
        QTest::newRow("bad address")
            << QStringList{"routes", "--ip", "1=10.0.0.256"} << "--ip takes an IPv4 address";
        QTest::newRow("short address")
            << QStringList{"routes", "--ip", "1=10.1"} << "--ip takes an IPv4 address";
        QTest::newRow("not hex") << QStringList{"decode", "FF", "0G"} << "\"0G\" is not a hex byte";
        // Digits are taken in pairs, so FF is read and the single 0 left over is what the message
        // quotes.
        QTest::newRow("odd digits") << QStringList{"decode", "FF0"} << "\"0\" is not a hex byte";
        QTest::newRow("no bytes") << QStringList{"decode"} << "missing HEX bytes";
        // These rows land in the same table, as newRow adds to the test data being built at the
        // moment.
        AddLinkArgumentRows();
        // A list typed here must read as it looks: the keypad would take "256" as 25 and 6, and
        // "60-70" as 60 alone.
        QTest::newRow("list with a number past 64")
            << QStringList{"routes", "--list", "1=3,256"} << "--list 1: \"256\" is past 64";
        // The range begins inside the limit and ends outside it. The whole list is refused rather
        // than cut off at 64.
        QTest::newRow("list with a range past 64") << QStringList{"routes", "--list", "2=60-70"}
                                                   << "--list 2: the range \"60-70\" runs past 64";
        QTest::newRow("list with a letter") << QStringList{"routes", "--list", "3=1-8a"}
                                            << "--list 3: \"a\" is not a digit, \",\" or \"-\"";
        // Pelco-P wire addresses are one byte: camera N is N - 1 + B, and must not wrap.
        QTest::newRow("Pelco-P camera 0 with base 0")
            << QStringList{"frame", "--protocol", "p", "--address", "0", "stop"}
            << "Pelco-P camera 0 with --pelco-p-base 0 has no wire address: 0 - 1 + 0 = -1 lies "
               "outside 0 to 255";
        // The range check must hold for send as well as for frame, before anything goes out: a
        // wrapped 256 would be wire address 0, another camera's.
        QTest::newRow("Pelco-P camera 2 with base 255, send")
            << QStringList{"send",           "--udp", "127.0.0.1:6000", "--protocol", "p",
                           "--pelco-p-base", "255",   "--address",      "2",          "stop"}
            << "Pelco-P camera 2 with --pelco-p-base 255 has no wire address: 2 - 1 + 255 = 256 "
               "lies outside 0 to 255";
    }

    void bad_arguments() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        const CliRun run = Run(arguments);
        // Nothing may reach stdout when the arguments are refused, so a script reading frames from
        // there gets none.
        QCOMPARE(run.exit_code, 2);
        QCOMPARE(run.out, QString());
        const QString first_line = run.err.section('\n', 0, 0);
        // The reason has to be on the first line, ahead of the usage text that the last check
        // looks for.
        QVERIFY2(first_line.startsWith("talvero-cli: " + reason), qPrintable(first_line));
        QVERIFY(run.err.contains("Usage:"));
    }

    // Loopback only: the listener and the tool both stay on 127.0.0.1. Address 0, which no
    // list of the defaults names, must not fall back to the LAN endpoint 192.168.0.93.
    void send_delivers_the_frames_to_the_endpoint_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("datagram");
        // 03 + 02 + 3F = 44: the top speed is 3F.
        QTest::newRow("right at speed 100")
            << QStringList{"--address", "3", "--speed", "100", "right"}
            << QByteArray("FF 03 00 02 3F 00 44");
        // Pelco-D with every field zero also sums to zero.
        QTest::newRow("address 0")
            << QStringList{"--address", "0", "stop"} << QByteArray("FF 00 00 00 00 00 00");
        QTest::newRow("Pelco-P") << QStringList{"--protocol", "p", "left"}
                                 << QByteArray("A0 00 00 04 1F 00 AF 14");
    }
    void send_delivers_the_frames_to_the_endpoint() {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, datagram);
        QUdpSocket listener;
        // The listener is bound before the tool runs, so the system keeps the datagram for it even
        // though nobody is reading yet.
        QVERIFY(listener.bind(QHostAddress::LocalHost, 0));
        const QString endpoint = QStringLiteral("127.0.0.1:%1").arg(listener.localPort());

        const CliRun run = Run(QStringList{"send", "--udp", endpoint} + options);

        QCOMPARE(run.err, QString());
        QCOMPARE(run.exit_code, 0);
        // The datagram may already be waiting when the run ends, so that is asked first; the wait
        // of up to 5 s covers a late one.
        QVERIFY(listener.hasPendingDatagrams() || listener.waitForReadyRead(5000));
        QCOMPARE(listener.receiveDatagram().data().toHex(' ').toUpper(), datagram);
    }

    // Each datagram is framed on its own: a frame split over two is never joined, one with a
    // bad checksum is no frame, and a good frame after noise is found.
    void monitor_prints_frames_until_the_count() {
        // The third datagram should end in 05, not 25, so it is dropped. The fourth gives a frame
        // after the stray 55 and the fifth is the second frame, which fills the count; the sixth
        // must therefore not appear.
        const CliRun run = MonitorDatagrams(
            Wire({"FF 01 00 04 00 00", "05", "FF 01 00 04 00 00 25", "55 FF 40 00 07 00 FF 46",
                  "FF 01 00 00 00 00 01", "FF 02 00 00 00 00 02"}),
            {"--count", "2", "--timeout", "20"});

        QCOMPARE(run.exit_code, 0);
        // Bytes that form no frame are passed over silently here, unlike in decode, which reports
        // them.
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, QStringLiteral("FF 40 00 07 00 FF 46  address 64: go to preset 255\n"
                                         "FF 01 00 00 00 00 01  address 1: stop\n"));
    }

    // ADDR:PORT listens on that address alone: a datagram to another loopback address is not
    // heard.
    void monitor_listens_on_the_address_given() {
        const quint16 port = FreeUdpPort();
        QUdpSocket sender;
        QTimer::singleShot(0, &sender, [&] {
            // The datagram to the other address goes first: if the monitor heard it, it would use
            // up the count of 1 and the output would show address 2.
            sender.writeDatagram(Wire("FF 02 00 00 00 00 02"), QHostAddress("127.0.0.2"), port);
            sender.writeDatagram(Wire("FF 01 00 00 00 00 01"), QHostAddress::LocalHost, port);
        });
        const CliRun run = Run({"monitor", "--udp-listen", QStringLiteral("127.0.0.1:%1").arg(port),
                                "--count", "1", "--timeout", "20"});
        QCOMPARE(run.exit_code, 0);
        QCOMPARE(run.out, QStringLiteral("FF 01 00 00 00 00 01  address 1: stop\n"));
    }

    void monitor_says_when_the_time_ran_out() {
        // One datagram against a count of 2 forces the time-out. The frame that did arrive is
        // still printed, but the run ends with 1 because the count was not reached.
        const CliRun run =
            MonitorDatagrams(Wire({"FF 01 00 00 00 00 01"}), {"--count", "2", "--timeout", "1"},
                             nullptr, QStringLiteral("127.0.0.1"));
        QCOMPARE(run.exit_code, 1);
        QCOMPARE(run.out, QStringLiteral("FF 01 00 00 00 00 01  address 1: stop\n"));
        QCOMPARE(run.err,
                 QStringLiteral("talvero-cli: time-out after 1 s: 1 of 2 frame(s) received\n"));
    }

    void monitor_hears_pelco_p() {
        // A0 ^ 08 ^ 3F ^ AF = 38, and tilt speed 3F is 63. The wire address 0 is shown as camera
        // 1, since no base is given.
        const CliRun run = MonitorDatagrams({QByteArray::fromHex("A0000008003FAF38")},
                                            {"--protocol", "p", "--count", "1", "--timeout", "20"});
        QCOMPARE(run.exit_code, 0);
        QCOMPARE(run.out, QStringLiteral("A0 00 00 08 00 3F AF 38  Pelco P camera 1 (address 0): "
                                         "tilt up, tilt speed 63\n"));
    }

    // A socat pair stands for an adapter; killing socat takes the device away.
    void monitor_ends_with_1_when_its_serial_device_goes_away() {
        PtyPair pty;
        QVERIFY(pty.Start());
        // The delay leaves the monitor time to open the device first; otherwise the run could end
        // with an error on opening instead of a lost device.
        QTimer::singleShot(300, [&] { pty.KillFromAnyThread(); });
        QElapsedTimer timer;
        timer.start();
        const CliRun run = Run({"monitor", "--serial", pty.LinkEnd(), "--timeout", "20"});
        QCOMPARE(run.exit_code, 1);
        QCOMPARE(run.err, "talvero-cli: Serial device lost: " + pty.LinkEnd() + "\n");
        // A time-out also ends with 1, so the elapsed time shows that the loss itself ended the
        // run, well before the 20 s were up.
        QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    }

    // With --reconnect the monitor waits for the device, reopens it and goes on: the frame
    // written after the adapter is back is printed, and the run ends at its count.
    void monitor_with_reconnect_outlives_the_device() {
        PtyPair pty;
        QVERIFY(pty.Start());
        QSerialPort peer;
        // The device goes at 300 ms and comes back from 1300 ms on, which leaves about a second in
        // which the monitor has to wait for it.
        QTimer::singleShot(300, [&] { pty.KillFromAnyThread(); });
        QTimer::singleShot(1300, [&] {
            // The old pair has to be gone before a new one starts, as the monitor looks for the
            // device again under the same name. A QVERIFY that fails in here leaves just this
            // lambda; the peer then stays closed and the run ends at its time-out.
            QVERIFY(pty.WaitUntilGone());
            QVERIFY(pty.Start());
            peer.setPortName(pty.PeerEnd());
            QVERIFY(peer.open(QIODevice::ReadWrite));
        });
        // Until the monitor has the device again, what the peer writes goes nowhere.
        QTimer writer;
        // The frame is repeated every 200 ms because the moment of reopening is not known. The
        // first one the monitor reads fills its count of 1.
        QObject::connect(&writer, &QTimer::timeout, [&] {
            if (peer.isOpen()) {
                peer.write(QByteArray::fromHex("FF01000800 1F28"));
            }
        });
        writer.start(200);
        const CliRun run = Run({"monitor", "--serial", pty.LinkEnd(), "--reconnect", "--count", "1",
                                "--timeout", "20"});
        QCOMPARE(run.exit_code, 0);
        QCOMPARE(run.out,
                 QStringLiteral("FF 01 00 08 00 1F 28  address 1: tilt up, tilt speed 31\n"));
        // The exact text also shows that the loss and the reopening are each reported once, in
        // that order.
        QCOMPARE(run.err, "talvero-cli: Serial device lost: " + pty.LinkEnd() +
                              "\ntalvero-cli: Serial device reopened: " + pty.LinkEnd() + "\n");
    }

    // --verbose prints the wire log's lines: the same text, time first.
    void verbose_prints_the_wire_lines() {
        QUdpSocket listener;
        QVERIFY(listener.bind(QHostAddress::LocalHost, 0));
        const QString endpoint = QStringLiteral("127.0.0.1:%1").arg(listener.localPort());
        const CliRun send = Run({"send", "--verbose", "--udp", endpoint, "stop"});
        QCOMPARE(send.exit_code, 0);
        // HH:MM:SS.mmm and a space at the very start. The time itself changes from run to run, so
        // its form alone is checked.
        const QRegularExpression time(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d "));
        QVERIFY2(send.err.contains(time), qPrintable(send.err));
        // section(' ', 1) cuts off everything up to the first space, which is the time, and keeps
        // the double space before the frame. The rest is compared whole, so a second wire line
        // would fail the test.
        QCOMPARE(send.err.section(' ', 1),
                 "sent udp " + endpoint + "  FF 01 00 00 00 00 01  address 1: stop\n");

        quint16 sender_port = 0;
        const CliRun monitor =
            MonitorDatagrams({QByteArray::fromHex("FF40000700FF46")},
                             {"--verbose", "--count", "1", "--timeout", "20"}, &sender_port);
        QCOMPARE(monitor.exit_code, 0);
        // Stdout is the same as without --verbose; the wire lines go to stderr alone.
        QCOMPARE(monitor.out,
                 QStringLiteral("FF 40 00 07 00 FF 46  address 64: go to preset 255\n"));
        QVERIFY2(monitor.err.contains(time), qPrintable(monitor.err));
        QCOMPARE(monitor.err.section(' ', 1),
                 QStringLiteral("received udp 127.0.0.1:%1  FF 40 00 07 00 FF 46  address 64: go "
                                "to preset 255\n")
                     .arg(sender_port));
    }

    void link_errors_exit_1() {
        QUdpSocket taken;
        QVERIFY(taken.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress));
        const QString port = QString::number(taken.localPort());
        // The short time-out keeps the test from hanging should the bind succeed. That would also
        // end with 1, so the message below is what tells the two apart.
        const CliRun monitor = Run({"monitor", "--udp-listen", port, "--timeout", "1"});
        QCOMPARE(monitor.exit_code, 1);
        QCOMPARE(monitor.err, "talvero-cli: cannot listen on 0.0.0.0:" + port +
                                  ": The bound address is already in use\n");

        // The command word is good and the path does not exist, so opening the device is the step
        // that fails: 1, not the 2 of a bad argument.
        const CliRun send = Run({"send", "--serial", "/nonexistent/tty", "left"});
        QCOMPARE(send.exit_code, 1);
        // With the system's reason for it.
        QVERIFY2(
            send.err.contains("It is impossible to initialize port: No such file or directory"),
            qPrintable(send.err));
    }

    void help() {
        // Help asked for goes to stdout with exit code 0, even though frame has no COMMAND here;
        // the usage after a bad argument goes to stderr with 2.
        const CliRun run = Run({"frame", "--help"});
        QCOMPARE(run.exit_code, 0);
        QVERIFY(run.out.startsWith("Usage:"));
        QVERIFY(run.out.contains("right-limit"));
    }
};

// The tests need an event loop for their timers and sockets but no widgets, so this main creates a
// QCoreApplication and runs without a display.
QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
