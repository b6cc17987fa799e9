// The keypad's owner and an ONVIF camera row, against the virtual ONVIF camera over real HTTP on
// loopback: what the wire tap tells of each exchange (and what it masks), a stop the camera
// could not take sent again until it is, the commands the camera lacks refused with the reason,
// presets by number, where the camera points, and a camera behind https with a self-signed
// certificate, taken only with its pin.
#include <QRegularExpression>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "onvif/virtual_onvif_camera.h"
#include "settings/credentials_file.h"
#include "station.h"
#include "support/recorded_station.h"
#include "support/self_signed_certificate.h"

namespace {

constexpr int kWaitMs = 5000;

// Camera 1 of the keypad is an ONVIF camera at the URL, its password in a credentials file.
struct OnvifDesk {
    explicit OnvifDesk(const QUrl& url, const QString& password = kCredentials.password,
                       bool poll = false, const QString& pin = {}) {
        Settings settings = DefaultSettings();
        settings.FlagCom = 0;
        settings.FlagLan = 0;
        CameraRow row = *OnvifRowOfUrl(url.toString());
        row.user = kCredentials.user;
        row.poll = poll;
        row.pin = pin;
        settings.CameraRows[1] = row;
        credentials.Keep(1, password);
        station.UseSettings(settings);
        station.UseCredentials(&credentials);
        station.PaceCameraAnswers();
        station.SelectDevice(1);
        station.WatchWire([this](const WireEvent& event) {
            if (event.exchange) {
                exchanges.push_back(*event.exchange);
            }
        });
    }

    QStringList Summaries() const {
        QStringList summaries;
        for (const WireExchange& exchange : exchanges) {
            // The time each took varies: "… → 200 OK" is what the test reads.
            summaries << exchange.Summary().section(QLatin1Char(' '), 0, -3);
        }
        return summaries;
    }
    const QStringList& Messages() const { return recorded.messages_log.events; }

    QTemporaryDir folder;
    CredentialsFile credentials{folder.path()};
    RecordedStation recorded;
    Station& station = recorded.station;
    std::vector<WireExchange> exchanges;
};

// The camera behind TLS, as a camera that serves https does: each connection decrypted with the
// certificate and passed on to the camera's own HTTP port, both ways.
class TlsFront final : public QTcpServer {
public:
    TlsFront(quint16 camera_port, QSslCertificate certificate, QSslKey key)
        : m_camera_port(camera_port), m_certificate(std::move(certificate)), m_key(std::move(key)) {
        listen(QHostAddress::LocalHost, 0);
    }
    QUrl Url() const {
        return QUrl(QStringLiteral("https://127.0.0.1:%1/onvif/device_service").arg(serverPort()));
    }

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* outside = new QSslSocket(this);
        auto* inside = new QTcpSocket(outside);
        outside->setSocketDescriptor(descriptor);
        outside->setLocalCertificate(m_certificate);
        outside->setPrivateKey(m_key);
        connect(outside, &QSslSocket::readyRead, inside,
                [outside, inside] { inside->write(outside->readAll()); });
        connect(inside, &QTcpSocket::readyRead, outside,
                [outside, inside] { outside->write(inside->readAll()); });
        connect(outside, &QSslSocket::disconnected, outside, &QObject::deleteLater);
        connect(inside, &QTcpSocket::disconnected, outside, &QSslSocket::disconnectFromHost);
        inside->connectToHost(QHostAddress::LocalHost, m_camera_port);
        outside->startServerEncryption();
    }

private:
    quint16 m_camera_port;
    QSslCertificate m_certificate;
    QSslKey m_key;
};

}  // namespace

class TestOnvifWithKeypad : public QObject {
    Q_OBJECT

private slots:
    // A held key is one ContinuousMove renewed while held and a Stop on release, each an
    // exchange with its operation, the camera's answer and its time; the XML kept has the
    // token's digest and nonce masked and never the password.
    void exchanges_on_the_wire_tap() {
        VirtualOnvifCamera camera;
        OnvifDesk desk(camera.Url());
        desk.station.keypad.keypad_speed = 50;
        desk.station.Move(Motion::Right);
        QTRY_COMPARE_WITH_TIMEOUT(camera.Moving(), QStringLiteral("right"), kWaitMs);
        QTest::qWait(1200);  // two renewals
        desk.station.Stop();
        QTRY_VERIFY_WITH_TIMEOUT(!desk.station.Ledger().IsMoving(1), kWaitMs);
        QCOMPARE(camera.Moving(), QStringLiteral("none"));

        const QStringList summaries = desk.Summaries();
        QCOMPARE(summaries.first(), QStringLiteral("GetSystemDateAndTime → 200 OK"));
        QVERIFY(summaries.count(QStringLiteral("ContinuousMove pan 0.50 tilt 0.00 → 200 OK")) >= 3);
        QCOMPARE(summaries.last(), QStringLiteral("Stop → 200 OK"));
        const QRegularExpression masked(
            QStringLiteral("<wsse:Password [^>]*>\\*\\*\\*\\*</wsse:Password>.*"
                           "<wsse:Nonce [^>]*>\\*\\*\\*\\*</wsse:Nonce>"));
        for (const WireExchange& exchange : desk.exchanges) {
            const QString xml = QString::fromUtf8(exchange.request_xml);
            QVERIFY(!xml.contains(kCredentials.password));
            if (exchange.request.startsWith(QLatin1String("ContinuousMove"))) {
                QVERIFY2(masked.match(xml).hasMatch(), qPrintable(xml));
            }
        }
    }

    // The secret store answers after the keypad has started: passwords known only then reach
    // the sessions, and the move already on its way (its session still connecting) goes on.
    void passwords_known_later_leave_a_move_on_its_way() {
        VirtualOnvifCamera camera;
        OnvifDesk desk(camera.Url());
        desk.station.Move(Motion::Right);
        desk.station.UseCredentials(&desk.credentials);
        QTRY_COMPARE_WITH_TIMEOUT(camera.Moving(), QStringLiteral("right"), kWaitMs);
        desk.station.Stop();
        QTRY_COMPARE_WITH_TIMEOUT(camera.Moving(), QStringLiteral("none"), kWaitMs);
    }

    // A camera that refuses the login: each exchange says the camera's fault, nothing moves, and
    // the operator is told why the command was not carried out.
    void refused_login_is_shown_with_the_cameras_fault() {
        VirtualOnvifCamera camera;
        OnvifDesk desk(camera.Url(), QStringLiteral("wrong"));
        desk.station.Move(Motion::Left);
        QTRY_VERIFY_WITH_TIMEOUT(!desk.Messages().isEmpty(), kWaitMs);
        QVERIFY2(desk.Messages().first().startsWith(
                     QLatin1String("warning: Camera 1 (refused: SOAP fault ter:NotAuthorized")),
                 qPrintable(desk.Messages().join('\n')));
        QVERIFY(desk.Summaries().contains(
            QStringLiteral("GetServices → SOAP fault ter:NotAuthorized")));
        QCOMPARE(camera.Moving(), QStringLiteral("none"));
    }

    // The camera went away with the stop: the stop is owed, goes again with the station's
    // backoff, and is taken by the camera once it is back on its port.
    void owed_stop_goes_again_until_the_camera_takes_it() {
        auto camera = std::make_unique<VirtualOnvifCamera>();
        const quint16 port = camera->server.Port();
        OnvifDesk desk(camera->Url());
        desk.station.Move(Motion::Right);
        QTRY_COMPARE_WITH_TIMEOUT(camera->Moving(), QStringLiteral("right"), kWaitMs);
        camera.reset();
        desk.station.Stop();
        QTRY_VERIFY_WITH_TIMEOUT(!desk.station.Ledger().Moving().empty() &&
                                     desk.station.Ledger().Moving().front().stop_owed,
                                 kWaitMs);
        // The link says it once, not once a retry.
        const QStringList told{
            QStringLiteral("window error: Cannot connect to a camera: check "
                           "its power, its network cable and its port")};
        QTRY_COMPARE_WITH_TIMEOUT(desk.Messages(), told, kWaitMs);
        QTest::qWait(600);  // a few retries on a closed port
        QCOMPARE(desk.Messages(), told);
        CameraBus bus{{OnvifCamera::kAddress}, SteadyClockFromNow()};
        OnvifCamera back(bus, {});
        OnvifCameraServer server(back, VirtualOnvifCamera::Options({}, kCredentials));
        QCOMPARE(server.Listen(QHostAddress(QHostAddress::LocalHost), port), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!desk.station.Ledger().IsMoving(1), kWaitMs);
        const QStringList summaries = desk.Summaries();
        QVERIFY2(summaries.filter(QStringLiteral("Stop → ")).size() >= 3,
                 qPrintable(summaries.join('\n')));
        QCOMPARE(summaries.last(), QStringLiteral("Stop → 200 OK"));
    }

    // Commands ONVIF has no form for are refused at once; what this camera lacks is refused with
    // its reason once the keypad knows it; the others reach the camera.
    void commands_the_camera_lacks_are_refused_with_the_reason() {
        VirtualOnvifCamera camera;
        OnvifDesk desk(camera.Url());
        Station& station = desk.station;
        QVERIFY(!station.CameraHasCommand(1, MenuCommand{}));
        station.SendTo(1, MenuCommand{});
        QCOMPARE(desk.Messages(),
                 QStringList{QStringLiteral("warning: Camera 1 (ONVIF, menu) has no such "
                                            "command: nothing was sent")});
        // The camera lists two auxiliaries (a wiper and an IR lamp): AUX 2 reaches it.
        station.SendTo(1, AuxCommand{true, 2});
        QTRY_VERIFY_WITH_TIMEOUT(
            desk.Summaries().contains(QStringLiteral("SendAuxiliaryCommand tt:IRLamp|On → 200 OK")),
            kWaitMs);
        QVERIFY(station.CameraHasCommand(1, AuxCommand{true, 2}));
        QVERIFY(!station.CameraHasCommand(1, AuxCommand{true, 3}));
        station.SendTo(1, AuxCommand{true, 3});
        QCOMPARE(desk.Messages().last(),
                 QStringLiteral("warning: Camera 1 (ONVIF, the camera lists 2 AUX command(s), not "
                                "AUX 3) has no such command: nothing was sent"));
        // A preset the camera never stored has no token: refused by the session.
        station.SendTo(1, PresetCommand{PresetCommand::Action::Recall, 9});
        QTRY_COMPARE_WITH_TIMEOUT(desk.Messages().last(),
                                  QStringLiteral("warning: Camera 1 (refused: the camera has no "
                                                 "preset 9) did not carry out the command"),
                                  kWaitMs);
    }

    // A camera behind https with a self-signed certificate: refused without a pin, the operator
    // told and the certificate's fingerprint (as openssl prints it) in the refusal; driven once
    // its row pins it.
    void https_camera_is_taken_only_with_its_pin() {
        QVERIFY(QSslSocket::supportsSsl());
        const SelfSignedCertificate made;
        QVERIFY(made.Made());
        const QString& fingerprint = made.fingerprint;
        VirtualOnvifCamera camera;
        TlsFront front(camera.server.Port(), made.certificate, made.key);

        {
            OnvifDesk desk(front.Url());
            desk.station.Move(Motion::Right);
            QTRY_VERIFY_WITH_TIMEOUT(!desk.exchanges.empty(), kWaitMs);
            QCOMPARE(desk.Summaries().first(),
                     QStringLiteral("GetSystemDateAndTime → the camera's certificate %1 is not "
                                    "trusted; pin it to accept it")
                         .arg(fingerprint));
            QCOMPARE(desk.Messages(), QStringList{QStringLiteral(
                                          "window error: Cannot connect to a camera: check its "
                                          "power, its network cable and its port")});
            QCOMPARE(camera.Moving(), QStringLiteral("none"));
        }
        OnvifDesk pinned(front.Url(), kCredentials.password, false, fingerprint);
        pinned.station.Move(Motion::Right);
        QTRY_COMPARE_WITH_TIMEOUT(camera.Moving(), QStringLiteral("right"), kWaitMs);
        pinned.station.Stop();
        QTRY_VERIFY_WITH_TIMEOUT(!pinned.station.Ledger().IsMoving(1), kWaitMs);
        QCOMPARE(camera.Moving(), QStringLiteral("none"));
        QCOMPARE(pinned.Messages(), QStringList{});
    }

    // Preset numbers map to the camera's tokens: stored by number, recalled by number; the
    // position the camera tells (GetStatus) is what the keypad shows, in degrees from its spaces.
    void presets_and_position() {
        VirtualOnvifCamera camera;
        OnvifDesk desk(camera.Url(), kCredentials.password, true);
        Station& station = desk.station;
        station.Move(Motion::Right);
        QTest::qWait(400);
        station.Stop();
        station.SendTo(1, PresetCommand{PresetCommand::Action::Store, 3});
        QTRY_VERIFY_WITH_TIMEOUT(
            desk.Summaries().contains(QStringLiteral("SetPreset name 3 → 200 OK")), kWaitMs);
        const double stored_pan = camera.Model().Pose().pan;
        station.Move(Motion::Left);
        QTest::qWait(400);
        station.Stop();
        QTRY_VERIFY_WITH_TIMEOUT(!station.Ledger().IsMoving(1), kWaitMs);
        QVERIFY(qAbs(camera.Model().Pose().pan - stored_pan) > 1.0);
        station.SendTo(1, PresetCommand{PresetCommand::Action::Recall, 3});
        QCOMPARE(station.CurrentPosition().preset, std::optional<int>(3));
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(camera.Model().Pose().pan - stored_pan) < 0.5, kWaitMs);
        // Polled: the camera's position in degrees, as its node's spherical space says.
        QTRY_VERIFY_WITH_TIMEOUT(station.CurrentPosition().position.pan.has_value(), kWaitMs);
        QVERIFY(!station.CurrentPosition().position.pan_tilt_as_share);
        QTRY_VERIFY_WITH_TIMEOUT(
            qAbs(*station.CurrentPosition().position.pan - camera.Model().Pose().pan) < 1.0,
            kWaitMs);
    }
};

QTEST_GUILESS_MAIN(TestOnvifWithKeypad)
#include "test_onvif_with_keypad.moc"
