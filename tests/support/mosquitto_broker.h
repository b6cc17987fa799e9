#pragma once

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <vector>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

// A mosquitto broker of the test's own, on a free loopback port, started and stopped by the
// test: never the system's service (which Debian's package starts on 1883, outside the test's
// network namespace, where the test cannot reach it), never its configuration, never port 1883.
// With users (a password file made by mosquitto_passwd) and an access-control file, or, given
// no users, anonymous.
class MosquittoBroker {
public:
    struct User {
        QString name;
        QString password;
    };

    explicit MosquittoBroker(std::vector<User> users = {}, const QString& acl = {})
        : m_users(std::move(users)) {
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, 0)) {
            m_port = probe.serverPort();
        }
        QStringList conf{
            QStringLiteral("per_listener_settings false"),
            QStringLiteral("listener %1 127.0.0.1").arg(m_port),
            QStringLiteral("persistence false"), QStringLiteral("log_dest stderr"),
            // Run as root (a container, CI) it would drop to the "mosquitto" user,
            // who may not read the test's files.
            QStringLiteral("user %1").arg(QString::fromLocal8Bit(
                getpwuid(geteuid()) != nullptr ? getpwuid(geteuid())->pw_name : "root"))};
        if (m_users.empty()) {
            conf << QStringLiteral("allow_anonymous true");
        } else {
            conf << QStringLiteral("allow_anonymous false")
                 << QStringLiteral("password_file %1").arg(Path("passwd"));
            Write(QStringLiteral("passwd"), {});
            for (const User& user : m_users) {
                m_ready = m_ready && QProcess::execute(QStringLiteral("mosquitto_passwd"),
                                                       {QStringLiteral("-b"), Path("passwd"),
                                                        user.name, user.password}) == 0;
                Write(user.name + QStringLiteral(".password"), user.password.toUtf8(),
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            }
        }
        if (!acl.isEmpty()) {
            Write(QStringLiteral("acl"), acl.toUtf8());
            conf << QStringLiteral("acl_file %1").arg(Path("acl"));
        }
        m_conf = conf;
        WriteConf();
        m_ready = m_ready && m_port != 0 && m_dir.isValid();
    }
    // The listener speaks TLS from the next start, with the certificate and key given, signed
    // by the authority given.
    void ServeTls(const QString& ca_file, const QString& cert_file, const QString& key_file) {
        m_conf << QStringLiteral("cafile %1").arg(ca_file)
               << QStringLiteral("certfile %1").arg(cert_file)
               << QStringLiteral("keyfile %1").arg(key_file);
        WriteConf();
    }
    ~MosquittoBroker() { Stop(); }

    MosquittoBroker(const MosquittoBroker&) = delete;
    MosquittoBroker& operator=(const MosquittoBroker&) = delete;

    // Starts it (again, on the same port) and waits until it takes connections.
    bool Start() {
        if (!m_ready) {
            return false;
        }
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("mosquitto"),
                        {QStringLiteral("-c"), Path("mosquitto.conf")});
        if (!m_process.waitForStarted()) {
            return false;
        }
        return QTest::qWaitFor(
            [this] {
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, m_port);
                return m_process.state() == QProcess::Running && probe.waitForConnected(100);
            },
            5000);
    }
    // As a power cut or a crash ends it: no goodbye to anyone.
    void Kill() {
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(m_process.processId()), SIGKILL);
            m_process.waitForFinished(5000);
        }
        m_log += m_process.readAll();
    }
    void Stop() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(5000);
        }
        m_log += m_process.readAll();
    }

    quint16 Port() const { return m_port; }
    QString Url() const { return QStringLiteral("mqtt://127.0.0.1:%1").arg(m_port); }
    // The file that holds a user's password, readable by the user alone, for the clients.
    QString PasswordFile(const QString& user) const {
        return Path(user + QStringLiteral(".password"));
    }
    QString Log() {
        m_log += m_process.readAll();
        return QString::fromUtf8(m_log);
    }

private:
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    void WriteConf() {
        Write(QStringLiteral("mosquitto.conf"), m_conf.join(QLatin1Char('\n')).toUtf8() + '\n');
    }
    void Write(const QString& name, const QByteArray& bytes,
               QFileDevice::Permissions permissions = QFileDevice::ReadOwner |
                                                      QFileDevice::WriteOwner |
                                                      QFileDevice::ReadGroup |
                                                      QFileDevice::ReadOther) {
        QFile file(Path(name));
        m_ready = m_ready && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
                  file.setPermissions(permissions);
    }

    QTemporaryDir m_dir;
    std::vector<User> m_users;
    quint16 m_port = 0;
    bool m_ready = true;
    QStringList m_conf;
    QProcess m_process;
    QByteArray m_log;
};
