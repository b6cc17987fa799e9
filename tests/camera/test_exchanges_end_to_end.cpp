// Every kind of camera the keypad drives, behaving or misbehaving as real ones do, against every
// way of letting go: the keypad's owner drives virtual cameras over a real pseudo-terminal, real
// UDP, real TCP and real HTTP (ONVIF) on loopback. Each case ends with the camera still within a
// second of the let-go (of the link's return, when it was cut), and nothing starts on it after it
// stood still: no motion older than the stop is ever carried out.
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "onvif/onvif_camera_options.h"
#include "onvif/virtual_onvif_camera.h"
#include "settings/credentials_file.h"
#include "station.h"
#include "support/loopback_udp.h"
#include "support/recorded_station.h"
#include "virtual_cameras.h"

using namespace std::chrono_literals;

namespace {

constexpr int kWaitMs = 5000;

quint16 FreeTcpPort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : quint16{0};
}

// How the camera is reached, and how it misbehaves.
struct Kind {
    Protocol protocol = Protocol::PelcoD;
    TransportKind transport = TransportKind::Serial;
    QStringList misbehaviour;
};

enum class LetGo { Release, Tap, CameraChange, ProtocolChange, LinkCutAndMended };

bool Answers(const Kind& kind) {
    return kind.protocol == Protocol::Visca || kind.protocol == Protocol::ViscaOverIp ||
           kind.protocol == Protocol::Onvif;
}

// Each camera of its own (over IP, or an ONVIF device), rather than an address on a bus.
bool OwnCameras(const Kind& kind) {
    return kind.protocol == Protocol::ViscaOverIp || kind.protocol == Protocol::Onvif;
}

// The virtual ONVIF camera's quirks, as talvero-camera takes them ("clock-off 3600").
OnvifQuirks QuirksOf(const QStringList& misbehaviour) {
    QStringList arguments{QStringLiteral("--protocol"), QStringLiteral("onvif"),
                          QStringLiteral("--http-listen"), QStringLiteral("8000")};
    for (const QString& quirk : misbehaviour) {
        arguments << QStringLiteral("--quirk") << quirk.split(QLatin1Char(' '));
    }
    return ParseOnvifCameraOptions(arguments).quirks;
}

// The camera operations that act on the model.
bool Acts(const QString& operation) {
    return operation == QLatin1String("ContinuousMove") || operation == QLatin1String("Stop") ||
           operation == QLatin1String("Move");
}

// Cameras 1 and 2 of the keypad on their line. Over IP each camera is one of its own, at a port
// of its own; on a line or behind one endpoint they are addresses 1 and 2 of one bus.
struct Desk {
    explicit Desk(const Kind& kind) : kind(kind) {
        Settings settings = DefaultSettings();
        settings.FlagCom = 0;
        settings.FlagLan = 0;
        settings.BaudRate = 9600;
        settings.Protocol = kind.protocol == Protocol::PelcoP ? 1 : 0;
        const int buses = OwnCameras(kind) ? 2 : 1;
        for (int bus = 0; bus < buses && kind.protocol == Protocol::Onvif; ++bus) {
            onvif[bus] = std::make_unique<VirtualOnvifCamera>(QuirksOf(kind.misbehaviour));
            QObject::connect(&onvif[bus]->camera, &OnvifCamera::Answered,
                             [this, bus](const QString& operation) {
                                 if (Acts(operation)) {
                                     Applied(bus + 1, operation);
                                 }
                             });
            const int camera = bus + 1;
            CameraRow row = *OnvifRowOfUrl(onvif[bus]->Url().toString());
            row.user = kCredentials.user;
            row.poll = false;
            settings.CameraRows[camera] = row;
            credentials.Keep(camera, kCredentials.password);
        }
        for (int bus = 0; bus < buses && kind.protocol != Protocol::Onvif; ++bus) {
            CameraOptions options;
            options.addresses = QStringLiteral("1-7");
            options.protocol.protocols =
                Answers(kind) ? Protocols::Only(kind.protocol) : Protocols::Both();
            for (const QString& name : kind.misbehaviour) {
                AddMisbehaviour(options.misbehaviour, name);
            }
            ports[bus] = kind.transport == TransportKind::Tcp ? FreeTcpPort() : FreeUdpPort();
            if (kind.transport == TransportKind::Udp) {
                options.line = CameraOptions::Line::Udp;
                options.udp_address = QHostAddress::LocalHost;
                options.udp_port = ports[bus];
            } else if (kind.transport == TransportKind::Tcp) {
                options.line = CameraOptions::Line::Tcp;
                options.tcp_address = QHostAddress::LocalHost;
                options.tcp_port = ports[bus];
            }
            cameras[bus] = std::make_unique<VirtualCameras>(options);
            QObject::connect(&cameras[bus]->Bus(), &CameraBus::FrameApplied,
                             [this, bus](int address, const WireFrame& frame) {
                                 Applied(OwnCameras(this->kind) ? bus + 1 : address,
                                         QString::fromLatin1(
                                             QByteArray(reinterpret_cast<const char*>(frame.data()),
                                                        qsizetype(frame.size()))
                                                 .toHex(' ')));
                             });
        }
        if (kind.transport == TransportKind::Serial) {
            settings.FlagCom = 1;
            settings.ComDevice = cameras[0]->Line().DevicePath();
        }
        if (Answers(kind) && kind.protocol != Protocol::Onvif) {
            for (const int camera : {1, 2}) {
                CameraRow row(kind.protocol, kind.transport, {}, camera);
                if (kind.transport != TransportKind::Serial) {
                    const quint16 port = ports[buses == 2 ? camera - 1 : 0];
                    row.endpoint = {QStringLiteral("127.0.0.1"), port, {}};
                    row.address = kind.protocol == Protocol::ViscaOverIp ? 0 : camera;
                }
                row.poll = false;
                settings.CameraRows[camera] = row;
            }
        } else if (kind.transport == TransportKind::Udp) {
            settings.FlagLan = 1;
            settings.IPPort = ports[0];
            settings.IPAddress.fill(InetAddr(QStringLiteral("127.0.0.1")));
            settings.StringNum.fill(QString());
            settings.StringNum[0] = QStringLiteral("1-64");
        }
        station.UseSettings(settings);
        station.UseCredentials(&credentials);
        station.PaceCameraAnswers();
        // As the keypad: a VISCA chain answers on the serial line, which the window's hand-over
        // reads.
        station.AttachWindow({});
        station.OpenLinks();
        station.SelectDevice(1);
    }

    bool Ready() const {
        for (const auto& bus : cameras) {
            if (bus && !bus->Error().isEmpty()) {
                return false;
            }
        }
        return kind.transport != TransportKind::Serial || station.SerialIsOpen();
    }
    // Camera 1 or 2 of the keypad as its bus holds it.
    const CameraModel& Camera(int number) {
        if (kind.protocol == Protocol::Onvif) {
            return onvif[number - 1]->Model();
        }
        CameraBus& bus = BusOf(number);
        bus.Tick();
        return *bus.Camera(OwnCameras(kind) ? 1 : number);
    }
    bool Still(int number) { return Camera(number).Moving() == QLatin1String("none"); }
    CameraBus& BusOf(int number) { return cameras[OwnCameras(kind) ? number - 1 : 0]->Bus(); }

    // Each motion a camera carried out (a frame, or an ONVIF operation), once it had stood still
    // after the let-go, is a fault.
    void Applied(int number, const QString& what) {
        if (number != 1) {
            return;
        }
        ++applied;
        if (watching && Camera(1).Moving() != QLatin1String("none")) {
            started_after_still << what;
        }
    }

    Kind kind;
    std::array<quint16, 2> ports{};
    std::array<std::unique_ptr<VirtualCameras>, 2> cameras;
    std::array<std::unique_ptr<VirtualOnvifCamera>, 2> onvif;
    QTemporaryDir folder;
    CredentialsFile credentials{folder.path()};
    RecordedStation recorded;
    Station& station = recorded.station;
    bool watching = false;
    int applied = 0;
    QStringList started_after_still;
};

// What the settings become for a protocol change: camera 1's route moves to another protocol
// (Pelco-P for Pelco-D and the other way; a Pelco-D row elsewhere for a VISCA camera).
Settings ChangedProtocol(Settings settings, const Kind& kind) {
    if (!Answers(kind)) {
        settings.Protocol = settings.Protocol == 1 ? 0 : 1;
        return settings;
    }
    settings.CameraRows[1] = {
        Protocol::PelcoD, TransportKind::Udp, {QStringLiteral("127.0.0.1"), FreeUdpPort(), {}}};
    return settings;
}

}  // namespace

Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(LetGo)

class TestExchangesEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void every_camera_ends_still_whatever_the_let_go_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<LetGo>("let_go");
        const std::vector<std::pair<const char*, Kind>> plain = {
            {"Pelco-D serial", {Protocol::PelcoD, TransportKind::Serial, {}}},
            {"Pelco-P serial", {Protocol::PelcoP, TransportKind::Serial, {}}},
            {"Pelco-D UDP", {Protocol::PelcoD, TransportKind::Udp, {}}},
            {"Pelco-P UDP", {Protocol::PelcoP, TransportKind::Udp, {}}},
            {"VISCA serial", {Protocol::Visca, TransportKind::Serial, {}}},
            {"VISCA UDP", {Protocol::Visca, TransportKind::Udp, {}}},
            {"VISCA TCP", {Protocol::Visca, TransportKind::Tcp, {}}},
            {"VISCA over IP", {Protocol::ViscaOverIp, TransportKind::Udp, {}}},
        };
        const std::vector<std::pair<const char*, LetGo>> let_goes = {
            {"release", LetGo::Release},
            {"tap", LetGo::Tap},
            {"camera change", LetGo::CameraChange},
            {"protocol change", LetGo::ProtocolChange},
        };
        for (const auto& [kind_name, kind] : plain) {
            for (const auto& [let_go_name, let_go] : let_goes) {
                QTest::addRow("%s, %s", kind_name, let_go_name) << kind << let_go;
            }
            if (Answers(kind) && kind.transport != TransportKind::Serial) {
                QTest::addRow("%s, link cut and mended", kind_name)
                    << kind << LetGo::LinkCutAndMended;
            }
        }
        for (const char* misbehaviour :
             {"late", "wrong-sequence", "other-port", "buffer-full-on-stop",
              "not-executable-on-stop", "sequence-error", "silent"}) {
            const Kind kind{Protocol::ViscaOverIp, TransportKind::Udp, {misbehaviour}};
            for (const auto& [let_go_name, let_go] :
                 {std::pair{"release", LetGo::Release}, std::pair{"tap", LetGo::Tap},
                  std::pair{"camera change", LetGo::CameraChange}}) {
                QTest::addRow("VISCA over IP %s, %s", misbehaviour, let_go_name) << kind << let_go;
            }
        }
        // Raw VISCA on a stream misbehaves the same ways where it can.
        for (const char* misbehaviour : {"late", "buffer-full-on-stop"}) {
            const Kind kind{Protocol::Visca, TransportKind::Tcp, {misbehaviour}};
            QTest::addRow("VISCA TCP %s, release", misbehaviour) << kind << LetGo::Release;
        }
        // ONVIF over HTTP, and each way its cameras misbehave; a camera without a working Stop is
        // stopped by a move at no speed whatever the let-go.
        for (const auto& [let_go_name, let_go] : let_goes) {
            QTest::addRow("ONVIF, %s", let_go_name)
                << Kind{Protocol::Onvif, TransportKind::Http, {}} << let_go;
            QTest::addRow("ONVIF no-stop, %s", let_go_name)
                << Kind{Protocol::Onvif, TransportKind::Http, {"no-stop"}} << let_go;
        }
        for (const char* quirk : {"ignores-timeout", "rejects-timeout", "whole-seconds-only",
                                  "no-combined-move", "digest-only", "wsse-only", "clock-off 3600",
                                  "local-time-as-utc", "wrong-xaddr", "slow-status"}) {
            QTest::addRow("ONVIF %s, release", quirk)
                << Kind{Protocol::Onvif, TransportKind::Http, {quirk}} << LetGo::Release;
        }
    }

    void every_camera_ends_still_whatever_the_let_go() {
        QFETCH(Kind, kind);
        QFETCH(LetGo, let_go);
        Desk desk(kind);
        QVERIFY(desk.Ready());
        Station& station = desk.station;

        int applied_at_let_go = 0;
        if (let_go == LetGo::Tap) {
            station.Tap(Motion::Left);
        } else {
            station.Move(Motion::Left);
            QVERIFY(QTest::qWaitFor([&] { return !desk.Still(1); }, kWaitMs));
            QTest::qWait(100);
        }
        switch (let_go) {
            case LetGo::Release:
                station.Stop();
                break;
            case LetGo::Tap:
                break;
            case LetGo::CameraChange:
                station.SelectDevice(2);
                break;
            case LetGo::ProtocolChange:
                station.UseSettings(ChangedProtocol(station.settings, kind));
                break;
            case LetGo::LinkCutAndMended:
                desk.cameras[0]->Line().SetReachable(false);
                station.Stop();
                // Longer than an answer's time: the stop is unanswered, and goes again.
                QTest::qWait(1200);
                desk.cameras[0]->Line().SetReachable(true);
                break;
        }
        if (let_go != LetGo::Tap) {
            applied_at_let_go = desk.applied;
        }
        // Still once it has heard something since the let-go (a tap: its motion and its stop).
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return desk.applied > applied_at_let_go + (let_go == LetGo::Tap ? 1 : 0) &&
                                desk.Still(1);
                     },
                     1000),
                 qPrintable(desk.Camera(1).Moving()));
        // Still it stays: no motion sent before the let-go, queued, retried or answered late,
        // starts it again (a late camera's answers come 1.5 s after the message).
        desk.watching = true;
        QTest::qWait(kind.misbehaviour.contains(QStringLiteral("late")) ? 1800
                     : kind.misbehaviour.isEmpty()                      ? 300
                                                                        : 600);
        QVERIFY(desk.Still(1));
        QCOMPARE(desk.started_after_still, QStringList{});
        // The ledger knows it still once the camera took the stop (a silent camera never says).
        if (!kind.misbehaviour.contains(QStringLiteral("silent"))) {
            QTRY_VERIFY_WITH_TIMEOUT(!station.Ledger().IsMoving(1), kWaitMs);
        }
        station.StopEveryCamera();
    }
};

QTEST_GUILESS_MAIN(TestExchangesEndToEnd)
#include "test_exchanges_end_to_end.moc"
