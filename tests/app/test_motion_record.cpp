// The keypad program killed while a camera moves (SIGKILL: a crash, the power gone) leaves the
// camera moving, as nothing can stop a one-way Pelco-D camera from a dead process; its next
// start stops it before anything else, and says so on the wire. The keypad runs as the real
// program, driven through its remote control; the camera is a virtual one on loopback UDP. The
// camera holds the keypad's listening port, so each start opens "Settings connect error (4)",
// which nobody reads here: the stop must not wait for the box.
#include <csignal>

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "settings/settings_store.h"
#include "support/loopback_udp.h"
#include "virtual_cameras.h"

namespace {

constexpr int kWaitMs = 10000;

quint16 FreeTcpPort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : quint16{0};
}

// The keypad program on settings of a folder of its own: every camera at the camera's loopback
// port, the remote control on at its own port.
class KeypadProgram {
public:
    KeypadProgram(const QString& config_home, quint16 camera_port, quint16 remote_port)
        : m_folder(QDir(config_home).filePath(QStringLiteral("Ostrevan"))),
          m_remote_port(remote_port) {
        QDir().mkpath(m_folder);
        const QString path = QDir(m_folder).filePath(QStringLiteral("Talvero.conf"));
        if (!QFile::exists(path)) {
            SettingsStore store(path);
            Settings settings;
            store.WriteDefaultSettings(settings);
            QSettings raw(path, QSettings::IniFormat);
            raw.setValue("Settings/IPPort", camera_port);
            for (const char* name : {"IPAddress", "IPAddress2", "IPAddress3", "IPAddress4",
                                     "IPAddress5", "IPAddress6", "IPAddress7", "IPAddress8"}) {
                raw.setValue(QStringLiteral("Settings/") + QLatin1String(name), "127.0.0.1");
            }
            raw.setValue("RemoteControl/Enabled", "true");
            raw.setValue("RemoteControl/Port", remote_port);
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config_home);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("talvero.wire=true"));
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(KEYPAD_PROGRAM), {});
    }
    ~KeypadProgram() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kWaitMs);
        }
    }

    // A press held for ten seconds, through the remote control as a client sends it; true once
    // the keypad answered it with 200.
    bool PressLeft() {
        const bool answered = QTest::qWaitFor(
            [this] {
                QFile token_file(QDir(m_folder).filePath(QStringLiteral("Talvero-remote-token")));
                if (!token_file.open(QIODevice::ReadOnly)) {
                    return false;
                }
                const QByteArray token = token_file.readAll().trimmed();
                const QByteArray body = R"({"camera": 1, "motion": "left", "hold_ms": 10000})";
                QTcpSocket socket;
                socket.connectToHost(QHostAddress::LocalHost, m_remote_port);
                if (!socket.waitForConnected(200)) {
                    return false;
                }
                socket.write("POST /api/v1/press HTTP/1.1\r\nHost: 127.0.0.1:" +
                             QByteArray::number(m_remote_port) + "\r\nAuthorization: Bearer " +
                             token + "\r\nContent-Type: application/json\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\n\r\n" + body);
                QByteArray reply;
                while (!reply.contains("\r\n\r\n") && socket.waitForReadyRead(2000)) {
                    reply += socket.readAll();
                }
                return reply.startsWith("HTTP/1.1 200");
            },
            kWaitMs);
        return answered;
    }
    void Kill() {
        m_process.kill();
        m_process.waitForFinished(kWaitMs);
    }
    // What the program logged on the wire so far.
    QString Wire() {
        m_log += QString::fromUtf8(m_process.readAllStandardError());
        return m_log;
    }

private:
    QString m_folder;
    quint16 m_remote_port;
    QProcess m_process;
    QString m_log;
};

}  // namespace

class TestMotionRecord : public QObject {
    Q_OBJECT

private slots:
    void a_killed_keypad_stops_at_its_next_start_what_it_left_moving() {
        const quint16 camera_port = FreeUdpPort();
        CameraOptions options;
        options.line = CameraOptions::Line::Udp;
        options.udp_address = QHostAddress::LocalHost;
        options.udp_port = camera_port;
        VirtualCameras cameras(options);
        QVERIFY(cameras.Error().isEmpty());
        const auto camera_moves = [&cameras] {
            cameras.Bus().Tick();
            return cameras.Bus().Camera(1)->Moving() != QLatin1String("none");
        };
        QTemporaryDir home;

        {
            KeypadProgram keypad(home.path(), camera_port, FreeTcpPort());
            // Pressed until the camera turns: the keypad opens its links after its first paint.
            QVERIFY(QTest::qWaitFor([&] { return keypad.PressLeft() && camera_moves(); }, kWaitMs));
            keypad.Kill();
        }
        // Nothing stops a one-way camera from a dead process.
        QTest::qWait(300);
        QVERIFY(camera_moves());

        KeypadProgram next(home.path(), camera_port, FreeTcpPort());
        QVERIFY2(QTest::qWaitFor([&] { return !camera_moves(); }, kWaitMs),
                 qPrintable(next.Wire()));
        QTRY_VERIFY_WITH_TIMEOUT(
            next.Wire().contains(
                QStringLiteral("camera 1 was left moving when the keypad last ended: its stop "
                               "goes first")),
            kWaitMs);
    }
};

QTEST_GUILESS_MAIN(TestMotionRecord)
#include "test_motion_record.moc"
