#pragma once

// The real keypad program (TALVERO_PROGRAM) in a process of its own, on loopback settings in a
// temporary folder: camera 1 on a row of its own to a camera's UDP port (never asked where it
// points, so that it hears the operator's commands alone), every other camera to
// 127.0.0.1, and the remote control on at a port of the test's. The settings are complete, so
// that no notice holds its start.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

inline quint16 FreeTcpPort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : quint16{0};
}

class KeypadProgram {
public:
    KeypadProgram(quint16 keypad_port, quint16 camera_port) : m_remote_port(FreeTcpPort()) {
        const QString folder = m_config.path() + "/Ostrevan";
        QDir().mkpath(folder);
        QFile file(folder + "/Talvero.conf");
        file.open(QIODevice::WriteOnly);
        QByteArray text =
            "[Settings]\nIPMask=255.255.255.0\nIPPort=" + QByteArray::number(keypad_port) +
            "\nIPAddress=127.0.0.1\nStringNum=1-64\n";
        for (int n = 2; n <= 8; ++n) {
            text += "IPAddress" + QByteArray::number(n) + "=127.0.0.1\nStringNum" +
                    QByteArray::number(n) + "=\n";
        }
        text +=
            "BaudRate=2400\nProtocol=0\nComPort=1\nFlagCom=0\nFlagLan=1\nHue=255\nLeft=40\n"
            "Top=40\n[Cameras]\n1=pelco-d udp 127.0.0.1:" +
            QByteArray::number(camera_port) +
            " poll off\n[RemoteControl]\nEnabled=true\nPort=" + QByteArray::number(m_remote_port) +
            "\nAllInterfaces=false\n";
        file.write(text);
    }

    bool Start() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", m_config.path());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("SDL_VIDEODRIVER", "dummy");
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(TALVERO_PROGRAM), {});
        return m_process.waitForStarted(5000);
    }

    // The token the program wrote beside its settings; empty before it did.
    QString Token() const {
        QFile file(m_config.path() + "/Ostrevan/Talvero-remote-token");
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed()
                                              : QString();
    }
    // The program's resident memory now, in KiB (0 once it is gone).
    long ResidentKib() const {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
        if (!status.open(QIODevice::ReadOnly)) {
            return 0;
        }
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:")) {
                return line.mid(6).trimmed().split(' ').front().toLong();
            }
        }
        return 0;
    }

    quint16 RemotePort() const { return m_remote_port; }
    QString Folder() const { return m_config.path(); }
    QProcess& Process() { return m_process; }

private:
    QTemporaryDir m_config;
    quint16 m_remote_port;
    QProcess m_process;
};
