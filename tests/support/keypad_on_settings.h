#pragma once

#include <functional>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "settings/settings_store.h"

// The keypad program (KEYPAD_PROGRAM) on settings of a folder of its own, written once with the
// defaults, what the test adds to them, and the remote control on at its own port; offscreen,
// the wire log on standard error, and never the desktop's secret store. Started again on the
// same folder, it finds what its last run left there.
class KeypadOnSettings {
public:
    static constexpr int kWaitMs = 10000;

    // A free TCP port on loopback, for the remote control.
    static quint16 FreePort() {
        QTcpServer probe;
        return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : quint16{0};
    }

    KeypadOnSettings(const QString& config_home, quint16 remote_port,
                     const std::function<void(QSettings&)>& write_settings)
        : m_folder(QDir(config_home).filePath(QStringLiteral("Ostrevan"))),
          m_remote_port(remote_port) {
        QDir().mkpath(m_folder);
        const QString path = QDir(m_folder).filePath(QStringLiteral("Talvero.conf"));
        if (!QFile::exists(path)) {
            SettingsStore store(path);
            Settings settings;
            store.WriteDefaultSettings(settings);
            QSettings raw(path, QSettings::IniFormat);
            write_settings(raw);
            raw.setValue("RemoteControl/Enabled", "true");
        }
        QSettings(path, QSettings::IniFormat).setValue("RemoteControl/Port", remote_port);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config_home);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("talvero.wire=true"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=/nonexistent/talvero-test-bus"));
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(KEYPAD_PROGRAM), {});
    }
    ~KeypadOnSettings() { Kill(); }
    KeypadOnSettings(const KeypadOnSettings&) = delete;
    KeypadOnSettings& operator=(const KeypadOnSettings&) = delete;

    // The folder of its settings file.
    const QString& Folder() const { return m_folder; }

    // A press held for ten seconds, through the remote control as a client sends it; true once
    // the keypad answered it with 200.
    bool Press(int camera, const char* motion) {
        return QTest::qWaitFor(
            [this, camera, motion] {
                QFile token_file(QDir(m_folder).filePath(QStringLiteral("Talvero-remote-token")));
                if (!token_file.open(QIODevice::ReadOnly)) {
                    return false;
                }
                const QByteArray token = token_file.readAll().trimmed();
                const QByteArray body =
                    QStringLiteral(R"({"camera": %1, "motion": "%2", "hold_ms": 10000})")
                        .arg(camera)
                        .arg(QLatin1String(motion))
                        .toUtf8();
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
    }
    // Whether the record beside the settings lists the camera as moving: it is written on a
    // thread of its own a moment after the motion went out.
    bool RecordsMotion(int camera) const {
        QFile record(QDir(m_folder).filePath(QStringLiteral("Talvero-moving.json")));
        return record.open(QIODevice::ReadOnly) &&
               record.readAll().contains(QByteArray("\"camera\":") + QByteArray::number(camera));
    }
    // Killed without a word (SIGKILL), as a crash or the power gone.
    void Kill() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kWaitMs);
        }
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
