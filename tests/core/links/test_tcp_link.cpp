// The stream link over real TCP on loopback: a frame offered before the connection is up goes
// once it is; what the camera sends back is cut into VISCA messages however it arrives; a
// connection the camera closes is made again by the next frame; a refused connection is told of
// once, and its frames are not taken (or handed back as unsent) until the camera listens again,
// when its coming back is told too.
// Bytes from Sony's EVI-D70 command list: pan-tilt drive stop 81 01 06 01 01 01 03 03 FF, zoom
// stop 81 01 04 07 00 FF; replies ACK 90 41 FF and completion 90 51 FF.
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "links/tcp_link.h"
#include "station.h"
#include "support/outgoing.h"
#include "support/recorded_station.h"
#include "wire/frame_description.h"

namespace {

constexpr int kWaitMs = 5000;

WireFrame Visca(const char* hex) {
    const QByteArray bytes = QByteArray::fromHex(hex);
    return *WireFrame::FromBytes(Protocol::Visca,
                                 std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                           static_cast<std::size_t>(bytes.size())));
}

// The link's messages to a port on loopback, and everything it reports.
struct Fixture {
    explicit Fixture(quint16 port) : camera{QStringLiteral("127.0.0.1"), port, {}} {
        link.ReportErrorsTo([this](const LinkError& error) { errors << error; });
        link.ReportHeardTo([this](TransportKind, const Endpoint& from,
                                  std::span<const std::uint8_t> bytes) {
            answers
                << QStringLiteral("%1:%2 %3").arg(from.host).arg(from.port).arg(FrameToHex(bytes));
        });
        link.ReportDeliveriesTo(
            [this](const OutgoingMessage& message, const Transport::Delivery& delivery) {
                if (delivery.fate != Transport::Delivery::Fate::Written) {
                    unsent << FrameToHex(*message.Frame());
                }
            });
        link.ReportConnectionsTo([this](const Endpoint&, TcpLink::Connection connection) {
            connections << (connection == TcpLink::Connection::Made        ? "made"
                            : connection == TcpLink::Connection::MadeAgain ? "made again"
                                                                           : "lost");
        });
    }
    bool Connected() const { return link.IsConnected(camera); }
    // Whether the link took the frame (sent or waiting for the connection).
    bool Send(const WireFrame& frame) {
        return link.Send(MessageOf(frame, 3, MessageKind::Other, camera)).taken !=
               Transport::Taken::Refused;
    }

    Endpoint camera;
    TcpLink link;
    QList<LinkError> errors;
    QStringList answers;
    QStringList unsent;
    QStringList connections;
};

// A camera's end. It waits with the loop running: the link connects and writes from it.
struct Camera {
    Camera() { QVERIFY(server.listen(QHostAddress::LocalHost)); }
    explicit Camera(quint16 port) { QVERIFY(server.listen(QHostAddress::LocalHost, port)); }
    QTcpSocket* Next() {
        if (!QTest::qWaitFor([this] { return server.hasPendingConnections(); }, kWaitMs)) {
            return nullptr;
        }
        return server.nextPendingConnection();
    }
    static QByteArray ReadAtLeast(QTcpSocket* socket, qsizetype size) {
        QByteArray read;
        // A short read is what the caller's comparison shows.
        static_cast<void>(QTest::qWaitFor(
            [&] {
                read += socket->readAll();
                return read.size() >= size;
            },
            kWaitMs));
        return read;
    }
    QTcpServer server;
};

}  // namespace

class TestTcpLink : public QObject {
    Q_OBJECT

private slots:
    void frames_go_once_connected_and_answers_come_back_as_messages() {
        Camera camera;
        Fixture f(camera.server.serverPort());
        QCOMPARE(f.link.NameFor(f.camera),
                 QStringLiteral("tcp 127.0.0.1:%1").arg(camera.server.serverPort()));
        // Offered before the connection is up: both wait, and go in order.
        QVERIFY(f.Send(Visca("8101060101010303ff")));
        QVERIFY(f.Send(Visca("8101040700ff")));
        QTcpSocket* const connection = camera.Next();
        QVERIFY(connection);
        QCOMPARE(Camera::ReadAtLeast(connection, 15),
                 QByteArray::fromHex("8101060101010303ff8101040700ff"));
        QTRY_VERIFY_WITH_TIMEOUT(f.Connected(), kWaitMs);
        QCOMPARE(f.connections, QStringList{"made"});
        // Connected: a frame goes at once.
        QVERIFY(f.Send(Visca("8101040700ff")));
        QCOMPARE(Camera::ReadAtLeast(connection, 6), QByteArray::fromHex("8101040700ff"));

        // Answers cut anywhere, with a stray byte before them, come out whole.
        connection->write(QByteArray::fromHex("0090"));
        connection->write(QByteArray::fromHex("41ff9051"));
        connection->flush();
        QTest::qWait(50);
        connection->write(QByteArray::fromHex("ff"));
        connection->flush();
        const QString from = QStringLiteral("127.0.0.1:%1 ").arg(camera.server.serverPort());
        QTRY_COMPARE_WITH_TIMEOUT(f.answers.size(), 2, kWaitMs);
        QCOMPARE(f.answers, (QStringList{from + "90 41 FF", from + "90 51 FF"}));
        QCOMPARE(f.errors.size(), 0);
        QCOMPARE(f.unsent, QStringList{});
    }

    // The camera closes the connection; the next frame makes a new one and goes on it, and no
    // error is told: a closed connection is not an outage.
    void a_dropped_connection_is_made_again_by_the_next_frame() {
        Camera camera;
        Fixture f(camera.server.serverPort());
        QVERIFY(f.Send(Visca("8101040700ff")));
        QTcpSocket* first = camera.Next();
        QVERIFY(first);
        QCOMPARE(Camera::ReadAtLeast(first, 6), QByteArray::fromHex("8101040700ff"));
        QTRY_VERIFY_WITH_TIMEOUT(f.Connected(), kWaitMs);
        first->close();
        QTRY_VERIFY_WITH_TIMEOUT(!f.Connected(), kWaitMs);

        QVERIFY(f.Send(Visca("8101060101010303ff")));
        QTcpSocket* second = camera.Next();
        QVERIFY(second);
        QCOMPARE(Camera::ReadAtLeast(second, 9), QByteArray::fromHex("8101060101010303ff"));
        QTRY_COMPARE_WITH_TIMEOUT(f.connections, (QStringList{"made", "made"}), kWaitMs);
        QCOMPARE(f.errors.size(), 0);
    }

    // Nobody listens: told once with the system's reason, however many frames are offered, and
    // no frame counts as gone. Once the camera listens, a frame brings the connection back.
    void a_refused_connection_is_told_once_and_its_frames_are_not_taken() {
        quint16 port = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        }
        Fixture f(port);
        const bool first_taken = f.Send(Visca("8101060101010303ff"));
        QTRY_COMPARE_WITH_TIMEOUT(f.errors.size(), 1, kWaitMs);
        QCOMPARE(f.errors.front().kind, LinkError::Kind::ConnectFailed);
        QVERIFY2(f.errors.front().reason.startsWith(QStringLiteral("tcp 127.0.0.1:%1: ").arg(port)),
                 qPrintable(f.errors.front().reason));
        QVERIFY(f.errors.front().reason.size() >
                QStringLiteral("tcp 127.0.0.1:%1: ").arg(port).size());
        // A frame the link took while connecting is handed back when the connection failed.
        QTRY_COMPARE_WITH_TIMEOUT(f.unsent.size(), first_taken ? 1 : 0, kWaitMs);
        for (int press = 0; press < 3; ++press) {
            QVERIFY(!f.Send(Visca("8101060101010303ff")));
            QTest::qWait(20);
        }
        QCOMPARE(f.errors.size(), 1);
        QCOMPARE(f.connections, QStringList{"lost"});

        Camera camera(port);
        // The frame that finds the link down is not taken, but tries the connection again.
        QVERIFY(!f.Send(Visca("8101040700ff")));
        QTRY_COMPARE_WITH_TIMEOUT(f.connections, (QStringList{"lost", "made again"}), kWaitMs);
        QVERIFY(f.Send(Visca("8101060101010303ff")));
        QTcpSocket* const connection = camera.Next();
        QVERIFY(connection);
        QCOMPARE(Camera::ReadAtLeast(connection, 9), QByteArray::fromHex("8101060101010303ff"));
        QCOMPARE(f.errors.size(), 1);
    }

    // The keypad's camera 3 is on a TCP connection that drops while it turns: the release's stop
    // cannot go, stays owed (the operator is told once, remote clients hear the link lost), and
    // reaches the camera, ahead of anything else, as soon as the connection is back.
    void a_stop_the_connection_could_not_carry_goes_when_it_is_back() {
        auto camera = std::make_unique<Camera>();
        const quint16 port = camera->server.serverPort();
        RecordedStation recorded;
        Station& station = recorded.station;
        Settings settings = station.settings;
        settings.FlagCom = 0;
        settings.FlagLan = 0;
        settings.CameraRows[3] = {
            Protocol::Visca, TransportKind::Tcp, {QStringLiteral("127.0.0.1"), port, {}}};
        station.UseSettings(settings);
        station.SelectDevice(3);
        QStringList links;
        station.TellChanges([&links](const StationChange& change) {
            if (change.kind == StationChange::Kind::LinkLost) {
                links << QStringLiteral("lost ") + change.link;
            } else if (change.kind == StationChange::Kind::LinkBack) {
                links << QStringLiteral("back ") + change.link;
            }
        });
        const QString link = QStringLiteral("tcp 127.0.0.1:%1").arg(port);

        station.Move(Motion::Left);
        QTcpSocket* connection = camera->Next();
        QVERIFY(connection);
        // Pan-tilt drive left: 83 01 06 01 VV WW 01 03 FF (zoom and focus stops follow).
        const QByteArray left = Camera::ReadAtLeast(connection, 9);
        QCOMPARE(left.left(4), QByteArray::fromHex("83010601"));
        QCOMPARE(left.mid(6, 3), QByteArray::fromHex("0103ff"));
        camera.reset();  // the camera goes away, its port closed
        QTest::qWait(50);

        station.Stop();
        QTRY_VERIFY_WITH_TIMEOUT(
            recorded.messages_log.events.filter(QStringLiteral("Cannot connect")).size() == 1,
            kWaitMs);
        QVERIFY(station.CameraIsMoving());
        QVERIFY(station.Ledger().Moving().front().stop_owed);
        QCOMPARE(links, QStringList{"lost " + link});

        // Back on the same port; the next press finds the stop owed and brings the connection
        // back, and the stop goes first.
        camera = std::make_unique<Camera>(port);
        station.Move(Motion::Right);
        connection = camera->Next();
        QVERIFY(connection);
        // Pan-tilt drive stop, zoom stop, focus stop for camera 3: 83 01 06 01 VV WW 03 03 FF,
        // 83 01 04 07 00 FF, 83 01 04 08 00 FF.
        const QByteArray heard = Camera::ReadAtLeast(connection, 21);
        QCOMPARE(heard.left(4), QByteArray::fromHex("83010601"));
        QCOMPARE(heard.mid(6, 15), QByteArray::fromHex("0303ff8301040700ff8301040800ff"));
        QTRY_VERIFY_WITH_TIMEOUT(!station.CameraIsMoving(), kWaitMs);
        QCOMPARE(recorded.messages_log.events.filter(QStringLiteral("Cannot connect")).size(), 1);
        QCOMPARE(links, (QStringList{"lost " + link, "back " + link}));
    }
};

QTEST_GUILESS_MAIN(TestTcpLink)
#include "test_tcp_link.moc"
