// The tally listener against an independent TSL 5.0 sender (the npm package tsl-umd-v5, over UDP
// and TCP with its DLE/STX wrapper) and a TSL 3.1 datagram worked by hand from the published
// layout, all on loopback; malformed packets change nothing and are told once; a port that is
// taken is told.
#include <QProcess>
#include <QTest>
#include <QUdpSocket>

#include "station.h"
#include "support/frame_hex.h"
#include "support/loopback_udp.h"
#include "support/recorded_station.h"
#include "tally/tally_listener.h"

namespace {

const QString kClients = QStringLiteral(TALLY_CLIENTS_DIR);

// Runs the npm sender; its lamps as tsl-umd-v5 numbers them (0 off, 1 red, 2 green, 3 amber).
void SendWithNpm(const char* transport, quint16 port, int index, int rh, int text_lamp, int lh) {
    QProcess node;
    node.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    node.start(QStringLiteral("node"),
               {kClients + QStringLiteral("/send_tsl5.js"), QLatin1String(transport),
                QString::number(port), QString::number(index), QString::number(rh),
                QString::number(text_lamp), QString::number(lh)});
    QVERIFY2(node.waitForFinished(10000), "node did not finish");
    QCOMPARE(node.exitCode(), 0);
}

struct Listening {
    explicit Listening(TallySettings::Protocol protocol) {
        Settings settings = station.settings;
        settings.FlagCom = 1;
        settings.FlagLan = 0;
        station.UseSettings(settings);
        TallySettings tally;
        tally.protocol = protocol;
        tally.port = 0;
        listening = listener.Listen(tally, QHostAddress::LocalHost);
    }
    RecordedStation recorded;
    Station& station = recorded.station;
    TallyListener listener{station};
    bool listening = false;
};

}  // namespace

class TestTallyListener : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(QFile::exists(kClients + QStringLiteral("/node_modules/tsl-umd-v5/index.js")),
                 "tsl-umd-v5 is missing: scripts/install-deps.sh installs it with npm ci");
    }

    void tsl5_over_udp_from_npm() {
        Listening f(TallySettings::Protocol::Tsl5Udp);
        QVERIFY(f.listening);
        SendWithNpm("udp", f.listener.Port(), 2, 1, 0, 0);
        QTRY_COMPARE(f.station.TallyOf(2), Tally::Program);
        SendWithNpm("udp", f.listener.Port(), 3, 0, 2, 0);
        QTRY_COMPARE(f.station.TallyOf(3), Tally::Preview);
        SendWithNpm("udp", f.listener.Port(), 2, 0, 0, 0);
        QTRY_COMPARE(f.station.TallyOf(2), Tally::None);
        QCOMPARE(f.listener.Refused(), 0);
    }

    // Index 254 is 0xFE, the DLE: the sender stuffs it, and the listener takes it out again.
    void tsl5_over_tcp_from_npm() {
        Listening f(TallySettings::Protocol::Tsl5Tcp);
        QVERIFY(f.listening);
        Settings rows = f.station.settings;
        rows.CameraRows[7] = {Protocol::PelcoD, TransportKind::Serial};
        rows.CameraRows[7].tally = 254;
        f.station.UseSettings(rows);
        SendWithNpm("tcp", f.listener.Port(), 254, 0, 0, 3);
        QTRY_COMPARE(f.station.TallyOf(7), Tally::Program);
        SendWithNpm("tcp", f.listener.Port(), 5, 2, 0, 0);
        QTRY_COMPARE(f.station.TallyOf(5), Tally::Preview);
        QCOMPARE(f.listener.Refused(), 0);
    }

    // TSL 3.1: address 4 + 0x80, control 0x31 (tally 1, brightness 3), "CAM 4" in 16 characters.
    void tsl31_over_udp() {
        Listening f(TallySettings::Protocol::Tsl3Udp);
        QVERIFY(f.listening);
        QUdpSocket sender;
        sender.writeDatagram(Wire("84 31 43 41 4D 20 34 20 20 20 20 20 20 20 20 20 20 20"),
                             QHostAddress::LocalHost, f.listener.Port());
        QTRY_COMPARE(f.station.TallyOf(4), Tally::Program);
    }

    // Garbage, a cut packet and a flood of them: no tally changes, the operator is told once,
    // and the next good packet is read.
    void malformed_packets_change_nothing() {
        Listening f(TallySettings::Protocol::Tsl5Udp);
        QVERIFY(f.listening);
        QUdpSocket sender;
        const QByteArray good = Wire("0F 00 00 00 00 00 01 00 C1 00 05 00 43 41 4D 20 31");
        for (int i = 0; i < 200; ++i) {
            sender.writeDatagram(good.left(i % good.size()), QHostAddress::LocalHost,
                                 f.listener.Port());
        }
        sender.writeDatagram(QByteArray(5000, '\xFE'), QHostAddress::LocalHost, f.listener.Port());
        QTRY_COMPARE(f.listener.Refused(), 201);
        QCOMPARE(f.station.TallyOf(1), Tally::None);
        QCOMPARE(f.recorded.messages_log.events.filter(QStringLiteral("Tally:")).size(), 1);
        QVERIFY(f.station.Ledger().Moving().empty());
        sender.writeDatagram(good, QHostAddress::LocalHost, f.listener.Port());
        QTRY_COMPARE(f.station.TallyOf(1), Tally::Program);
    }

    void a_taken_port_is_told() {
        QUdpSocket holder;
        QVERIFY(holder.bind(QHostAddress::LocalHost, 0));
        RecordedStation recorded;
        TallyListener listener(recorded.station);
        TallySettings tally;
        tally.protocol = TallySettings::Protocol::Tsl5Udp;
        tally.port = holder.localPort();
        QVERIFY(!listener.Listen(tally, QHostAddress::LocalHost));
        QCOMPARE(recorded.messages_log.events.size(), 1);
        QVERIFY2(
            recorded.messages_log.events[0].startsWith(
                QStringLiteral("warning: Tally: cannot listen on UDP port %1").arg(tally.port)),
            qPrintable(recorded.messages_log.events[0]));
    }
};

QTEST_GUILESS_MAIN(TestTallyListener)
#include "test_tally_listener.moc"
